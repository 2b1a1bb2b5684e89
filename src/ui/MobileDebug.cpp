/*
 * Keeps the whole log in one text and copies its newest lines into a second label for drawing. Log
 * appends whether or not the console is open, while RefreshView rebuilds the visible tail on
 * opening, on clearing and on a line logged while shown. Update decides once a frame whether to
 * toggle, from F12 or from corner taps whose times are remembered between frames.
 */
#include "ui/MobileDebug.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ads/AdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MobileDebug);

void MobileDebug::Reflect(platform::Reflector& r) {
    SingletonBehaviour<MobileDebug>::Reflect(r);
    r.Field("content", content);
    r.Field("logText", logText);
    r.Field("closeButton", closeButton);
    r.Field("clearButton", clearButton);
    r.Field("adsDebugButton", adsDebugButton);
    r.Field("logView", logView);
}

void MobileDebug::Awake() {
    SingletonBehaviour<MobileDebug>::Awake();
    Hide();
}

void MobileDebug::Start() {
    Hide();
    // The stored value can only turn the switch on: anything but 1 leaves `developer` as it was,
    // so a switch set earlier is kept.
    if (platform::PreferenceStore::Of(GetWorld()).GetInt(DEVELOPER_MODE_KEY, 0) == 1)
        developer = true;
    if (closeButton)
        closeButton->onClick.Add(this, &MobileDebug::Hide);
    if (clearButton)
        clearButton->onClick.Add(this, &MobileDebug::HandleClearButton);
    if (adsDebugButton)
        adsDebugButton->onClick.Add(this, &MobileDebug::HandleAdsDebugButton);
}

void MobileDebug::HandleClearButton() {
    logText->text.clear();
    RefreshView();
}

void MobileDebug::HandleAdsDebugButton() {
    if (platform::AdSdk* sdk = GetWorld().GetService<platform::AdSdk>())
        sdk->ShowDebugger();
}

void MobileDebug::Log(std::string text) {
    if (!logText)
        return;
    // The first line after an empty text gets a leading line feed too; RefreshView strips it from
    // the tail it shows.
    logText->text = logText->text + "\n" + text;
    if (IsShown())
        RefreshView();
}

void MobileDebug::Show() {
    if (!content)
        return;
    content->SetActive(true);
    RefreshView();
}

void MobileDebug::Hide() {
    if (content)
        content->SetActive(false);
}

bool MobileDebug::IsShown() const {
    return content && content->ActiveSelf();
}

void MobileDebug::Update() {
    bool toggle = platform::Input::GetKeyDown(platform::KeyCode::F12);
    // Without the switch the corner is like any other place on the screen: not even counted.
    const int touches = developer ? platform::Input::TouchCount() : 0;
    const int w = platform::Screen::Width(), h = platform::Screen::Height();
    // On a 1080 by 1920 screen the side is 0.12 * 1080 = 129.6, so a tap counts at x up to 129.6
    // and y from 1790.4.
    const float corner = CORNER_SHARE * static_cast<float>(std::min(w, h));
    for (int i = 0; i < touches; ++i) {
        const platform::Touch touch = platform::Input::GetTouch(i);
        // Screen positions count from the bottom: the top-left corner is high y, low x.
        if (touch.phase == platform::TouchPhase::BEGAN && touch.position.x <= corner &&
            touch.position.y >= static_cast<float>(h) - corner && CountCornerTap(platform::Time::GameTime()))
            toggle = true;
    }
    if (!toggle)
        return;
    if (IsShown())
        Hide();
    else
        Show();
}

// Compares the newest tap with the oldest of the last five. Taps at 0, 1.5, 1.8, 2.1 and 2.4 s
// span 2.4 s and fail; one more at 2.6 s pushes out the first, and 2.6 - 1.5 = 1.1 s succeeds.
bool MobileDebug::CountCornerTap(double now) {
    if (tapCount == TAPS_TO_OPEN) {
        std::rotate(taps.begin(), taps.begin() + 1, taps.end());
        --tapCount;
    }
    taps[static_cast<std::size_t>(tapCount++)] = now;
    if (tapCount < TAPS_TO_OPEN || now - taps[0] > TAP_WINDOW_SECONDS + platform::GAME_TIME_TOLERANCE)
        return false;
    // Starts the count afresh, or a sixth quick tap would toggle the console straight back.
    tapCount = 0;
    return true;
}

void MobileDebug::RefreshView() {
    if (!logView || !logText)
        return;
    const std::string& all = logText->text;
    const platform::Rect area = logView->GetTransform().GetRect();
    // Start from as many lines as could fit if none wrapped, then drop the oldest while they overflow.
    const float rowGuess = static_cast<float>(logView->fontSize) * logView->lineSpacing;
    // With a height of 100 and a row guess of 24 this gives 4 + 1 = 5 lines; the extra one covers
    // the part row.
    const std::size_t lines = rowGuess > 0 ? static_cast<std::size_t>(area.height / rowGuess) + 1 : 1;
    // The tail starts after the line feed at `from` (or at the very start).
    std::size_t from = all.size();
    for (std::size_t n = 0; n < lines && from > 0; ++n) {
        const std::size_t feed = all.rfind('\n', from - 1);
        from = feed == std::string::npos ? 0 : feed;
    }
    for (;;) {
        std::string_view tail(all);
        tail.remove_prefix(from);
        if (!tail.empty() && tail.front() == '\n')
            tail.remove_prefix(1);
        logView->text.assign(tail);
        const auto& built = logView->GetLayout().Lines();
        const bool fits = built.empty() || built.front().top - built.back().bottom <= area.height + 0.5f;
        // Looking past `from` finds the feed that ends the oldest line shown, so each round drops
        // one line. With no later feed only the newest line is left, and it is shown even if it
        // overflows.
        const std::size_t next = all.find('\n', from + 1);
        if (fits || next == std::string::npos)
            return;
        from = next;
    }
}

}  // namespace quibblo
