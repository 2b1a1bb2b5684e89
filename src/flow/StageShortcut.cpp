/*
 * Starts a task that waits one frame, looks up a menu button by its object's name, invokes its
 * click event, then destroys the shortcut's own game object.
 */
#include "flow/StageShortcut.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "ui/PackShelf.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(StageShortcut);

void StageShortcut::Start() {
    StartTask(PressWhenTheMenuIsUp());
}

platform::Button* StageShortcut::FindButton(std::string& name) {
    name = "Stage" + std::to_string(stage) + "Button";
    if (pack > 0) {
        PackShelf* shelf = GetWorld().FindObjectOfType<PackShelf>();
        if (!shelf)
            return nullptr;
        // Places and card names count from 1. If a page held 4 cards, pack 6 would be on page 1 +
        // 5 / 4 = 2, as card 5 % 4 + 1 = 2.
        shelf->ShowPage(1 + (pack - 1) / PackShelf::CARDS_PER_PAGE);
        name = "PackCard " + std::to_string((pack - 1) % PackShelf::CARDS_PER_PAGE + 1);
    }
    platform::GameObject* object = GetWorld().FindActiveByName(name);
    return object ? object->GetComponent<platform::Button>() : nullptr;
}

platform::Routine StageShortcut::PressWhenTheMenuIsUp() {
    co_await platform::WaitFrame{};  // the game manager shows the menu before its first frame
    std::string name;
    platform::Button* button = FindButton(name);
    if (button && button->interactable && button->IsActiveAndEnabled())
        button->onClick.Invoke();
    else if (pack > 0)
        platform::Log::Error("--pack " + std::to_string(pack) + ": the main menu lists no stage pack " +
                             std::to_string(pack));
    else
        platform::Log::Error("--stage " + std::to_string(stage) + ": the main menu shows no " + name);
    // Reached after a failed press too, so the shortcut tries once and goes either way.
    GetWorld().Destroy(&GetGameObject());
}

}  // namespace quibblo
