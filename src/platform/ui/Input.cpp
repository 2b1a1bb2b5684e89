/*
 * Answers each query from the current event system or keyboard, and gives a neutral value when
 * there is none.
 */
#include "platform/ui/Input.h"

#include "platform/ui/EventSystem.h"

namespace platform {

namespace {
struct Suspension {
    bool on = false;
};
}  // namespace

int Input::TouchCount() {
    EventSystem* es = EventSystem::Current();
    return es && !IsSuspended() ? es->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    EventSystem* es = EventSystem::Current();
    return es && !IsSuspended() ? es->GetTouch(index) : Touch{};
}

// Does not check for suspension, so the position stays readable while touches, button and keys are
// held back.
Vector3 Input::MousePosition() {
    EventSystem* es = EventSystem::Current();
    return es ? es->MousePosition() : Vector3{};
}

// Any button but 0 reads as not held.
bool Input::GetMouseButton(int button) {
    EventSystem* es = EventSystem::Current();
    return button == 0 && es && !IsSuspended() && es->IsPointerDown(0);
}

bool Input::GetKeyDown(KeyCode key) {
    Keyboard* keys = Keyboard::Current();
    return keys && !IsSuspended() && keys->WentDown(key);
}

bool Input::GetKey(KeyCode key) {
    Keyboard* keys = Keyboard::Current();
    return keys && !IsSuspended() && keys->IsHeld(key);
}

// The flag belongs to the World passed in, while IsSuspended reads that of the current World; the
// two agree only when both are the same World.
void Input::SetSuspended(World& world, bool suspended) {
    world.ClassState<Suspension>().on = suspended;
}

bool Input::IsSuspended() {
    World* world = World::Current();
    return world && world->ClassState<Suspension>().on;
}

}  // namespace platform
