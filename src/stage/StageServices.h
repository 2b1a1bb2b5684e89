#pragma once
// StageServices: what a stage asks of the game around it (the game manager, the ads manager and the
// screen blocker). The game flow sets an implementation as a service of the World; every call does
// nothing by default, and a stage in a World without one plays on its own.
#include "platform/core/World.h"

namespace quibblo {

class StageServices {
public:
    virtual ~StageServices();

    /// The player pressed the stage's exit button.
    virtual void HandleRequestExitStage() {}
    /// Before the stage's first frame: prepare the review flow.
    virtual void RequestInAppReview() {}
    /// Before the stage's first frame: show the standard-size banner.
    virtual void ShowBannerAds() {}
    /// Horror mode: rebuild the stage as stage number `stage`, replacing the character with that `ID`.
    virtual void ChangeStage(int /*stage*/, int /*idleGuyId*/) {}
    /// Horror mode: cover the screen while the stage is rebuilt.
    virtual void ShowScreenBlocker() {}

    /// The services of the World, or the do-nothing set when the World has none.
    static StageServices& Of(platform::World& world);
};

}  // namespace quibblo
