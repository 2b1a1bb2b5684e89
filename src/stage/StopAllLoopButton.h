#pragma once
// StopAllLoopButton: the stage's button that stops every performer, with the beat indicator that fills
// over each loop and the block image that covers the button while no rhythm plays.
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace quibblo {

class StopAllLoopButton : public platform::Component {
public:
    PLATFORM_COMPONENT(StopAllLoopButton)

    /// Raised on every click of the button.
    platform::Event<> onButtonClick;

    /// The button of the same object, fetched when created.
    platform::Ref<platform::Button> button;
    platform::Ref<platform::Image> beatIndicator;
    platform::Ref<platform::Image> blockImage;

    /// The indicator's fill = percent clamped to [0, 1].
    void UpdateBeatIndicatorUI(float percent);
    /// The rhythm started: empty indicator, button uncovered.
    void Active();
    /// The rhythm stopped: empty indicator, button covered.
    void Deactive();

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;

private:
    void HandleButtonClick();
};

}  // namespace quibblo
