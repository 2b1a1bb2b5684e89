#pragma once
// DesktopFullScreenAd: one full-screen format of the stand-in ad SDK (see DesktopAdSdk.h). It keeps
// whether an ad is loading or ready, answers loads after the SDK's load delay, retries failed loads with
// a growing back-off when told to, and runs a shown ad: opening, opened, the reward countdown of the
// rewarded kinds, closed.
#include <string>

#include "platform/services/ads/FullScreenAd.h"

namespace platform {

class DesktopAdSdk;

class DesktopFullScreenAd : public FullScreenAd {
public:
    enum class Kind { INTERSTITIAL, REWARDED, REWARDED_INTERSTITIAL, APP_OPEN };

    DesktopFullScreenAd(DesktopAdSdk& sdk, Kind kind) : sdk(sdk), kind(kind) {}

    void SetAutoRetry(bool enabled) override;
    void Load() override;
    bool IsLoaded() const override { return loadState == LoadState::READY; }
    void Drop() override;
    void Show() override { Show(std::string()); }
    void Show(const std::string& placement) override;

    /// "interstitial", "rewarded", "rewarded-interstitial", "app-open": its name in the trace.
    const char* Name() const;
    /// "Interstitial", "Rewarded", ...: its name on the test ad.
    const char* Title() const;
    bool GrantsReward() const { return kind == Kind::REWARDED || kind == Kind::REWARDED_INTERSTITIAL; }
    /// The player pressed the close control of the shown ad. Before the reward it closes without one.
    void Close();
    /// Once a tick while it covers the game: the reward countdown.
    void Tick(double now);
    /// "ready", "loading", "showing", "not loaded, retry in 8 s", ... for the debugger screen.
    std::string StateText() const;
    /// The privacy line (DesktopAdSdk::PrivacyLine) under which the ready ad was loaded; empty when none is.
    const std::string& ReadyPrivacyLine() const;

private:
    enum class LoadState { NONE, LOADING, READY };
    enum class ShowState { NONE, OPENING, OPEN };

    /// A load, asked for or the SDK's own retry.
    void StartLoad();
    void FinishLoad(bool initialised, bool filled, const std::string& privacyLine);
    void FailToOpen(int code, const char* message);
    void Opening(const std::string& placement);
    void Opened();
    void Earned();
    void Closed();

    DesktopAdSdk& sdk;
    Kind kind;
    bool autoRetry = false;
    LoadState loadState = LoadState::NONE;
    ShowState showState = ShowState::NONE;
    int failuresInARow = 0;
    double retryAt = -1;       // game time of the pending retry, or < 0
    int retryToken = 0;        // names the one retry that may still run
    int loadToken = 0;         // names the one load in flight whose answer may still come
    std::string readyPrivacy;  // the flags the ready ad was loaded under
    std::string shownPrivacy;  // the same for the ad on its way to the screen or on it
    double openedAt = 0;
    bool rewardDue = false;
    int secondsShown = -1;  // the countdown's last whole second, so its label changes once a second
};

}  // namespace platform
