#pragma once
// StageShortcut: presses the main menu's button of one stage once the menu is up, as a player would
// (the --stage option), or the card of one stage pack, turning to its page (--pack), so that a stage
// started this way is the same as one picked from the menu. It waits for the game manager's first
// frame, in which the menu is shown, and goes once it has pressed.
#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
}

namespace quibblo {

class StageShortcut : public platform::Component {
public:
    PLATFORM_COMPONENT(StageShortcut)

    /// 1, 2 or 4: the button pressed is "Stage" + stage + "Button".
    int stage = 1;
    /// When above 0, the stage pack of that place in the menu (from 1) is pressed instead.
    int pack = 0;

protected:
    void Start() override;

private:
    platform::Routine PressWhenTheMenuIsUp();
    /// The button to press: the stage's, or the pack's card with its page shown; null when there is none.
    platform::Button* FindButton(std::string& name);
};

}  // namespace quibblo
