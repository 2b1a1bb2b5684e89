#pragma once
// CalibrationPanel: finds how much later than the engine knows this player hears the game's sound, on
// their speakers or headphones. Start plays a click on every beat, eight beats; the player taps the pad
// (or presses Space, or Return on the focused pad) on each click as they hear it. Each tap is matched to
// its nearest click; its offset from that click, as the engine sent it plus the engine's own output
// latency, is what the speakers add. The median of those offsets, after the taps more than a quarter beat
// from the first median are left out, becomes AudioLatencyOffset when at least five good taps remain;
// with fewer the old value stays and the panel says so. Only what is drawn follows the offset: the sound
// stays on the rhythm clock's samples. Escape closes the panel (and ends a measurement unstored).
#include <vector>

#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace platform {
class AudioClip;
class AudioSource;
class Text;
}  // namespace platform

namespace quibblo {

class TapPad;

class CalibrationPanel : public PopUpPanel {
public:
    PLATFORM_COMPONENT(CalibrationPanel)

    static constexpr int CLICKS = 8;
    /// Seconds between clicks (80 beats a minute): a tap can be matched to its click up to half of it late.
    static constexpr double BEAT = 0.75;
    /// From Start to the first click, for the player to get ready.
    static constexpr double LEAD_IN = 1.5;
    static constexpr int MIN_GOOD_TAPS = 5;

    /// What a set of taps says.
    struct Measurement {
        int taps = 0;
        int goodTaps = 0;
        /// Seconds the speakers add beyond the known latency; meaningful when usable.
        double offset = 0;
        bool usable = false;
    };
    /// taps and clicks in game seconds (a click at the moment the engine was asked to play it);
    /// knownLatency the engine's own, in seconds. Pure, for the panel and its tests.
    static Measurement Measure(const std::vector<double>& taps, const std::vector<double>& clicks,
                               double beat, double knownLatency);

    void Show(Action onCompleted = {}) override;
    void Hide(Action onCompleted = {}) override;
    /// Starts a measurement: the clicks begin LEAD_IN seconds later.
    void StartMeasuring();
    bool IsMeasuring() const { return measuring; }
    /// A tap now (the pad, Space).
    void Tap();

    /// The source the click plays on, and the click (an asset).
    platform::Ref<platform::AudioSource> clickSource;
    const platform::AudioClip* click = nullptr;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    /// The keyboard starts on the Start button.
    platform::GameObject* FirstFocus() override;

private:
    void Finish();
    /// Shows status (English, with placeholders for values), in the player's language.
    void Say(std::string_view status, std::vector<std::string> values = {});

    platform::Ref<platform::Button> startButton;
    platform::Ref<TapPad> tapPad;
    platform::Ref<platform::Text> tapCountText;
    platform::Ref<platform::Text> statusText;

    bool measuring = false;
    double firstClickAt = 0;
    std::vector<double> clicks;  // when each click was played
    std::vector<double> taps;
};

}  // namespace quibblo
