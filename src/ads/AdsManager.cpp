/*
 * Runs the game's ads through the World's ad SDK service. Start gives the SDK the privacy flags
 * and starts it; its ready event, or a later age change, leads through ScheduleSetUp to
 * SetUpFormats, which attaches handlers and starts the loads. From then on SDK events drive the
 * code: closed ads are mostly replaced by new loads, and rewarded outcomes are passed on to the
 * game's subscribers. flagsInForce, waitingForAge and formatsSetUp record how far start-up has
 * come and decide what an age change has to do. lastTimeShowFullScreenAds links the show requests
 * to the pacing test.
 */
#include "ads/AdsManager.h"

#include <algorithm>

#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "ui/MobileDebug.h"
#include "ui/WelcomePanel.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(AdsManager);

using platform::AdError;
using platform::BannerView;
using platform::FullScreenAd;
using platform::NativeView;

namespace {

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// Tag() returns a reference, so its answer without an SDK has to be a string that outlives the
// call.
const std::string NO_TAG;

}  // namespace

// Exposes only these four fields, after those of the base class. The rest, such as showAdOpenAds,
// start from their defaults in the header.
void AdsManager::Reflect(platform::Reflector& r) {
    SingletonBehaviour<AdsManager>::Reflect(r);
    r.Field("debug", debug);
    r.Field("coinRewardedAdsAmount", coinRewardedAdsAmount);
    r.Field("delayForInitAds", delayForInitAds);
    r.Field("timeIntervalShowInterstitialAds", timeIntervalShowInterstitialAds);
}

// Looks the service up on each call and keeps no pointer, so the answer can be null. Callers test
// it, or rely on a caller that has already done so.
platform::AdSdk* AdsManager::Sdk() const {
    return GetWorld().GetService<platform::AdSdk>();
}

const std::string& AdsManager::Tag() const {
    platform::AdSdk* sdk = Sdk();
    return sdk ? sdk->LogTag() : NO_TAG;
}

// Without an on-screen console the line is dropped. This does not depend on debug, unlike
// DebugLog.
void AdsManager::Console(std::string_view text) const {
    if (MobileDebug* console = MobileDebug::Instance())
        console->Log(std::string(text));
}

// The test covers only the writing: callers have already built the text, so its cost is paid with
// debug off too.
void AdsManager::DebugLog(std::string_view text) const {
    if (debug)
        platform::Log::Info(text);
}

// --- start-up ------------------------------------------------------------------------------------------

void AdsManager::Start() {
    // Only the manager that is the current instance offers itself as the pacing service, so
    // another copy does not replace it.
    if (Instance() == this)
        GetWorld().SetService<FullScreenAdsPacing>(this);
    platform::AdSdk* sdk = Sdk();
    if (!sdk) {
        platform::Log::Warning("AdsManager => there is no ad SDK; the game runs without ads", this);
        return;
    }
    Console(Tag() + "=>  Start()");
    // Pacing counts from start-up, so with the default interval the first 180 seconds of the run
    // are closed to paced ads.
    lastTimeShowFullScreenAds = static_cast<float>(platform::Time::GameTime());
    // Subscribed before InitializeSdk, so that a result reported during that call is not missed.
    sdk->onInitialized.Add(this, &AdsManager::OnSdkInitializedEvent);
    // The flags go in before the SDK starts, so that it starts with them; an age not known yet is a
    // child's.
    flagsInForce = FlagsFor(KnownAge());
    HandPrivacyFlagsToSdk(flagsInForce);
    sdk->InitializeSdk();
    Console(Tag() + "=> InitializeSdk()" + FlagLine(flagsInForce));
    // The age is given at the gate on a first start, and may be corrected later in the settings. A World
    // without the settings (a test of a few objects) hears of it from the gate.
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
        settings->onAgeChanged.Add(this, &AdsManager::HandleAgeChanged);
    else if (WelcomePanel* gate = GetWorld().FindObjectOfType<WelcomePanel>())
        gate->onPanelHidden.Add(this, &AdsManager::HandleAgeChanged);
}

void AdsManager::OnDestroy() {
    // The service is cleared only if it is still this manager; another one registered in the
    // meantime stays in place.
    if (GetWorld().GetService<FullScreenAdsPacing>() == this)
        GetWorld().SetService<FullScreenAdsPacing>(nullptr);
}

void AdsManager::OnApplicationQuit() {
    // While the application quits the game finds no ads manager, as through the one-instance accessor.
    SingletonBehaviour<AdsManager>::OnApplicationQuit();
    // Withdraws the pacing service at quit without waiting for destruction. When OnDestroy runs
    // again later, the service is no longer this object and nothing happens.
    OnDestroy();
}

std::optional<int> AdsManager::KnownAge() const {
    return PlayerSettings::KnownAge(GetWorld());
}

// The order is child, consent, doNotSell. Age 12 gives true, false, true, the same as an unknown
// age; 13 to 15 give false, false, true; 16 and over give false, true, false. Consent and
// doNotSell are therefore opposites for any known age.
AdsManager::PrivacyFlags AdsManager::FlagsFor(std::optional<int> age) {
    if (!age)
        return PrivacyFlags{true, false, true};
    return PrivacyFlags{*age < 13, *age >= 16, *age < 16};
}

// Needs an SDK: it does not test the pointer, because Start and HandleAgeChanged have both
// returned by then if there is none.
void AdsManager::HandPrivacyFlagsToSdk(const PrivacyFlags& flags) {
    platform::AdSdk* sdk = Sdk();
    sdk->SetIsAgeRestrictedUser(flags.child);
    sdk->SetHasUserConsent(flags.consent);
    sdk->SetDoNotSell(flags.doNotSell);
}

std::string AdsManager::FlagLine(const PrivacyFlags& flags) {
    return std::string(" isCoppaChild ") + TrueFalse(flags.child) + " userConsent " +
           TrueFalse(flags.consent) + "  doNotSell" + TrueFalse(flags.doNotSell);
}

// Compares the flags of the current age with those in force and does only what the difference asks
// for. An age corrected from 15 to 20 after the set-up changes them and reloads the ads; one
// corrected from 20 to 30 only hands the same flags over again.
void AdsManager::HandleAgeChanged() {
    if (!Sdk())
        return;
    const std::optional<int> age = KnownAge();
    const PrivacyFlags flags = FlagsFor(age);
    // Has to be worked out before flagsInForce is overwritten below, or no change would ever be
    // seen.
    const bool changed = flags != flagsInForce;
    if (!age && !changed)
        return;  // still not known: the strictest flags stay
    flagsInForce = flags;
    // Also reached with unchanged flags: a first known age of 10 gives the same three values as an
    // unknown age, yet the set-up waiting for it must still go ahead.
    HandPrivacyFlagsToSdk(flags);
    Console(Tag() + "=> the player's age is known now:" + FlagLine(flags));
    // Before the set-up nothing of the game's formats has been loaded under the old flags, so
    // handing over the new ones is enough and SetUpFormats loads with them.
    if (changed && formatsSetUp)
        ReloadUnderNewFlags();
    // waitingForAge is true only after the SDK has reported success. An age given earlier is
    // therefore picked up by OnSdkInitializedEvent, and clearing the flag keeps a second age
    // change from scheduling the set-up again.
    if (age && waitingForAge) {
        waitingForAge = false;
        ScheduleSetUp();
    }
}

void AdsManager::OnSdkInitializedEvent(bool success, const AdError& error) {
    DebugLog(Tag() + "OnSdkInitializedEvent, success:" + TrueFalse(success) + ", error: " + error.ToString());
    // A failed start ends here: no set-up is scheduled and waitingForAge stays as it was, so a
    // later age does not start one either.
    if (!success) {
        if (debug)
            platform::Log::Error(Tag() + "The initialization has failed => Error: " + error.ToString());
        Console(Tag() + "=> The initialization has failed => Error: " + error.ToString());
        return;
    }
    DebugLog(Tag() + "OnSdkInitializedEvent, age:" + std::to_string(Sdk()->UserAge()));
    DebugLog(Tag() + "The initialization has succeeded");
    Console(Tag() + "=> The initialization has succeeded!!! VERY GOOD");
    // The age may have arrived while the SDK was starting, so it is read afresh here and not taken
    // from what Start saw.
    if (KnownAge()) {
        ScheduleSetUp();
    } else {
        waitingForAge = true;
        Console(Tag() + "=> no ads until the player's age is known");
    }
}

// Reached once the SDK is ready and the age is known, whichever comes last. The delay is 10
// seconds unless the scene sets another.
void AdsManager::ScheduleSetUp() {
    Utils::DelayedCall(this, delayForInitAds, [this] { SetUpFormats(); });
}

// Runs after a delay in which the SDK or the age may have gone, so both are tested again. Past
// these tests the Initialize methods can use Sdk() without a test of their own.
void AdsManager::SetUpFormats() {
    if (!Sdk())
        return;
    if (!KnownAge()) {
        waitingForAge = true;  // the age is not known any more: the set-up waits for it again
        return;
    }
    InitializeBannerAds();
    // For each full-screen format the handlers go on before the load, so that its outcome reaches
    // them.
    InitializeInterstitialAds();
    LoadInterstitialAd();
    InitializeRewardedAds();
    LoadRewardAd();
    // Set last: from here on a change of flags means there are loaded ads to replace.
    formatsSetUp = true;
}

// Called by HandleAgeChanged after the new flags are handed over, so the loads below run under
// them. The handlers of the full-screen ads stay attached from SetUpFormats, which is why those
// ads are only dropped and loaded, while the banner is a new object and goes through its whole
// initialization.
void AdsManager::ReloadUnderNewFlags() {
    platform::AdSdk* sdk = Sdk();
    Console(Tag() + "=> the ads loaded under the old flags are loaded again");
    // A hidden top banner stays off the screen: it only goes.
    if (bannerHidden) {
        // The view may already be gone, as when the flags change a second time after the banner
        // was hidden.
        if (bannerAdView) {
            bannerAdView->Destroy();
            bannerAdView.reset();
        }
    } else {
        InitializeBannerAds();
    }
    // Dropped before the new load, so that an ad fetched under the old flags can no longer be
    // shown.
    sdk->Interstitial().Drop();
    LoadInterstitialAd();
    sdk->Rewarded().Drop();
    LoadRewardAd();
    // The formats the game does not set up go only when something made them load.
    for (FullScreenAd* ad : {&sdk->RewardedInterstitial(), &sdk->AppOpen()})
        if (ad->IsLoaded()) {
            ad->Drop();
            ad->Load();
        }
    // Native views are loaded by their placement: made anew, the next ShowNativeAd loads them.
    if (nativeAdView || nativeAdView2)
        InitializeNativeAds();
}

// --- pacing and interstitials ------------------------------------------------------------------------------

bool AdsManager::IsThisTimeCanShowFullScreenAds() {
    // With a last request at 42 seconds and an interval of 180 the next ad is due at 222. The
    // tolerance below lets a clock that falls a hair short of that count as having reached it.
    const float due = lastTimeShowFullScreenAds + static_cast<float>(timeIntervalShowInterstitialAds);
    return platform::Time::GameTime() + platform::GAME_TIME_TOLERANCE >= due;
}

// 60 becomes 180, 600 stays 600 and 12000 becomes 9999. The new interval applies at once, counted
// from the last request and not from this call.
void AdsManager::SetTimeIntervalShowInterstitialAds(int time) {
    if (time > 9999)
        time = 9999;
    if (time <= 180)
        time = 180;
    timeIntervalShowInterstitialAds = time;
}

// Expects an SDK, which SetUpFormats has tested. With auto-retry on, the load-failed handler has
// only to report.
void AdsManager::InitializeInterstitialAds() {
    FullScreenAd& ad = Sdk()->Interstitial();
    ad.SetAutoRetry(true);
    ad.onLoaded.Add(this, &AdsManager::OnInterstitialAdLoadedEvent);
    ad.onLoadFailed.Add(this, &AdsManager::OnInterstitialAdLoadFailedEvent);
    ad.onOpening.Add(this, &AdsManager::OnInterstitialAdOpeningEvent);
    ad.onOpened.Add(this, &AdsManager::OnInterstitialAdOpenedEvent);
    ad.onOpenFailed.Add(this, &AdsManager::OnInterstitialAdOpenFailedEvent);
    ad.onClosed.Add(this, &AdsManager::OnInterstitialAdClosedEvent);
    Console(Tag() + "=> InitializeInterstitialAds()");
}

void AdsManager::LoadInterstitialAd() {
    if (platform::AdSdk* sdk = Sdk())
        sdk->Interstitial().Load();
    Console(GetGameObject().GetName() + " => LoadInterstitialAd()");
}

// Does not ask IsThisTimeCanShowFullScreenAds: keeping to the interval is up to the caller.
void AdsManager::ShowInterstitialAds(const std::string& adPlacement) {
    platform::AdSdk* sdk = Sdk();
    if (!sdk)
        return;
    DebugLog(Tag() + "ShowInterstitialAds");
    Console(Tag() + "REQUEST => ShowInterstitialAds" + adPlacement);
    FullScreenAd& ad = sdk->Interstitial();
    // Returns before the time is stored, so a request that finds no ad does not push the next one
    // back by a whole interval.
    if (!ad.IsLoaded()) {
        DebugLog("InterstitialAd is NOT loaded yet...");
        Console(Tag() + "InterstitialAd is NOT loaded yet...");
        return;
    }
    lastTimeShowFullScreenAds = static_cast<float>(platform::Time::GameTime());
    // An empty placement picks the Show overload without one, so no empty name is passed to the
    // SDK.
    if (adPlacement.empty())
        ad.Show();
    else
        ad.Show(adPlacement);
    Console(Tag() + "=> Interstitial().Show()");
}

void AdsManager::OnInterstitialAdLoadedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnInterstitialAdLoadedEvent event received");
    Console(GetGameObject().GetName() + " => OnInterstitialAdLoadedEvent()");
}

void AdsManager::OnInterstitialAdLoadFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnInterstitialAdLoadFailedEvent => error: " + error.ToString());
    // The SDK loads again by itself.
    Console(GetGameObject().GetName() +
            " => OnInterstitialAdLoadFailedEvent() => adError = " + error.message);
}

void AdsManager::OnInterstitialAdOpeningEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnInterstitialAdOpeningEvent event received");
}

void AdsManager::OnInterstitialAdOpenedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnInterstitialAdOpenedEvent event received");
}

void AdsManager::OnInterstitialAdOpenFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnInterstitialAdOpenFailedEvent event received with error: " + error.ToString());
}

void AdsManager::OnInterstitialAdClosedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnInterstitialAdClosedEvent event received");
    Console(Tag() + "OnInterstitialAdClosedEvent event received");
    // A shown interstitial is used up, so the next one is fetched as soon as this one closes.
    LoadInterstitialAd();
}

// --- rewarded ads
// ---------------------------------------------------------------------------------------------

void AdsManager::InitializeRewardedAds() {
    FullScreenAd& ad = Sdk()->Rewarded();
    ad.SetAutoRetry(true);
    ad.onLoaded.Add(this, &AdsManager::OnRewardAdLoadedEvent);
    ad.onLoadFailed.Add(this, &AdsManager::OnRewardAdLoadFailedEvent);
    ad.onOpening.Add(this, &AdsManager::OnRewardAdOpeningEvent);
    ad.onOpened.Add(this, &AdsManager::OnRewardAdOpenedEvent);
    ad.onOpenFailed.Add(this, &AdsManager::OnRewardAdOpenFailedEvent);
    ad.onClosed.Add(this, &AdsManager::OnRewardAdClosedEvent);
    ad.onEarned.Add(this, &AdsManager::OnRewardAdEarnedEvent);
}

void AdsManager::LoadRewardAd() {
    DebugLog(Tag() + "LoadRewardAd()");
    if (platform::AdSdk* sdk = Sdk())
        sdk->Rewarded().Load();
}

// No SDK counts as not loaded, so callers need no test of their own.
bool AdsManager::IsRewardedAdsLoaded() const {
    platform::AdSdk* sdk = Sdk();
    return sdk && sdk->Rewarded().IsLoaded();
}

void AdsManager::SetRewardAdType(RewardedAdsType type) {
    selectedRewardedAdsType = type;
}

void AdsManager::ShowRewardedAds(RewardedAdsType rewardedAdsType, std::string_view adPlacement) {
    // Stored before Show, so that handlers run during the show already find the kind this request
    // named.
    selectedRewardedAdsType = rewardedAdsType;
    if (platform::AdSdk* sdk = Sdk()) {
        if (adPlacement.empty())
            sdk->Rewarded().Show();
        else
            sdk->Rewarded().Show(std::string(adPlacement));
    }
    // Outside the SDK test and without a look at IsLoaded, so the interval restarts with every
    // request; ShowInterstitialAds restarts it only for a loaded ad.
    lastTimeShowFullScreenAds = static_cast<float>(platform::Time::GameTime());
}

void AdsManager::OnRewardAdLoadedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardAd_LOADED_Event event received");
    RewardAds_LoadedEvent.Invoke();
}

void AdsManager::OnRewardAdLoadFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnRewardAd_LOAD FAILED_Event event received with error: " + error.ToString());
    // Tells subscribers only; the next attempt is left to the SDK's auto-retry set in
    // InitializeRewardedAds.
    RewardAds_LoadFailedEvent.Invoke();
}

void AdsManager::OnRewardAdOpeningEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardAd_OPENING_Event event received");
}

void AdsManager::OnRewardAdOpenedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardAd_OPENED_Event event received");
}

void AdsManager::OnRewardAdOpenFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnRewardAdOpen_FAILED_Event event received with error: " + error.ToString());
    // An ad that would not open is loaded again after a pause, in seconds like delayForInitAds; a
    // closed one is replaced at once.
    Utils::DelayedCall(this, 30, [this] { LoadRewardAd(); });
}

void AdsManager::OnRewardAdClosedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardAd_CLOSED_Event");
    // Carries the result from the earned handler to the closing: earned and then closed gives
    // true, closed alone gives false. The flag is cleared after the call, so that the next ad does
    // not inherit this reward.
    RewardAds_ClosedEvent.Invoke(canEarnAdsReward);
    canEarnAdsReward = false;
    LoadRewardAd();
}

void AdsManager::OnRewardAdEarnedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardAd_EARNED_Event");
    // Remembered for OnRewardAdClosedEvent, since the closing event itself does not say whether a
    // reward was earned. Subscribers to the earned event hear of it right away.
    canEarnAdsReward = true;
    RewardAds_EarnedEvent.Invoke();
}

// --- rewarded interstitials and app-open ads
// ----------------------------------------------------------------

bool AdsManager::IsRewardedInterstitialAds() const {
    platform::AdSdk* sdk = Sdk();
    return sdk && sdk->RewardedInterstitial().IsLoaded();
}

void AdsManager::LoadRewardedInterstitialAds() {
    if (platform::AdSdk* sdk = Sdk())
        sdk->RewardedInterstitial().Load();
}

void AdsManager::ShowRewardedInterstitialAds(std::string_view adPlacement) {
    platform::AdSdk* sdk = Sdk();
    if (sdk && sdk->RewardedInterstitial().IsLoaded())
        sdk->RewardedInterstitial().Show(std::string(adPlacement));
}

void AdsManager::LoadAppOpenAds() {
    if (platform::AdSdk* sdk = Sdk())
        sdk->AppOpen().Load();
}

void AdsManager::ShowAppOpenAds(std::string_view adPlacement) {
    DebugLog(Tag() + "ShowAppOpenAds()");
    platform::AdSdk* sdk = Sdk();
    if (sdk && sdk->AppOpen().IsLoaded())
        sdk->AppOpen().Show(std::string(adPlacement));
}

// Attaches handlers only. The first load has to be asked for with LoadRewardedInterstitialAds;
// later ones follow when an ad closes or fails to open.
void AdsManager::InitializeRewardedInterstitialAds() {
    platform::AdSdk* sdk = Sdk();
    if (!sdk)
        return;
    DebugLog(GetGameObject().GetName() + " => InitializeRewardedInterstitialAds()");
    FullScreenAd& ad = sdk->RewardedInterstitial();
    ad.onLoaded.Add(this, &AdsManager::OnRewardedInterstitialAdLoadedEvent);
    ad.onLoadFailed.Add(this, &AdsManager::OnRewardedInterstitialAdLoadFailedEvent);
    ad.onOpening.Add(this, &AdsManager::OnRewardedInterstitialAdOpeningEvent);
    ad.onOpened.Add(this, &AdsManager::OnRewardedInterstitialAdOpenedEvent);
    ad.onOpenFailed.Add(this, &AdsManager::OnRewardedInterstitialAdOpenFailedEvent);
    ad.onClosed.Add(this, &AdsManager::OnRewardedInterstitialAdClosedEvent);
    ad.onEarned.Add(this, &AdsManager::OnRewardedInterstitialAdEarnedEvent);
}

// Unlike the rewarded interstitial set-up, this one also starts the first load, after the handlers
// are in place to receive its result.
void AdsManager::InitializeAppOpenAds() {
    platform::AdSdk* sdk = Sdk();
    if (!sdk)
        return;
    DebugLog(GetGameObject().GetName() + " => InitializeAppOpenAds()");
    FullScreenAd& ad = sdk->AppOpen();
    ad.onLoaded.Add(this, &AdsManager::OnAppOpenAdLoadedEvent);
    ad.onLoadFailed.Add(this, &AdsManager::OnAppOpenAdLoadFailedEvent);
    ad.onOpening.Add(this, &AdsManager::OnAppOpenAdOpeningEvent);
    ad.onOpened.Add(this, &AdsManager::OnAppOpenAdOpenedEvent);
    ad.onOpenFailed.Add(this, &AdsManager::OnAppOpenAdOpenFailedEvent);
    ad.onClosed.Add(this, &AdsManager::OnAppOpenAdClosedEvent);
    LoadAppOpenAds();
}

void AdsManager::OnRewardedInterstitialAdLoadedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardedInterstitialAdLoadedEvent event received");
}

void AdsManager::OnRewardedInterstitialAdLoadFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() +
             "OnRewardedInterstitialAdLoadFailedEvent event received with error: " + error.ToString());
}

void AdsManager::OnRewardedInterstitialAdOpeningEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardedInterstitialAdOpeningEvent event received");
}

void AdsManager::OnRewardedInterstitialAdOpenedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardedInterstitialAdOpenedEvent event received");
}

void AdsManager::OnRewardedInterstitialAdOpenFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() +
             "OnRewardedInterstitialAdOpenFailedEvent event received with error: " + error.ToString());
    LoadRewardedInterstitialAds();
}

void AdsManager::OnRewardedInterstitialAdClosedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardedInterstitialAdClosedEvent event received");
    LoadRewardedInterstitialAds();
}

void AdsManager::OnRewardedInterstitialAdEarnedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnRewardedInterstitialAdEarnedEvent event received");
}

void AdsManager::OnAppOpenAdLoadedEvent(FullScreenAd& ad) {
    DebugLog(Tag() + "OnAppOpenAdLoadedEvent event received");
    // Off by default: a loaded ad then waits for ShowAppOpenAds. When on, each ad is shown as soon
    // as it arrives.
    if (showAdOpenAds)
        ad.Show();
}

void AdsManager::OnAppOpenAdLoadFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnAppOpenAdLoadFailedEvent event received with error: " + error.ToString());
}

void AdsManager::OnAppOpenAdOpeningEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnAppOpenAdOpeningEvent event received");
}

void AdsManager::OnAppOpenAdOpenedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnAppOpenAdOpenedEvent event received");
}

void AdsManager::OnAppOpenAdOpenFailedEvent(FullScreenAd&, const AdError& error) {
    DebugLog(Tag() + "OnAppOpenAdOpenFailedEvent event received with error: " + error.ToString());
    LoadAppOpenAds();
}

void AdsManager::OnAppOpenAdClosedEvent(FullScreenAd&) {
    DebugLog(Tag() + "OnAppOpenAdClosedEvent event received");
}

// --- banners and native views
// ---------------------------------------------------------------------------------

void AdsManager::InitializeBannerAds() {
    // Empty on the first set-up and filled on a reload. The old view is destroyed through its
    // pointer before that is reset, so two top banners never stand side by side.
    if (bannerAdView) {
        bannerAdView->Destroy();
        bannerAdView.reset();
    }
    bannerAdView = Sdk()->CreateBanner(platform::BannerSize::STANDARD,
                                       platform::AdPosition::TOP | platform::AdPosition::CENTER_HORIZONTAL);
    BannerView& view = *bannerAdView;
    view.onLoaded.Add(this, &AdsManager::OnBannerAdLoadedEvent);
    view.onLoadFailed.Add(this, &AdsManager::OnBannerAdFailedToLoadEvent);
    view.onOpened.Add(this, &AdsManager::OnBannerAdOpenedEvent);
    view.onOpenFailed.Add(this, &AdsManager::OnBannerAdFailedToOpenEvent);
    view.onClosed.Add(this, &AdsManager::OnBannerAdClosedEvent);
    // Comes after the handlers are attached, so that the outcome of this first load is reported to
    // them.
    view.Load();
}

void AdsManager::OnBannerAdLoadedEvent(BannerView& view) {
    DebugLog(Tag() + "Banner ad loaded, " + view.Describe());
}

// A banner that fails, or whose advertiser page fails or closes, needs nothing: no reload is asked.
void AdsManager::OnBannerAdFailedToLoadEvent(BannerView&, const AdError&) {}
void AdsManager::OnBannerAdOpenedEvent(BannerView&) {}
void AdsManager::OnBannerAdFailedToOpenEvent(BannerView&, const AdError&) {}
void AdsManager::OnBannerAdClosedEvent(BannerView&) {}

void AdsManager::ShowBannerAds(int type) {
    // The order of this array gives type its meaning: 0 is standard, 2 is IAB, 4 is adaptive. It
    // holds the addresses of the members, so ownership stays with them; -1, 5 or a view not made
    // returns without a load.
    std::unique_ptr<BannerView>* views[] = {&standardBannerAdView, &largeBannerAdView, &IABBannerAdView,
                                            &smartBannerAdView, &adaptiveBannerAdView};
    if (type < 0 || type >= static_cast<int>(std::size(views)) || !*views[type])
        return;
    (*views[type])->Load();
}

// Hides the view but keeps it. The flag is read by ReloadUnderNewFlags, which then destroys the
// banner where it would otherwise put a new one on the screen.
void AdsManager::HideAllBannerAds() {
    if (!bannerAdView)
        return;
    bannerAdView->Hide();
    bannerHidden = true;
}

// Names must match exactly; any other placement loads nothing. Both views stay null until
// InitializeNativeAds has run, and until then these calls have no effect.
void AdsManager::ShowNativeAd(std::string_view adPlacement) {
    if (nativeAdView && adPlacement == "test_native_placement_left") {
        nativeAdView->SetPlacement(std::string(adPlacement));
        nativeAdView->Load();
    }
    if (nativeAdView2 && adPlacement == "test_native_placement_right") {
        nativeAdView2->SetPlacement(std::string(adPlacement));
        nativeAdView2->Load();
    }
}

// The views stay alive, so a later ShowNativeAd can load them again.
void AdsManager::HideAllNativeAds() {
    if (nativeAdView)
        nativeAdView->Hide();
    if (nativeAdView2)
        nativeAdView2->Hide();
}

void AdsManager::InitializeNativeAds() {
    if (!Sdk())
        return;
    // Pairs the address of each member with its corner, so that the loop replaces the members
    // themselves and not copies.
    for (auto [field, position] :
         {std::pair{&nativeAdView, platform::AdPosition::TOP | platform::AdPosition::LEFT},
          std::pair{&nativeAdView2, platform::AdPosition::TOP | platform::AdPosition::RIGHT}}) {
        // Views from an earlier run are destroyed first, since ReloadUnderNewFlags calls this
        // while they exist.
        if (*field) {
            (*field)->Destroy();
            field->reset();
        }
        *field = MakeNativeView(position);
    }
}

// Needs an SDK, which InitializeNativeAds has tested. The view is handed to the caller with its
// handlers attached but not loaded; its placement and first load come from ShowNativeAd.
std::unique_ptr<NativeView> AdsManager::MakeNativeView(int position) {
    std::unique_ptr<NativeView> view = Sdk()->CreateNative(position, 0, 0, 360, 300);
    view->SetBackgroundColor(0.5f, 0.5f, 0.5f, 1.0f);
    view->onLoaded.Add(this, &AdsManager::OnNativeAdLoadedEvent);
    view->onLoadFailed.Add(this, &AdsManager::OnNativeAdFailedToLoadEvent);
    return view;
}

// Both native lines are written whatever debug says.
void AdsManager::OnNativeAdLoadedEvent(NativeView&) {
    platform::Log::Info(Tag() + "Native ad loaded");
}

void AdsManager::OnNativeAdFailedToLoadEvent(NativeView&, const AdError& error) {
    platform::Log::Info(Tag() + "Native ad failed to load with error code: " + error.ToString());
}

}  // namespace quibblo
