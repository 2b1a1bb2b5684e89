/*
 * Runs one full-screen ad format on two separate states, one for loading and one for showing, so
 * the next ad can load while another is on the screen. Answers come from delayed tasks of the SDK,
 * not from inside the call that asked. Load and retry tasks carry a token, and raising the counter
 * voids those still on their way. Show uses up the ready ad and leads through Opening to Opened;
 * from then on Tick counts down the reward and Close ends the show.
 */
#include "platform/services/ads/DesktopFullScreenAd.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

namespace {
constexpr double OPENED_AFTER_OPENING = 0.25;
constexpr double CLOSED_AFTER_CLOSE = 0.1;
}  // namespace

const char* DesktopFullScreenAd::Name() const {
    switch (kind) {
        case Kind::INTERSTITIAL:
            return "interstitial";
        case Kind::REWARDED:
            return "rewarded";
        case Kind::REWARDED_INTERSTITIAL:
            return "rewarded-interstitial";
        case Kind::APP_OPEN:
            return "app-open";
    }
    return "";
}

const char* DesktopFullScreenAd::Title() const {
    switch (kind) {
        case Kind::INTERSTITIAL:
            return "Interstitial";
        case Kind::REWARDED:
            return "Rewarded";
        case Kind::REWARDED_INTERSTITIAL:
            return "Rewarded interstitial";
        case Kind::APP_OPEN:
            return "App open";
    }
    return "";
}

void DesktopFullScreenAd::SetAutoRetry(bool enabled) {
    sdk.Trace(std::string(Name()) + "-retry", enabled ? "true" : "false");
    autoRetry = enabled;
}

void DesktopFullScreenAd::Load() {
    sdk.Trace(std::string(Name()) + "-load");
    if (loadState == LoadState::LOADING)
        return;  // one answer per load in flight, however often it is asked
    if (loadState == LoadState::READY) {
        // The ready ad stays, with the flags it was loaded under; the answer says so again.
        const int token = loadToken;
        // The token is compared but not raised here. A Drop in the meantime voids this answer
        // through the token, a Show through the state, which is then no longer READY.
        sdk.After(sdk.AnswerDelay(0.1), [this, token] {
            if (token == loadToken && loadState == LoadState::READY)
                FinishLoad(true, true, readyPrivacy);
        });
        return;
    }
    StartLoad();
}

// Raising both counters voids an earlier load's answer and a pending retry, so one load at most is
// in flight. The mode and the privacy line are read now and travel with the task.
void DesktopFullScreenAd::StartLoad() {
    loadState = LoadState::LOADING;
    retryAt = -1;
    ++retryToken;
    const int token = ++loadToken;
    const bool initialised = sdk.IsInitialized();
    const bool filled = sdk.GetMode() != DesktopAdSdk::Mode::NO_FILL;
    // The network picks the ad for the flags of the request, not for those of the answer.
    sdk.After(initialised ? sdk.LoadDelay() : sdk.AnswerDelay(0.2),
              [this, token, initialised, filled, privacy = sdk.PrivacyLine()] {
                  if (token == loadToken && loadState == LoadState::LOADING)
                      FinishLoad(initialised, filled, privacy);
              });
}

void DesktopFullScreenAd::Drop() {
    sdk.Trace(std::string(Name()) + "-drop");
    loadState = LoadState::NONE;
    readyPrivacy.clear();
    retryAt = -1;
    // Without new tokens, a load started before the drop could still make an ad ready, or a
    // pending retry start one. failuresInARow stays, so the back-off goes on from where it was.
    ++loadToken;
    ++retryToken;
}

const std::string& DesktopFullScreenAd::ReadyPrivacyLine() const {
    return readyPrivacy;
}

void DesktopFullScreenAd::FinishLoad(bool initialised, bool filled, const std::string& privacyLine) {
    if (initialised && filled) {
        loadState = LoadState::READY;
        readyPrivacy = privacyLine;
        failuresInARow = 0;
        sdk.TraceEvent(Name(), "loaded");
        onLoaded.Invoke(*this);
        return;
    }
    loadState = LoadState::NONE;
    const AdError error = initialised ? AdError{204, "No fill"} : AdError{-1, "The SDK is not initialised"};
    sdk.TraceEvent(Name(), "load-failed");
    if (autoRetry) {
        ++failuresInARow;
        // The wait doubles with each failure in a row: 2 s, 4 s, 8 s and so on, up to
        // MAX_RETRY_SECONDS. A successful load sets the count back, so the next failure waits 2 s
        // again.
        const double backOff = std::min(DesktopAdSdk::MAX_RETRY_SECONDS, std::pow(2.0, failuresInARow));
        retryAt = sdk.Now() + backOff;
        const int token = ++retryToken;
        // A load asked for in the meantime, or a later failure's own retry, makes this one void.
        sdk.After(backOff, [this, token] {
            if (token == retryToken && loadState == LoadState::NONE)
                StartLoad();
        });
    }
    // Raised after the retry is set up: a handler that calls Load or Drop here raises retryToken
    // and so voids that retry.
    onLoadFailed.Invoke(*this, error);
}

void DesktopFullScreenAd::Show(const std::string& placement) {
    sdk.Trace(std::string(Name()) + "-show", placement);
    if (loadState != LoadState::READY)
        return FailToOpen(-24, "No ad is ready to show");
    // Checked before the ad is used up, so an ad refused for a taken screen stays ready for a
    // later Show.
    if (!sdk.IsScreenFree())
        return FailToOpen(-23, "Another full-screen ad is showing");
    // A shown ad is used up, whether it opens or not.
    loadState = LoadState::NONE;
    shownPrivacy = std::move(readyPrivacy);
    // A moved-from string has no specified content; clearing it keeps ReadyPrivacyLine empty while
    // no ad is ready.
    readyPrivacy.clear();
    if (sdk.GetMode() == DesktopAdSdk::Mode::OPEN_FAILS)
        return FailToOpen(-23, "The ad could not be shown");
    sdk.ClaimScreen(*this);
    showState = ShowState::OPENING;
    sdk.After(sdk.AnswerDelay(0.15), [this, placement] { Opening(placement); });
}

void DesktopFullScreenAd::FailToOpen(int code, const char* message) {
    sdk.After(sdk.AnswerDelay(0.2), [this, code, message] {
        sdk.TraceEvent(Name(), "open-failed");
        onOpenFailed.Invoke(*this, AdError{code, message});
    });
}

void DesktopFullScreenAd::Opening(const std::string& placement) {
    sdk.CoverGame(*this, placement, shownPrivacy);
    sdk.TraceEvent(Name(), "opening");
    onOpening.Invoke(*this);
    sdk.After(OPENED_AFTER_OPENING, [this] { Opened(); });
}

void DesktopFullScreenAd::Opened() {
    showState = ShowState::OPEN;
    openedAt = sdk.Now();
    // Armed once per show for the rewarded kinds; Tick or Close disarms it, so a show earns one
    // reward at most.
    rewardDue = GrantsReward();
    secondsShown = -1;
    sdk.TraceEvent(Name(), "opened");
    onOpened.Invoke(*this);
}

void DesktopFullScreenAd::Tick(double now) {
    if (showState != ShowState::OPEN || !GrantsReward())
        return;
    // If REWARD_SECONDS were 5, then 1.2 s after opening 3.8 s are left: the bar stands at 0.24
    // and the label, rounded up, at 4. It reads 0 only when the time is really over.
    const double left = std::max(0.0, DesktopAdSdk::REWARD_SECONDS - (now - openedAt));
    sdk.Overlay().SetRewardProgress(static_cast<float>(1.0 - left / DesktopAdSdk::REWARD_SECONDS),
                                    static_cast<int>(std::ceil(left)));
    if (rewardDue && left <= 0) {
        rewardDue = false;
        sdk.After(0, [this] { Earned(); });
    }
}

void DesktopFullScreenAd::Earned() {
    sdk.TraceEvent(Name(), "earned");
    onEarned.Invoke(*this);
}

void DesktopFullScreenAd::Close() {
    if (showState != ShowState::OPEN)
        return;  // the close control answers once the ad has opened
    // Reset first, so a second press does nothing. The game is uncovered at once, while the closed
    // event follows later.
    showState = ShowState::NONE;
    rewardDue = false;
    sdk.UncoverGame(*this);
    sdk.After(sdk.AnswerDelay(CLOSED_AFTER_CLOSE), [this] { Closed(); });
}

void DesktopFullScreenAd::Closed() {
    sdk.TraceEvent(Name(), "closed");
    onClosed.Invoke(*this);
}

// A shown ad takes precedence: the text is "showing" even when the next ad is already loading or
// ready.
std::string DesktopFullScreenAd::StateText() const {
    if (showState != ShowState::NONE)
        return "showing";
    switch (loadState) {
        case LoadState::READY:
            return "ready";
        case LoadState::LOADING:
            return "loading";
        case LoadState::NONE:
            break;
    }
    if (retryAt >= 0)
        return fmt::format("not loaded, retry in {:.0f} s", std::max(0.0, retryAt - sdk.Now()));
    return "not loaded";
}

}  // namespace platform
