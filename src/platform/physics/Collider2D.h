#pragma once
// Collider2D: a 2D collider's stand-in. The game simulates no physics; what it asks of 2D physics is
// to ignore collisions between pairs of colliders, and this keeps those pairs so they can be asked for.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class Collider2D : public Component {
public:
    PLATFORM_COMPONENT(Collider2D)

    /// From now on this collider and other do not collide (both sides record it).
    void IgnoreCollision(Collider2D& other);
    bool IsIgnoring(const Collider2D& other) const;

private:
    std::vector<Ref<Collider2D>> ignored;
};

}  // namespace platform
