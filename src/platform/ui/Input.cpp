#include "platform/ui/Input.h"

#include "platform/ui/EventSystem.h"

namespace platform {

int Input::TouchCount() {
    EventSystem* es = EventSystem::Current();
    return es ? es->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    EventSystem* es = EventSystem::Current();
    return es ? es->GetTouch(index) : Touch{};
}

Vector3 Input::MousePosition() {
    EventSystem* es = EventSystem::Current();
    return es ? es->MousePosition() : Vector3{};
}

bool Input::GetMouseButton(int button) {
    EventSystem* es = EventSystem::Current();
    return button == 0 && es && es->IsPointerDown(0);
}

}  // namespace platform
