#include "flow/StageShortcut.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(StageShortcut);

void StageShortcut::Start() {
    StartTask(PressWhenTheMenuIsUp());
}

platform::Routine StageShortcut::PressWhenTheMenuIsUp() {
    co_await platform::WaitFrame{};  // the game manager shows the menu before its first frame
    const std::string name = "Stage" + std::to_string(stage) + "Button";
    platform::GameObject* object = GetWorld().FindActiveByName(name);
    platform::Button* button = object ? object->GetComponent<platform::Button>() : nullptr;
    if (button && button->interactable && button->IsActiveAndEnabled())
        button->onClick.Invoke();
    else
        platform::Log::Error("--stage " + std::to_string(stage) + ": the main menu shows no " + name);
    GetWorld().Destroy(&GetGameObject());
}

}  // namespace quibblo
