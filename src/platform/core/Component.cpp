/*
 * Passes lookups and tasks on through the owning object, and turns changes of the enabled flag
 * into notifications to the World.
 */
#include "platform/core/Component.h"

#include "platform/core/World.h"

namespace platform {

Component::~Component() = default;

RectTransform& Component::GetTransform() const {
    return owner->GetTransform();
}

World& Component::GetWorld() const {
    return owner->GetWorld();
}

void Component::SetEnabled(bool value) {
    if (enabled == value)
        return;
    enabled = value;
    // The flag is already stored here, so a component can be switched before it has an owner; the
    // World just isn't told.
    if (!owner || !owner->ActiveInHierarchy() || !awoken || destroying)
        return;
    if (value) {
        owner->GetWorld().ComponentBecameActive(*this);
    } else {
        owner->GetWorld().ComponentBecameInactive(*this, false);
    }
}

void Component::StartTask(Routine routine) {
    GetWorld().Tasks().Start(*this, std::move(routine));
}

}  // namespace platform
