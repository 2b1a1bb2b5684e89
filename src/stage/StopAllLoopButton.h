#pragma once
// StopAllLoopButton: the stage's button that stops every performer, with the beat indicator that fills
// over each loop and the block image that covers the button while no rhythm plays. The indicator shows
// the loop as it is heard: the fill it was given PlayerSettings::HeardDelay ago (the engine's output
// latency and the player's calibration), so that it comes round as the loop is heard starting again.
#include <array>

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

    /// The fill is percent clamped to [0, 1]; the indicator shows it once it is heard (at once without
    /// a delay).
    void UpdateBeatIndicatorUI(float percent);
    /// The fill given last, as it will be shown once heard.
    float GivenFill() const;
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
    /// Forgets the fills given so far and shows an empty indicator (the rhythm starts or stops).
    void Empty();

    struct Given {
        double time;
        float fill;
    };
    // The fills of the last ticks, newest at head: a second of them at the game's step covers any delay.
    static constexpr std::size_t HISTORY = 256;
    std::array<Given, HISTORY> given{};
    std::size_t head = 0, count = 0;
};

}  // namespace quibblo
