// The ads manager's start: the privacy flags from the stored age, handed over before the SDK starts;
// its console and log lines; the set-up of the formats delayForInitAds seconds after the SDK is ready.
#include <cctype>

#include "AdsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "ui/WelcomePanel.h"

namespace adstest {
namespace {

// One stored age and the flags it must lead to. The flags are text as the trace writes them, in
// lower case, so they can be compared directly; an empty storedAge leaves the key out of the
// preferences, which is not the same as an age of 0. The test builds the manager with that age,
// runs the first tick and compares the order of the SDK calls and the console line.
struct AgeCase {
    const char* name;
    std::optional<int> storedAge;
    const char* child;
    const char* consent;
    const char* doNotSell;
};

// The fixture brings the world and the manager, the interface brings GetParam; each row below runs
// in a fresh world.
class AdsManagerAgeTest : public AdsFixture, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AdsManagerAgeTest, TheFlagsFollowTheStoredAgeAndAreSetBeforeTheSdkStarts) {
    const AgeCase& c = GetParam();
    Build(Mode::OK, c.storedAge);
    // One tick is enough: the flags and the call that starts the SDK are all made in the manager's
    // start.
    world.Tick();
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], std::string("age-restricted\t") + c.child);
    EXPECT_EQ(calls[1], std::string("consent\t") + c.consent);
    EXPECT_EQ(calls[2], std::string("do-not-sell\t") + c.doNotSell);
    // The flags have to come first, or the SDK would start without knowing that the player is a
    // child.
    EXPECT_EQ(calls[3], "initialise\t");
    // The console writes True and False where the trace has true and false, so only the first
    // letter changes.
    auto upper = [](std::string b) {
        b[0] = static_cast<char>(std::toupper(b[0]));
        return b;
    };
    // Entry 0 is the empty line and entry 1 the Start() line. The two spaces before doNotSell and
    // the missing one after it are part of the expected text.
    EXPECT_EQ(Console().at(2), tag + "=> InitializeSdk() isCoppaChild " + upper(c.child) + " userConsent " +
                                   upper(c.consent) + "  doNotSell" + upper(c.doNotSell));
}

// Two limits are tried from both sides: a player is a child up to 12, and consent is given from 16
// on. Between them, at 13 and 15, the player is neither a child nor consenting. doNotSell is the
// opposite of consent in each row. The largest int and a negative age show that extreme values are
// simply compared. The row names become part of the test names, where googletest wants letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Ages, AdsManagerAgeTest,
    ::testing::Values(AgeCase{"Twelve", 12, "true", "false", "true"},
                      AgeCase{"Thirteen", 13, "false", "false", "true"},
                      AgeCase{"Fifteen", 15, "false", "false", "true"},
                      AgeCase{"Sixteen", 16, "false", "true", "false"},
                      AgeCase{"NoneStoredCountsAsEighteen", std::nullopt, "false", "true", "false"},
                      AgeCase{"ZeroIsAChild", 0, "true", "false", "true"},
                      AgeCase{"NegativeIsAChild", -40, "true", "false", "true"},
                      AgeCase{"AbsurdlyOldIsAnAdult", 2147483647, "false", "true", "false"}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

class AdsManagerStartupTest : public AdsFixture {};

TEST_F(AdsManagerStartupTest, ASuccessfulStartWritesThreeConsoleLinesAndNothingToTheLogWithoutDebug) {
    Build();
    // Long enough for the SDK's answer, but short of the set-up 10 s later, whose lines would
    // lengthen the console.
    RunFor(5);
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"", tag + "=>  Start()",
                                        tag + "=> InitializeSdk() isCoppaChild False userConsent True  "
                                              "doNotSellFalse",
                                        tag + "=> The initialization has succeeded!!! VERY GOOD"}));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

TEST_F(AdsManagerStartupTest, WithDebugTheReadyReportIsLoggedToo) {
    Build(Mode::OK, std::nullopt, true);
    RunFor(5);
    // A successful start carries an AdError too, with code 0.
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
    // The delay runs from the ready report, not from the manager's start; 0.02 s allows for little
    // more than one tick.
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), ready + 10, 0.02);
    const std::vector<std::string> calls = Calls();
    auto at = std::find(calls.begin(), calls.end(), "banner-create\t0 10");
    ASSERT_NE(at, calls.end());
    // Compares the six calls from the banner on as one block, so nothing may come between them.
    // Each full-screen format has its retry switched on before its first load.
    const std::vector<std::string> sequence(at, at + 6);
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"banner-create\t0 10", "banner-load\t", "interstitial-retry\ttrue",
                                        "interstitial-load\t", "rewarded-retry\ttrue", "rewarded-load\t"}));
    EXPECT_TRUE(ConsoleHas(tag + "=> InitializeInterstitialAds()"));
    EXPECT_TRUE(ConsoleHas("AdsManager => LoadInterstitialAd()"));
    EXPECT_EQ(CountCalls("native-create\t9 0 0 360 300"), 0) << "native views are not part of the set-up";
}

TEST_F(AdsManagerStartupTest, AFailedStartIsReportedAndNoFormatIsEverSetUp) {
    Build(Mode::INIT_FAILS, std::nullopt, true);
    // Far beyond the 10 s delay, so a set-up that was wrongly started would have shown up by now.
    RunFor(60);
    EXPECT_TRUE(
        ConsoleHas(tag +
                   "=> The initialization has failed => Error: AdError(code: -1009, message: The ad network "
                   "could not be reached)"));
    // The whole list of errors is compared, so the failure must be logged exactly once.
    EXPECT_EQ(log.Texts(platform::LogLevel::ERROR),
              (std::vector<std::string>{tag + "The initialization has failed => Error: AdError(code: -1009, "
                                              "message: The ad network could not be reached)"}));
    // Looks for parts of names: "banner" covers every banner call, "-load" the load requests of
    // the other formats.
    for (const std::string& call : Calls())
        EXPECT_TRUE(call.find("banner") == std::string::npos && call.find("-load") == std::string::npos)
            << call;
}

TEST_F(AdsManagerStartupTest, ASilentSdkLeavesTheGameRunningWithoutAds) {
    Build(Mode::SILENT);
    RunFor(120);
    // The empty line, Start() and InitializeSdk(): with no answer from the SDK, nothing is written
    // after them.
    EXPECT_EQ(Console().size(), 3u);
    EXPECT_EQ(Calls().back(), "initialise\t");
    EXPECT_FALSE(ads->IsRewardedAdsLoaded());
    ads->ShowInterstitialAds();  // still callable: it finds nothing loaded
    EXPECT_TRUE(ConsoleHas(tag + "InterstitialAd is NOT loaded yet..."));
}

TEST_F(AdsManagerStartupTest, AReadyReportThatComesTwiceSetsUpTwiceAndBreaksNothing) {
    Build();
    RunFor(2);
    // The SDK's own report has come by now. This second one starts another 10 s delay, and the 15
    // s that follow cover both set-ups.
    sdk->onInitialized.Invoke(true, platform::AdError{0, "again"});
    RunFor(15);
    // The second set-up replaces the top banner: one banner stays.
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 2);
    EXPECT_EQ(CountCalls("banner-destroy\t"), 1);
}

// A small age gate whose slider starts at 4, the lowest age. The panel finds its parts by the
// paths given here, so renaming a child means changing its path too.
const char* GATE_JSON = R"({ "name": "Gate", "children": [
  { "name": "WelcomePanel",
    "components": [ { "type": "WelcomePanel", "content": "WelcomePanel/Content", "yearOldText": "WelcomePanel/Content/Age",
                      "yearOldSlider": "WelcomePanel/Content/Slider", "acceptButton": "WelcomePanel/Content/Accept" } ],
    "children": [ { "name": "Content", "children": [
      { "name": "Age", "components": [ { "type": "Text", "text": "4" } ] },
      { "name": "Slider", "components": [ { "type": "Slider", "minValue": 4, "maxValue": 100, "value": 4 } ] },
      { "name": "Accept", "components": [ { "type": "Button" } ] } ] } ] } ] })";

// The age is read at the start; a first start has none yet, and the player gives it a moment later.
TEST_F(AdsManagerStartupTest, AnAgeAcceptedDuringTheRunReachesTheSdkAtOnce) {
    auto gate = platform::Template::Parse(GATE_JSON, "gate.json");
    platform::GameObject* root = gate->Instantiate(world, nullptr, nullptr);
    Build();
    // The SDK has started with the flags of a player without a stored age, and the formats are not
    // set up yet, so no banner or load call can mix with the flags checked below.
    RunFor(3);
    // 12.7 is below 13, so all three flags turn over: child from false to true, consent from true
    // to false, do-not-sell from false to true.
    root->Find("WelcomePanel/Content/Slider")->GetComponent<platform::Slider>()->SetValue(12.7f);
    root->Find("WelcomePanel/Content/Accept")->GetComponent<platform::Button>()->onClick.Invoke();
    // Read without another tick: the click itself has to carry the new flags to the SDK.
    const std::vector<std::string> calls = Calls();
    const std::vector<std::string> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"age-restricted\ttrue", "consent\tfalse", "do-not-sell\ttrue"}));
    EXPECT_EQ(Console().back(),
              tag + "=> the player's age is known now: isCoppaChild True userConsent False  doNotSellTrue");
    EXPECT_FALSE(sdk->IsPersonalised());
}

TEST_F(AdsManagerStartupTest, AnAgeAcceptedOnAnEarlierRunIsOnlyReadAtTheStart) {
    // Marks the age gate as answered on an earlier run, so the panel has nothing to ask and
    // reports no age.
    prefs.SetInt("GDPR", 1);
    auto gate = platform::Template::Parse(GATE_JSON, "gate.json");
    gate->Instantiate(world, nullptr, nullptr);
    Build(Mode::OK, 15);
    RunFor(3);
    EXPECT_EQ(CountCalls("age-restricted\tfalse"), 1);
    // A second hand-over of the age would add three more flag calls to these five.
    EXPECT_EQ(Calls().size(), 5u) << "the three flags, the start and its answer";
}

TEST_F(AdsManagerStartupTest, WithoutAnSdkTheManagerWarnsOnceAndEveryOperationIsHarmless) {
    // Build is not used, as it would create the SDK; the console is still there for the manager to
    // write to.
    console = platform::Template::Parse(CONSOLE_JSON, "console.json");
    console->Instantiate(world, nullptr, nullptr);
    auto* lone = world.CreateGameObject("AdsManager")->AddComponent<AdsManagerUnderTest>();
    RunFor(1);
    EXPECT_EQ(log.Texts(platform::LogLevel::WARNING).size(), 1u);
    // Most of these calls have no result to check: the test passes if they return without an SDK
    // behind them. The two questions at the end must answer false.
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
