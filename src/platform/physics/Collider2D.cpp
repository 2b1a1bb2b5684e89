/*
 * Records pairs of colliders that ignore each other, adding each side only where it is missing, so
 * a repeated call leaves no duplicates and either side can be asked.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>

namespace platform {

PLATFORM_REGISTER_COMPONENT(Collider2D);

void Collider2D::IgnoreCollision(Collider2D& other) {
    if (!IsIgnoring(other))
        ignored.emplace_back(&other);
    if (!other.IsIgnoring(*this))
        other.ignored.emplace_back(this);
}

bool Collider2D::IsIgnoring(const Collider2D& other) const {
    return std::any_of(ignored.begin(), ignored.end(),
                       [&](const Ref<Collider2D>& r) { return r.Get() == &other; });
}

}  // namespace platform
