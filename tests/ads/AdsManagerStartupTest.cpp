// The ads manager's start: its console and log lines; the set-up of the formats delayForInitAds seconds
// after the SDK is ready, for a returning player whose age is known (the privacy flags by age, and a
// first start whose age is not known yet, are in AdsManagerAgeTest.cpp).
#include "AdsFixture.h"

namespace adstest {
namespace {

// Runs an ads manager through simulated time and compares what it leaves behind: console lines,
// log entries by level, and the recorded SDK calls with their times. Most tests call Build with a
// mode and an age, advance with RunFor, then read those records. The recorded calls are strings
// with a tab between the call and its arguments, so order, count and arguments are checked as
// text. The last test does without Build, to get a manager that has no SDK.
class AdsManagerStartupTest : public AdsFixture {};

TEST_F(AdsManagerStartupTest, ASuccessfulStartWritesThreeConsoleLinesAndNothingToTheLogWithoutDebug) {
    Build();
    RunFor(5);
    // The whole list is compared, so an extra, missing or reordered line fails as well as a
    // changed one.
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"", tag + "=>  Start()",
                                        tag + "=> InitializeSdk() isCoppaChild False userConsent True  "
                                              "doNotSellFalse",
                                        tag + "=> The initialization has succeeded!!! VERY GOOD"}));
    // The streamed front() is evaluated only when the expectation fails, so it is not reached on
    // an empty log.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

TEST_F(AdsManagerStartupTest, WithDebugTheReadyReportIsLoggedToo) {
    Build(Mode::OK, ADULT, true);
    RunFor(5);
    EXPECT_TRUE(log.Contains(
        tag + "OnSdkInitializedEvent, success:True, error: AdError(code: 0, message: No error)"));
    EXPECT_TRUE(log.Contains(tag + "OnSdkInitializedEvent, age:0"));
    EXPECT_TRUE(log.Contains(tag + "The initialization has succeeded"));
}

TEST_F(AdsManagerStartupTest, TheFormatsAreSetUpDelayForInitAdsAfterTheReadyReportInOrder) {
    Build();
    RunFor(20);
    const double ready = TimeOf("event\tinitialised true");
    ASSERT_GT(ready, 0.5) << "the stand-in answers after a moment, not at the start";
    // With a ready report at 1.0, for example, the banner must be created between 10.98 and 11.02.
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), ready + 10, 0.02);
    // One local copy, so that the begin and end iterators below belong to the same vector.
    const std::vector<std::string> calls = Calls();
    auto at = std::find(calls.begin(), calls.end(), "banner-create\t0 10");
    ASSERT_NE(at, calls.end());
    // Six consecutive entries are taken, so any other call slipping in between two formats breaks
    // the comparison.
    const std::vector<std::string> sequence(at, at + 6);
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"banner-create\t0 10", "banner-load\t", "interstitial-retry\ttrue",
                                        "interstitial-load\t", "rewarded-retry\ttrue", "rewarded-load\t"}));
    EXPECT_TRUE(ConsoleHas(tag + "=> InitializeInterstitialAds()"));
    EXPECT_TRUE(ConsoleHas("AdsManager => LoadInterstitialAd()"));
    EXPECT_EQ(CountCalls("native-create\t9 0 0 360 300"), 0) << "native views are not part of the set-up";
}

TEST_F(AdsManagerStartupTest, AFailedStartIsReportedAndNoFormatIsEverSetUp) {
    Build(Mode::INIT_FAILS, ADULT, true);
    // Far longer than the 10 second delay, so a set-up that was merely waiting would show up by
    // now.
    RunFor(60);
    EXPECT_TRUE(
        ConsoleHas(tag +
                   "=> The initialization has failed => Error: AdError(code: -1009, message: The ad network "
                   "could not be reached)"));
    // The error is logged exactly once and without debug's help for the level: the log text lacks
    // the "=> " that the console line has after the tag.
    EXPECT_EQ(log.Texts(platform::LogLevel::ERROR),
              (std::vector<std::string>{tag + "The initialization has failed => Error: AdError(code: -1009, "
                                              "message: The ad network could not be reached)"}));
    // "banner" rules out every banner call, and "-load" catches the loads of the other formats.
    for (const std::string& call : Calls())
        EXPECT_TRUE(call.find("banner") == std::string::npos && call.find("-load") == std::string::npos)
            << call;
}

TEST_F(AdsManagerStartupTest, ASilentSdkLeavesTheGameRunningWithoutAds) {
    Build(Mode::SILENT);
    RunFor(120);
    // A successful start leaves four entries; without an answer the success line is missing, which
    // makes three.
    EXPECT_EQ(Console().size(), 3u);
    // The start request is still the last call after 120 seconds, so no set-up followed it.
    EXPECT_EQ(Calls().back(), "initialise\t");
    EXPECT_FALSE(ads->IsRewardedAdsLoaded());
    ads->ShowInterstitialAds();  // still callable: it finds nothing loaded
    EXPECT_TRUE(ConsoleHas(tag + "InterstitialAd is NOT loaded yet..."));
}

TEST_F(AdsManagerStartupTest, AReadyReportThatComesTwiceSetsUpTwiceAndBreaksNothing) {
    Build();
    RunFor(2);
    // The event is raised by hand at about 2 seconds, so its set-up is due at about 12; the run
    // goes on to about 17 to let it finish.
    sdk->onInitialized.Invoke(true, platform::AdError{0, "again"});
    RunFor(15);
    // The second set-up replaces the top banner: one banner stays.
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 2);
    EXPECT_EQ(CountCalls("banner-destroy\t"), 1);
}

// A first start: the age is not known at the start, and the player gives it a moment later, here in a
// World without the player's settings, where the manager hears of it from the gate.
TEST_F(AdsManagerStartupTest, AnAgeAcceptedDuringTheRunReachesTheSdkAtOnceAndTheSetUpFollows) {
    AddGate();
    Build(Mode::OK, std::nullopt);
    RunFor(3);
    // Three seconds are enough for the flags, the start and its answer when the age is known, as
    // the next test shows; here the wait must produce no ad calls.
    EXPECT_TRUE(AdCalls().empty()) << AdCalls().front();
    Accept(12.7f);
    const double accepted = world.GameTime();
    // Nothing ticks between Accept and this read, so the three flags must be sent within Accept
    // itself.
    const std::vector<std::string> calls = Calls();
    const std::vector<std::string> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"age-restricted\ttrue", "consent\tfalse", "do-not-sell\ttrue"}));
    EXPECT_EQ(Console().back(),
              tag + "=> the player's age is known now: isCoppaChild True userConsent False  doNotSellTrue");
    // The accept comes at about 3 seconds, so the formats are due at about 13 and the run ends at
    // about 15. The delay counts from the accept, not from the start.
    RunFor(12);
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), accepted + 10, 0.02) << "delayForInitAds after the accept";
    EXPECT_NEAR(TimeOf("rewarded-load\t"), accepted + 10, 0.02);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
    EXPECT_FALSE(sdk->IsPersonalised());
}

TEST_F(AdsManagerStartupTest, AnAgeAcceptedOnAnEarlierRunIsOnlyReadAtTheStart) {
    AddGate();
    Build(Mode::OK, 15);
    RunFor(3);
    // At 15 the player is not age-restricted, while 12.7 above is. A count of one also shows that
    // the gate did not cause a second sending.
    EXPECT_EQ(CountCalls("age-restricted\tfalse"), 1);
    // 3 flags + 1 start + 1 answer = 5; sending the flags again would make it 8.
    EXPECT_EQ(Calls().size(), 5u) << "the three flags, the start and its answer";
}

TEST_F(AdsManagerStartupTest, WithoutAnSdkTheManagerWarnsOnceAndEveryOperationIsHarmless) {
    // Build is bypassed: the console is put into the world by hand and the manager is added alone,
    // so it finds no SDK.
    console = platform::Template::Parse(CONSOLE_JSON, "console.json");
    console->Instantiate(world, nullptr, nullptr);
    auto* lone = world.CreateGameObject("AdsManager")->AddComponent<AdsManagerUnderTest>();
    RunFor(1);
    // Counted before the operations below, so this is the number of warnings from the start alone.
    EXPECT_EQ(log.Texts(platform::LogLevel::WARNING).size(), 1u);
    // These calls have no expectations of their own: each one passes by returning without a crash
    // or an exception. Only the two queries at the end have results to check.
    lone->ShowInterstitialAds("x");
    lone->LoadInterstitialAd();
    lone->ShowRewardedAds(quibblo::AdsManager::RewardedAdsType::RETRIVE);
    lone->ShowBannerAds(0);
    lone->HideAllBannerAds();
    lone->ShowNativeAd("test_native_placement_left");
    lone->InitializeNativeAds();
    lone->ShowAppOpenAds("");
    EXPECT_FALSE(lone->IsRewardedAdsLoaded());
    EXPECT_FALSE(lone->IsRewardedInterstitialAds());
}

}  // namespace
}  // namespace adstest
