#pragma once
// MobileDebug: the on-screen debug console. It collects log lines (the ads manager writes its start-up
// and interstitial lines here) in its text, also while hidden, and shows the latest lines that fit.
// It starts hidden; F12 opens and closes it. Five quick taps in the top-left corner of the screen (within
// two seconds) do the same on a phone, but only with the developer switch on (--developer, or the int
// "DeveloperMode" 1 set by hand in the preferences): a child tapping a corner meets nothing. Its buttons
// close it, clear it and open the ad SDK's debugger screen.
#include <array>
#include <string>

#include "common/SingletonBehaviour.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace quibblo {

class MobileDebug : public SingletonBehaviour<MobileDebug> {
public:
    PLATFORM_COMPONENT(MobileDebug)

    static constexpr int TAPS_TO_OPEN = 5;
    static constexpr double TAP_WINDOW_SECONDS = 2.0;
    /// The corner's side, as a share of the screen's shorter side.
    static constexpr float CORNER_SHARE = 0.12f;
    /// The preference that turns the developer switch on when it holds 1; only ever set by hand.
    static constexpr const char* DEVELOPER_MODE_KEY = "DeveloperMode";

    /// The developer switch: the corner taps open the console. Set by --developer; the stored
    /// DEVELOPER_MODE_KEY turns it on before the first frame.
    bool developer = false;

    /// Appends a line: the text becomes the old text, a line feed and `text`.
    void Log(std::string text);
    void Show();
    void Hide();
    bool IsShown() const;

    void Reflect(platform::Reflector& r) override;

protected:
    /// Registers the one instance, then hides the console.
    void Awake() override;
    /// Wires the buttons and reads the stored developer switch.
    void Start() override;
    /// Opens or closes the console on F12, or on the corner taps with the developer switch on.
    void Update() override;

private:
    void HandleClearButton();
    void HandleAdsDebugButton();
    /// True when this touch completes five taps in the corner within the window.
    bool CountCornerTap(double now);
    /// Puts the latest lines that fit into logView.
    void RefreshView();

    platform::Ref<platform::GameObject> content;
    /// All lines written so far, one a line; the only store of them.
    platform::Ref<platform::Text> logText;
    platform::Ref<platform::Button> closeButton;
    platform::Ref<platform::Button> clearButton;
    platform::Ref<platform::Button> adsDebugButton;
    /// Optional: the label that is drawn, holding the latest lines of logText that fit in it. Without
    /// it logText is drawn as it is.
    platform::Ref<platform::Text> logView;

    std::array<double, TAPS_TO_OPEN> taps{};  // the latest corner taps, oldest first
    int tapCount = 0;
};

}  // namespace quibblo
