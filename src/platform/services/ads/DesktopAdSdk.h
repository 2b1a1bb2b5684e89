#pragma once
// DesktopAdSdk: the ad SDK on a desktop, where no ad network exists. It behaves like a network's
// mediation SDK, delays and faults included, and draws clearly labelled test ads over the game:
//   - InitializeSdk reports after a short delay; a load takes a moment; with automatic retry a failed
//     load is tried again after a back-off (2, 4, 8 ... 64 s);
//   - a shown full-screen ad covers the game, mutes its sound and suspends its input until it closes;
//     its events come as a network's do: opening, opened, earned (rewarded kinds, after a countdown),
//     closed (when the player presses its close control, AdCloseButton);
//   - banner and native views come on screen at their positions once loaded;
//   - every test ad says that it is one and whether it is personalised, which it is only with consent,
//     for a user who is not a child and whose data may be sold. As a network's ad, it is personalised
//     or not by the flags in force when its load was asked for, and stays so: new flags reach only the
//     ads loaded after them.
// The fault mode (--ads) decides the answers: OK; INIT_FAILS (initialisation fails); NO_FILL (every
// load fails); OPEN_FAILS (every show fails to open); SLOW (every answer takes several seconds);
// SILENT (initialisation never reports). It may change at any time; each call is answered by the mode
// at the time of the call.
//
// Events are queued with their game time and delivered in the tick's input phase (a WorldSystem), so
// they always come inside a tick and never inside the call that caused them.
//
// Lifetime: joins the World as a system and as its AdSdk service; destroy it before the World (like the
// event system). Views outlive it harmlessly: they do nothing once it is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/services/ads/AdSdk.h"
#include "platform/services/ads/AdTrace.h"
#include "platform/services/ads/DesktopFullScreenAd.h"
#include "platform/services/ads/TestAdOverlay.h"

namespace platform {

class DesktopAdView;

class DesktopAdSdk : public AdSdk, public WorldSystem {
public:
    enum class Mode { OK, INIT_FAILS, NO_FILL, OPEN_FAILS, SLOW, SILENT };
    /// "ok", "init-fails", "no-fill", "open-fails", "slow", "silent".
    static bool ParseMode(std::string_view text, Mode& mode);
    static std::string_view ModeName(Mode mode);

    struct Settings {
        Mode mode = Mode::OK;
        /// "--ads-trace FILE"; empty: no trace.
        std::string tracePath;
        /// Seeds the stand-in's own load times, so that a seeded run answers the same every time.
        std::uint64_t seed = 0;
    };

    /// Seconds a rewarded ad counts down before it grants its reward.
    static constexpr double REWARD_SECONDS = 5.0;
    /// The longest back-off of the automatic retry.
    static constexpr double MAX_RETRY_SECONDS = 64.0;

    DesktopAdSdk(World& world, Settings settings);
    ~DesktopAdSdk() override;
    DesktopAdSdk(const DesktopAdSdk&) = delete;
    DesktopAdSdk& operator=(const DesktopAdSdk&) = delete;

    void SetMode(Mode mode) { settings.mode = mode; }
    Mode GetMode() const { return settings.mode; }

    // --- AdSdk -------------------------------------------------------------------------------------
    void SetIsAgeRestrictedUser(bool restricted) override;
    void SetHasUserConsent(bool consent) override;
    void SetDoNotSell(bool doNotSell) override;
    void InitializeSdk() override;
    int UserAge() const override { return 0; }
    const std::string& LogTag() const override { return tag; }
    FullScreenAd& Interstitial() override { return interstitial; }
    FullScreenAd& Rewarded() override { return rewarded; }
    FullScreenAd& RewardedInterstitial() override { return rewardedInterstitial; }
    FullScreenAd& AppOpen() override { return appOpen; }
    std::unique_ptr<BannerView> CreateBanner(BannerSize size, int position) override;
    std::unique_ptr<NativeView> CreateNative(int position, float x, float y, float width,
                                             float height) override;
    void ShowDebugger() override;

    /// The player's back action (Escape, a phone's back button): while a full-screen ad covers the game it
    /// presses the ad's close control, while the debugger is up it closes that; true when it took it, and the
    /// game then must not hear of it.
    bool HandleBackAction();

    /// Delivers the events that are due, counts down a rewarded ad, keeps the debugger screen current.
    void DeliverInput(World& world) override;

    // --- what it shows (tests, the debugger) ------------------------------------------------------
    bool IsInitialized() const { return initState == InitState::READY; }
    bool IsAgeRestricted() const { return ageRestricted; }
    bool HasConsent() const { return consent; }
    bool IsDoNotSell() const { return doNotSell; }
    /// Only with consent, for a user who is not a child and whose data may be sold.
    bool IsPersonalised() const { return consent && !ageRestricted && !doNotSell; }
    /// "Personalised (consent given)" or "Not personalised (child-directed, no consent, do not sell)".
    std::string PrivacyLine() const;
    /// A full-screen ad covers the game.
    bool IsCoveringGame() const { return covering != nullptr; }
    std::size_t PendingEvents() const { return pending.size(); }
    const TestAdOverlay& Overlay() const { return overlay; }
    /// The debugger screen's text.
    std::string DescribeState() const;

    // --- for the stand-in's formats and views --------------------------------------------------------
    World& GetWorld() const { return world; }
    double Now() const { return world.GameTime(); }
    void Trace(std::string_view name, std::string_view arguments = {});
    void TraceEvent(std::string_view format, std::string_view kind);
    /// Runs deliver `delay` seconds of game time from now (at least one tick later).
    void After(double delay, std::function<void()> deliver);
    /// How long an answer takes: `usual` seconds, or several seconds in SLOW mode.
    double AnswerDelay(double usual);
    /// How long a load takes.
    double LoadDelay();
    TestAdOverlay& Overlay() { return overlay; }
    /// No full-screen ad is on its way to the screen or on it.
    bool IsScreenFree() const { return claimed == nullptr; }
    /// A full-screen ad has been shown and is opening: no other one may open until it closes.
    void ClaimScreen(DesktopFullScreenAd& ad) { claimed = &ad; }
    /// The ad that claimed the screen opens over the game: sound muted, input suspended. Its test ad
    /// says whether it is personalised by the flags it was loaded under (privacyLine).
    void CoverGame(DesktopFullScreenAd& ad, const std::string& placement, const std::string& privacyLine);
    /// It has closed: sound and input come back.
    void UncoverGame(DesktopFullScreenAd& ad);
    /// A banner or native view that still exists, by its id.
    DesktopAdView* FindView(int id) const;
    /// The view is destroyed or gone: its test ad leaves the screen.
    void Forget(DesktopAdView& view);

private:
    enum class InitState { NOT_STARTED, STARTING, READY, FAILED };
    struct Pending {
        double due;
        std::uint64_t order;
        std::function<void()> deliver;
    };

    void FinishInitialisation(bool success);
    void DeliverDueEvents();
    void HandleCloseControl();
    void HandleBannerTap(int id);
    void HandleDebuggerClose();

    World& world;
    Settings settings;
    std::string tag = "[DesktopAds] ";
    AdTrace trace;
    RandomGenerator rng;
    TestAdOverlay overlay;

    bool ageRestricted = false;
    bool consent = false;
    bool doNotSell = false;
    InitState initState = InitState::NOT_STARTED;

    DesktopFullScreenAd interstitial{*this, DesktopFullScreenAd::Kind::INTERSTITIAL};
    DesktopFullScreenAd rewarded{*this, DesktopFullScreenAd::Kind::REWARDED};
    DesktopFullScreenAd rewardedInterstitial{*this, DesktopFullScreenAd::Kind::REWARDED_INTERSTITIAL};
    DesktopFullScreenAd appOpen{*this, DesktopFullScreenAd::Kind::APP_OPEN};
    DesktopFullScreenAd* claimed = nullptr;   // from a successful show until its close
    DesktopFullScreenAd* covering = nullptr;  // from its opening until its close

    std::vector<DesktopAdView*> views;  // banner and native views, not owned
    int nextViewId = 1;

    std::vector<Pending> pending;
    std::uint64_t nextOrder = 0;
    std::string debuggerText;  // what the debugger screen shows, to redraw it only when it changes
};

}  // namespace platform
