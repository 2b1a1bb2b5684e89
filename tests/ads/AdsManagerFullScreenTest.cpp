// The ads manager's full-screen ads: pacing, interstitials and their lines, rewarded ads and the four
// callback lists, rewarded interstitials and app-open ads.
#include <cmath>

#include "AdsFixture.h"
#include "platform/ui/CanvasScaler.h"

namespace adstest {
namespace {

using RewardedAdsType = quibblo::AdsManager::RewardedAdsType;

// Calls the manager's show methods directly, without the game around them, and checks the trace,
// the console and the pacing time. Ads are closed through their button, as a player would do it.
class AdsManagerFullScreenTest : public AdsFixture {
protected:
    /// Started, set up (the SDK answers within 2 s, the set-up follows 10 s later) and loaded.
    void StartAndSetUp(Mode mode = Mode::OK, bool debug = false) {
        Build(mode, ADULT, debug);
        // The set-up is done after 12 s at the latest, which leaves about 3 s for the first loads
        // to come in.
        RunFor(15);
    }
    // Closes the ad on the screen with a real press, so the button and the event system are tested
    // along. An ad must be open. If none is, the ASSERT ends only this helper and the test goes
    // on.
    void PressClose() {
        platform::GameObject* close = world.FindActiveByName("AdCloseButton");
        ASSERT_NE(close, nullptr);
        platform::Vector2 c[4];
        close->GetTransform().GetWorldCorners(c);
        // Half the sum of two opposite corners is the centre of the button: (600, 300) and (640,
        // 340) would give (620, 320). The events take pixels, so the point is converted for a
        // 1280x720 window.
        const platform::Vector2 pixel =
            platform::CanvasScaler(platform::Vector2{1280, 720}).CanvasToPixel((c[0] + c[2]) / 2);
        // Press and release get a tick each, so the World sees them in separate frames.
        events.PointerDown(pixel);
        world.Tick();
        events.PointerUp(pixel);
        world.Tick();
    }
};

// ---- pacing --------------------------------------------------------------------------------------------

TEST_F(AdsManagerFullScreenTest, TheIntervalIsHeldBetween180And9999Seconds) {
    struct Case {
        int given, kept;
    };
    // Each limit is tried on itself and beyond it: 180 and 9999 stay, 0 becomes 180 and 10000
    // becomes 9999.
    const Case cases[] = {{-5, 180}, {0, 180}, {180, 180}, {181, 181}, {9999, 9999}, {10000, 9999}};
    Build();
    RunFor(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ads->SetTimeIntervalShowInterstitialAds(c.given);
        const float now = static_cast<float>(world.GameTime());
        // The interval is not read directly but found from its effect. With 180 kept, an ad 180 s
        // ago allows the next one, and an ad 179.5 s ago does not.
        ads->lastTimeShowFullScreenAds = now - static_cast<float>(c.kept);
        EXPECT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
        ads->lastTimeShowFullScreenAds = now - static_cast<float>(c.kept) + 0.5f;
        EXPECT_FALSE(ads->IsThisTimeCanShowFullScreenAds());
    }
}

TEST_F(AdsManagerFullScreenTest, PacingTurnsTrueExactlyOnTheIntervalAfterTheLastRequest) {
    Build();
    world.Tick();
    // A round start makes the limit easy to see: 100 + 180 = 280, so 279.9 is too early and 280.0
    // is just enough.
    ads->lastTimeShowFullScreenAds = 100;
    RunUntil(279.9);
    EXPECT_FALSE(ads->IsThisTimeCanShowFullScreenAds());
    RunUntil(280.0);
    EXPECT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
    RunFor(50);
    // Asking does not use the permission up; it stays true until a show moves the time.
    EXPECT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
}

TEST_F(AdsManagerFullScreenTest, TheFirstIntervalCountsFromTheStart) {
    Build();
    world.Tick();
    // The start counts like an ad just shown, so the first three minutes of a session have no
    // permission for one.
    const double start = world.GameTime();
    RunUntil(start + 179.9);
    EXPECT_FALSE(ads->IsThisTimeCanShowFullScreenAds());
    RunUntil(start + 180.0);
    EXPECT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
}

// ---- interstitials -------------------------------------------------------------------------------------

TEST_F(AdsManagerFullScreenTest, AnInterstitialNotLoadedYetIsNotShownAndChangesNothing) {
    StartAndSetUp(Mode::NO_FILL, true);
    // Taken after the set-up, whose own load is already in the trace, so only changes made by the
    // request are seen.
    const float before = ads->lastTimeShowFullScreenAds;
    const int loads = CountCalls("interstitial-load\t");
    ads->ShowInterstitialAds();
    RunFor(1);
    EXPECT_TRUE(ConsoleHas(tag + "REQUEST => ShowInterstitialAds"));
    EXPECT_TRUE(ConsoleHas(tag + "InterstitialAd is NOT loaded yet..."));
    EXPECT_TRUE(log.Contains("InterstitialAd is NOT loaded yet..."));
    EXPECT_TRUE(ConsoleHas("AdsManager => OnInterstitialAdLoadFailedEvent() => adError = No fill"));
    // A refused interstitial does not restart the interval, so the next mix can try again at once.
    // A rewarded show differs: it restarts the interval even with nothing loaded.
    EXPECT_EQ(ads->lastTimeShowFullScreenAds, before);
    EXPECT_EQ(CountCalls("interstitial-load\t"), loads) << "no load is asked for";
    EXPECT_EQ(CountCalls("interstitial-show\t"), 0);
}

TEST_F(AdsManagerFullScreenTest, AnEmptyOrAbsentPlacementShowsWithoutOneAndAGivenOneIsPassedOn) {
    struct Case {
        const char* placement;
        const char* request;
        const char* show;
    };
    // A null placement stands for the call without an argument. A given one is joined to the
    // request line with no blank, so "menu" is logged as "ShowInterstitialAdsmenu".
    const Case cases[] = {{nullptr, "REQUEST => ShowInterstitialAds", "interstitial-show\t"},
                          {"", "REQUEST => ShowInterstitialAds", "interstitial-show\t"},
                          {"menu",
                           "REQUEST => ShowInterstitialAds"
                           "menu",
                           "interstitial-show\tmenu"}};
    StartAndSetUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        // Emptied for each case so that the whole console can be compared. The leading "" in the
        // expected lines is what stands before the first line break.
        logText->text.clear();
        ASSERT_TRUE(sdk->Interstitial().IsLoaded());
        if (c.placement)
            ads->ShowInterstitialAds(c.placement);
        else
            ads->ShowInterstitialAds();
        // The interval restarts with the request, not with the close. Both sides are the same game
        // time as a float and no tick lies between, so they can be compared exactly.
        EXPECT_EQ(ads->lastTimeShowFullScreenAds, static_cast<float>(world.GameTime()));
        EXPECT_EQ(Console(),
                  (std::vector<std::string>{"", tag + c.request, tag + "=> Interstitial().Show()"}));
        EXPECT_EQ(Calls().back(), c.show);
        RunFor(1);
        PressClose();
        // Gives the load that follows the close time to come in, as the next case needs a loaded
        // ad.
        RunFor(3);
    }
}

TEST_F(AdsManagerFullScreenTest, AClosedInterstitialAsksForExactlyOneNewLoad) {
    StartAndSetUp(Mode::OK, true);
    ads->ShowInterstitialAds();
    RunFor(1);
    EXPECT_TRUE(log.Contains(tag + "OnInterstitialAdOpeningEvent event received"));
    EXPECT_TRUE(log.Contains(tag + "OnInterstitialAdOpenedEvent event received"));
    // Counted while the ad is open, so the one extra load below belongs to the close and not to
    // the show.
    const int loads = CountCalls("interstitial-load\t");
    logText->text.clear();
    PressClose();
    // Long enough for the close to be reported, short enough that the new ad has not come in. Its
    // "loaded" line would break the exact comparison and is looked for 3 s later.
    RunFor(0.5);
    EXPECT_EQ(CountCalls("interstitial-load\t"), loads + 1);
    EXPECT_EQ(Console(), (std::vector<std::string>{"", tag + "OnInterstitialAdClosedEvent event received",
                                                   "AdsManager => LoadInterstitialAd()"}));
    RunFor(3);
    EXPECT_TRUE(ConsoleHas("AdsManager => OnInterstitialAdLoadedEvent()"));
    EXPECT_TRUE(ads->IsThisTimeCanShowFullScreenAds() == false);
}

TEST_F(AdsManagerFullScreenTest, AnInterstitialThatFailsToOpenIsOnlyLoggedAndNotReloaded) {
    StartAndSetUp(Mode::OPEN_FAILS, true);
    const int loads = CountCalls("interstitial-load\t");
    ads->ShowInterstitialAds();
    RunFor(2);
    EXPECT_TRUE(log.Contains(tag +
                             "OnInterstitialAdOpenFailedEvent event received with error: AdError(code: -23, "
                             "message: The ad could not be shown)"));
    // An interstitial that fails to open asks for no successor here, while a rewarded ad in the
    // same mode asks for one thirty seconds later.
    EXPECT_EQ(CountCalls("interstitial-load\t"), loads);
}

// ---- rewarded ads --------------------------------------------------------------------------------------

TEST_F(AdsManagerFullScreenTest, ClosedTellsWhetherTheRewardWasEarnedAndEarnedComesFirst) {
    StartAndSetUp();
    std::vector<std::string> heard;
    // The handlers write to `heard` by reference, so no event may be raised after the test's body
    // has ended.
    ads->RewardAds_EarnedEvent.Add(this, [&] { heard.push_back("earned"); });
    ads->RewardAds_ClosedEvent.Add(
        this, [&](bool earned) { heard.push_back(earned ? "closed true" : "closed false"); });
    ads->RewardAds_LoadedEvent.Add(this, [&] { heard.push_back("loaded"); });

    ASSERT_TRUE(ads->IsRewardedAdsLoaded());
    ads->ShowRewardedAds(RewardedAdsType::RETRIVE, "revive");
    EXPECT_EQ(ads->selectedRewardedAdsType, RewardedAdsType::RETRIVE);
    // One second past the moment of the reward, so the close that follows reports true.
    RunFor(platform::DesktopAdSdk::REWARD_SECONDS + 1);
    PressClose();
    RunFor(3);  // closed, then the new load comes in
    // Skipped before the reward: closed with false. The flag does not carry over from the last ad.
    ads->ShowRewardedAds(RewardedAdsType::COIN);
    // Ends before the reward is due. The close must then report false, although the ad before it
    // was earned.
    RunFor(2);
    PressClose();
    RunFor(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"earned", "closed true", "loaded", "closed false", "loaded"}));
    EXPECT_EQ(ads->realRewardAmount(), 0);
}

TEST_F(AdsManagerFullScreenTest, EventsInAStrangeOrderNeverLeaveTheRewardFlagSet) {
    StartAndSetUp();
    std::vector<bool> closed;
    ads->RewardAds_ClosedEvent.Add(this, [&](bool earned) { closed.push_back(earned); });
    platform::FullScreenAd& rewarded = sdk->Rewarded();
    // Raises the events by hand with no ad shown, to get an order that normal play does not give.
    // However often "earned" comes, the first close reports it and clears it, so the second close
    // reports false.
    rewarded.onEarned.Invoke(rewarded);
    rewarded.onEarned.Invoke(rewarded);
    rewarded.onClosed.Invoke(rewarded);
    rewarded.onClosed.Invoke(rewarded);  // a second close, with no ad shown
    EXPECT_EQ(closed, (std::vector<bool>{true, false}));
}

TEST_F(AdsManagerFullScreenTest, ARewardedOpenFailureLoadsAgainThirtySecondsLater) {
    StartAndSetUp(Mode::OPEN_FAILS);
    const int loads = CountCalls("rewarded-load\t");
    ads->ShowRewardedAds(RewardedAdsType::COIN);
    RunFor(1);
    const double failedAt = TimeOf("event\trewarded open-failed");
    ASSERT_GT(failedAt, 0);
    // With the second before it this makes about 29 s since the show, just short of the reload;
    // the 2 s after it step over the thirty.
    RunFor(28);
    EXPECT_EQ(CountCalls("rewarded-load\t"), loads);
    RunFor(2);
    EXPECT_EQ(CountCalls("rewarded-load\t"), loads + 1);
    // Stays at -1 when no later load is found, which then fails the comparison below.
    double reloadAt = -1;
    for (const auto& [time, call] : TimedCalls())
        if (call == "rewarded-load\t" && time > failedAt)
            reloadAt = time;
    EXPECT_NEAR(reloadAt, failedAt + 30, 0.02);
}

TEST_F(AdsManagerFullScreenTest, ARewardedShowRestartsThePacingEvenWithNothingLoaded) {
    StartAndSetUp(Mode::NO_FILL);
    // Past the first 180 s, so the permission is there and its loss below can only come from the
    // show.
    RunUntil(200);
    ASSERT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
    ads->ShowRewardedAds(RewardedAdsType::COIN);
    EXPECT_EQ(Calls().back(), "rewarded-show\t") << "no is-loaded test first";
    EXPECT_EQ(ads->lastTimeShowFullScreenAds, static_cast<float>(world.GameTime()));
    EXPECT_FALSE(ads->IsThisTimeCanShowFullScreenAds());
}

TEST_F(AdsManagerFullScreenTest, ARewardedLoadFailureIsPublishedAndTheSdkRetries) {
    StartAndSetUp(Mode::NO_FILL, true);
    int failures = 0;
    // Added after the set-up, so the failure of the first load may already be over; the ten
    // seconds are there for a retry to fail as well.
    ads->RewardAds_LoadFailedEvent.Add(this, [&] { ++failures; });
    RunFor(10);
    EXPECT_GE(failures, 1);
    EXPECT_TRUE(log.Contains(tag +
                             "OnRewardAd_LOAD FAILED_Event event received with error: AdError(code: 204, "
                             "message: No fill)"));
    EXPECT_EQ(CountCalls("rewarded-load\t"), 1) << "the retries are the SDK's own";
}

// ---- rewarded interstitials and app-open ads -------------------------------------------------------------

TEST_F(AdsManagerFullScreenTest, RewardedInterstitialsAndAppOpenAdsShowOnlyWhatALoadPrepared) {
    StartAndSetUp();
    // Nothing has been loaded in either format, and the manager holds the request back: no show
    // call reaches the SDK.
    ads->ShowRewardedInterstitialAds("");
    ads->ShowAppOpenAds("");
    EXPECT_EQ(CountCalls("rewarded-interstitial-show\t"), 0);
    EXPECT_EQ(CountCalls("app-open-show\t"), 0);
    // The ordinary set-up does not load this format, so the test has to ask for it.
    ads->LoadRewardedInterstitialAds();
    RunFor(2);
    ASSERT_TRUE(ads->IsRewardedInterstitialAds());
    const float pacing = ads->lastTimeShowFullScreenAds;
    ads->ShowRewardedInterstitialAds("");
    EXPECT_EQ(Calls().back(), "rewarded-interstitial-show\t");
    // This format leaves the interval alone, unlike interstitials and rewarded ads, whose show
    // restarts it.
    EXPECT_EQ(ads->lastTimeShowFullScreenAds, pacing);
}

TEST_F(AdsManagerFullScreenTest, TheUnusedSetUpsSubscribeAndLogWithDebug) {
    StartAndSetUp(Mode::OK, true);
    ads->InitializeAppOpenAds();
    ads->InitializeRewardedInterstitialAds();
    EXPECT_TRUE(log.Contains("AdsManager => InitializeAppOpenAds()"));
    EXPECT_TRUE(log.Contains("AdsManager => InitializeRewardedInterstitialAds()"));
    EXPECT_EQ(Calls().back(), "app-open-load\t") << "the app-open set-up asks for a load";
    RunFor(2);
    EXPECT_TRUE(log.Contains(tag + "OnAppOpenAdLoadedEvent event received"));
    EXPECT_EQ(CountCalls("app-open-show\t"), 0) << "showAdOpenAds is never set";
    ads->LoadRewardedInterstitialAds();
    RunFor(2);
    ads->ShowRewardedInterstitialAds("bonus");
    RunFor(1);
    PressClose();
    RunFor(1);
    EXPECT_TRUE(log.Contains(tag + "OnRewardedInterstitialAdClosedEvent event received"));
    // One load was asked for above and one follows the close, so the format's set-up asks for none
    // itself, unlike the app-open one.
    EXPECT_EQ(CountCalls("rewarded-interstitial-load\t"), 2) << "a closed one is loaded again";
}

}  // namespace
}  // namespace adstest
