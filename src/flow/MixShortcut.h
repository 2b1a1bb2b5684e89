#pragma once
// MixShortcut: plays a mix once the main menu is up, as the menu's "My mixes" list would (the --replay and
// --export options). It waits for the game manager's first frame, as the --stage shortcut does, so that a
// mix played this way starts on the same tick as a stage picked by --stage, and goes once it has started.
#include "mix/MixFile.h"
#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class MixShortcut : public platform::Component {
public:
    PLATFORM_COMPONENT(MixShortcut)

    MixFile mix;
    /// Quits the program when the mix has played (a command-line run with no length of its own).
    bool quitWhenPlayed = false;

protected:
    void Start() override;

private:
    platform::Routine PlayWhenTheMenuIsUp();
};

}  // namespace quibblo
