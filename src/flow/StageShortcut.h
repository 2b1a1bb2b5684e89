#pragma once
// StageShortcut: presses the main menu's button of one stage once the menu is up, as a player would
// (the --stage option), so that a stage started this way is the same as one picked from the menu. It
// waits for the game manager's first frame, in which the menu is shown, and goes once it has pressed.
#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class StageShortcut : public platform::Component {
public:
    PLATFORM_COMPONENT(StageShortcut)

    /// 1, 2 or 4: the button pressed is "Stage" + stage + "Button".
    int stage = 1;

protected:
    void Start() override;

private:
    platform::Routine PressWhenTheMenuIsUp();
};

}  // namespace quibblo
