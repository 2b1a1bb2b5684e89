#pragma once
// AdsManager: the game's one advertising controller. Before its first frame it derives the player's
// privacy flags from the age the first-run age gate stored, hands them to the ad SDK and starts it; once
// the SDK is ready it waits delayForInitAds seconds and sets up the top banner, interstitials and
// rewarded ads.
//
// While the age is not known (the gate not answered yet, or a stored age that is not one the gate
// offers) the SDK gets the strictest flags (a child: no consent, do not sell) and no ad is set up: the
// set-up waits until the age is known and then runs delayForInitAds seconds later. When the flags change
// once ads are set up (the age corrected), everything loaded under the old flags is loaded again: the
// top banner is made anew and the full-screen ads are dropped and loaded again. It paces full-screen ads (the
// game flow asks IsThisTimeCanShowFullScreenAds at the end of a mix) and publishes rewarded-ad outcomes
// through its four callback lists.
//
// Lines go to the on-screen console always, and to the engine's log only with `debug` set; most begin
// with the SDK's log tag. The SDK is the World's AdSdk service; without one the manager shows no ads.
// The manager is the World's FullScreenAdsPacing service, through which the game manager reaches it at
// the end of a mix, until the application quits.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/SingletonBehaviour.h"
#include "flow/GameManager.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/services/ads/AdSdk.h"

namespace quibblo {

class AdsManager : public SingletonBehaviour<AdsManager>, public FullScreenAdsPacing {
public:
    PLATFORM_COMPONENT(AdsManager)

    enum class RewardedAdsType : int { COIN = 0, RETRIVE = 1 };

    /// Set in the scene: detailed lines in the engine's log as well.
    bool debug = false;
    /// A rewarded ad granted its reward.
    platform::Event<> RewardAds_EarnedEvent;
    /// A rewarded ad closed; true when its reward was earned.
    platform::Event<bool> RewardAds_ClosedEvent;
    platform::Event<> RewardAds_LoadedEvent;
    platform::Event<> RewardAds_LoadFailedEvent;
    /// Set in the scene: coins a COIN reward is worth (nothing in the game grants it yet).
    int coinRewardedAdsAmount = 100;
    /// The reward kind named by the last SetRewardAdType or ShowRewardedAds.
    RewardedAdsType selectedRewardedAdsType = RewardedAdsType::COIN;
    int realRewardAmount() const { return realRewardAmount_; }
    /// The game clock at the last full-screen request; the start-up time at first.
    float lastTimeShowFullScreenAds = 0;

    // --- full-screen ads -------------------------------------------------------------------------------
    /// The game clock has reached the last full-screen request plus the interstitial interval.
    bool IsThisTimeCanShowFullScreenAds() override;
    /// Stores the interval limited to 180..9999 seconds.
    void SetTimeIntervalShowInterstitialAds(int time);
    void LoadInterstitialAd();
    /// Shows a loaded interstitial (and restarts the pacing); an empty placement shows without one.
    void ShowInterstitialAds(const std::string& adPlacement) override;
    void ShowInterstitialAds() { ShowInterstitialAds(std::string()); }
    bool IsRewardedAdsLoaded() const;
    void LoadRewardAd();
    void SetRewardAdType(RewardedAdsType type);
    /// Asks the SDK to show a rewarded ad, loaded or not, and restarts the pacing either way.
    void ShowRewardedAds(RewardedAdsType rewardedAdsType, std::string_view adPlacement = {});
    bool IsRewardedInterstitialAds() const;
    void LoadRewardedInterstitialAds();
    /// Shows a loaded rewarded interstitial, with the placement as given (also an empty one).
    void ShowRewardedInterstitialAds(std::string_view adPlacement);
    void LoadAppOpenAds();
    void ShowAppOpenAds(std::string_view adPlacement);

    // --- banner and native ads -------------------------------------------------------------------------
    /// Loads the view of one banner size kind (0 standard ... 4 adaptive); nothing without that view.
    void ShowBannerAds(int type) override;
    /// Takes the top banner off the screen for the rest of the run.
    void HideAllBannerAds();
    /// Loads the left view for "test_native_placement_left", the right one for "..._right".
    void ShowNativeAd(std::string_view adPlacement);
    void HideAllNativeAds();

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Set-up operations the game does not run (rewarded interstitials, app-open and native views are
    // offered but not used); protected so that a test can run them.
    void InitializeRewardedInterstitialAds();
    void InitializeAppOpenAds();
    void InitializeNativeAds();

private:
    platform::AdSdk* Sdk() const;
    const std::string& Tag() const;
    /// A line on the on-screen console.
    void Console(std::string_view text) const;
    /// A line in the engine's log, only with debug set.
    void DebugLog(std::string_view text) const;

    // Start-up.
    struct PrivacyFlags {
        bool child;      // COPPA age restriction: under 13
        bool consent;    // GDPR consent: 16 or over
        bool doNotSell;  // CCPA do-not-sell: under 16
        bool operator==(const PrivacyFlags&) const = default;
    };
    /// The flags of a known age; an unknown one gets a child's, the strictest.
    static PrivacyFlags FlagsFor(std::optional<int> age);
    /// The age the player gave, none while it is not known (PlayerSettings::KnownAge).
    std::optional<int> KnownAge() const;
    void HandPrivacyFlagsToSdk(const PrivacyFlags& flags);
    /// " isCoppaChild True userConsent False  doNotSellTrue"
    static std::string FlagLine(const PrivacyFlags& flags);
    /// An age was stored during this run (the gate answered, or the age corrected): the SDK gets its
    /// flags; a set-up that waited for it follows; ads loaded under other flags are loaded again.
    void HandleAgeChanged();
    void OnSdkInitializedEvent(bool success, const platform::AdError& error);
    /// The set-up sequence delayForInitAds seconds from now.
    void ScheduleSetUp();
    void SetUpFormats();
    /// The flags changed after the set-up: what was loaded under the old ones goes, and is loaded again.
    void ReloadUnderNewFlags();

    // Interstitials.
    void InitializeInterstitialAds();
    void OnInterstitialAdLoadedEvent(platform::FullScreenAd& ad);
    void OnInterstitialAdLoadFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnInterstitialAdOpeningEvent(platform::FullScreenAd& ad);
    void OnInterstitialAdOpenedEvent(platform::FullScreenAd& ad);
    void OnInterstitialAdOpenFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnInterstitialAdClosedEvent(platform::FullScreenAd& ad);

    // Rewarded ads.
    void InitializeRewardedAds();
    void OnRewardAdLoadedEvent(platform::FullScreenAd& ad);
    void OnRewardAdLoadFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnRewardAdOpeningEvent(platform::FullScreenAd& ad);
    void OnRewardAdOpenedEvent(platform::FullScreenAd& ad);
    void OnRewardAdOpenFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnRewardAdClosedEvent(platform::FullScreenAd& ad);
    void OnRewardAdEarnedEvent(platform::FullScreenAd& ad);

    // Rewarded interstitials and app-open ads: each handler writes its one engine-log line.
    void OnRewardedInterstitialAdLoadedEvent(platform::FullScreenAd& ad);
    void OnRewardedInterstitialAdLoadFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnRewardedInterstitialAdOpeningEvent(platform::FullScreenAd& ad);
    void OnRewardedInterstitialAdOpenedEvent(platform::FullScreenAd& ad);
    void OnRewardedInterstitialAdOpenFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnRewardedInterstitialAdClosedEvent(platform::FullScreenAd& ad);
    void OnRewardedInterstitialAdEarnedEvent(platform::FullScreenAd& ad);
    void OnAppOpenAdLoadedEvent(platform::FullScreenAd& ad);
    void OnAppOpenAdLoadFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnAppOpenAdOpeningEvent(platform::FullScreenAd& ad);
    void OnAppOpenAdOpenedEvent(platform::FullScreenAd& ad);
    void OnAppOpenAdOpenFailedEvent(platform::FullScreenAd& ad, const platform::AdError& error);
    void OnAppOpenAdClosedEvent(platform::FullScreenAd& ad);

    // Banners and native views.
    void InitializeBannerAds();
    void OnBannerAdLoadedEvent(platform::BannerView& view);
    void OnBannerAdFailedToLoadEvent(platform::BannerView& view, const platform::AdError& error);
    void OnBannerAdOpenedEvent(platform::BannerView& view);
    void OnBannerAdFailedToOpenEvent(platform::BannerView& view, const platform::AdError& error);
    void OnBannerAdClosedEvent(platform::BannerView& view);
    void OnNativeAdLoadedEvent(platform::NativeView& view);
    void OnNativeAdFailedToLoadEvent(platform::NativeView& view, const platform::AdError& error);
    std::unique_ptr<platform::NativeView> MakeNativeView(int position);

    /// The flags the SDK was last given.
    PrivacyFlags flagsInForce{true, false, true};
    /// The SDK reported ready while the age was not known: the set-up waits for it.
    bool waitingForAge = false;
    bool formatsSetUp = false;
    /// HideAllBannerAds took the top banner off the screen for the rest of the run.
    bool bannerHidden = false;

    int realRewardAmount_ = 0;
    float delayForInitAds = 10;
    bool showAdOpenAds = false;
    int timeIntervalShowInterstitialAds = 180;
    bool canEarnAdsReward = false;

protected:
    // Ad views are the SDK's; the manager holds them. Only the top banner is made by the game.
    std::unique_ptr<platform::BannerView> bannerAdView;
    std::unique_ptr<platform::BannerView> standardBannerAdView;
    std::unique_ptr<platform::BannerView> largeBannerAdView;
    std::unique_ptr<platform::BannerView> IABBannerAdView;
    std::unique_ptr<platform::BannerView> smartBannerAdView;
    std::unique_ptr<platform::BannerView> adaptiveBannerAdView;
    std::unique_ptr<platform::NativeView> nativeAdView;
    std::unique_ptr<platform::NativeView> nativeAdView2;
};

}  // namespace quibblo
