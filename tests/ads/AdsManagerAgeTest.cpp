// The ads manager and the player's age: the privacy flags by age, handed over before the SDK starts; the
// strictest flags and no ad at all while the age is not known; the set-up once it is; and what a
// corrected age loads again.
#include <cctype>

#include "AdsFixture.h"

namespace adstest {
namespace {

// Turns the trace's "true" or "false" into the "True" or "False" of the console line, so one table
// entry serves both checks. The string is taken by value, so the caller's text stays as it was.
std::string Upper(std::string b) {
    b[0] = static_cast<char>(std::toupper(b[0]));
    return b;
}

// What the trace must open with when no age is known. It is compared as a whole with the first
// four calls, so the order counts as well: a flag handed over after "initialise" would fail the
// test.
const std::vector<std::string> STRICTEST = {"age-restricted\ttrue", "consent\tfalse", "do-not-sell\ttrue",
                                            "initialise\t"};

// ---- a known age ----------------------------------------------------------------------------------------

struct KnownAgeCase {
    // Becomes the last part of the test's name. Gtest wants it unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    int age;
    // The three flags as the trace spells them. They have two limits: under 13 the player is a
    // child, and from 16 consent is true and do-not-sell false. Between them, at 13 to 15, the
    // player is no child but still gives no consent.
    const char* child;
    const char* consent;
    const char* doNotSell;
};

class AdsManagerKnownAgeTest : public AdsFixture, public ::testing::WithParamInterface<KnownAgeCase> {};

// Checks the flags after a single tick, before any ad can have been set up, and only then lets
// time pass to see the ads come. A child gets ads too; the age changes the flags, not whether the
// set-up happens.
TEST_P(AdsManagerKnownAgeTest, TheFlagsFollowTheAgeAreSetBeforeTheSdkStartsAndTheAdsAreSetUp) {
    const KnownAgeCase& c = GetParam();
    Build(Mode::OK, c.age);
    world.Tick();
    const std::vector<std::string> calls = Calls();
    // Has to be an ASSERT: with fewer than four calls, begin() + 4 below would run past the end.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{std::string("age-restricted\t") + c.child,
                                        std::string("consent\t") + c.consent,
                                        std::string("do-not-sell\t") + c.doNotSell, "initialise\t"}));
    // The spacing is part of the expected text: two blanks before "doNotSell" and none after it.
    // For age 12 the line ends in "isCoppaChild True userConsent False  doNotSellTrue".
    EXPECT_EQ(Console().at(2), tag + "=> InitializeSdk() isCoppaChild " + Upper(c.child) + " userConsent " +
                                   Upper(c.consent) + "  doNotSell" + Upper(c.doNotSell));
    // Long enough for the SDK's answer, within 2 s, and the ten seconds the set-up waits after it.
    RunFor(15);
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    EXPECT_EQ(CountCalls("interstitial-load\t"), 1);
}

// The ages stand on both sides of each limit, 12 and 13 for the child flag, 15 and 16 for the
// other two, and at the ends of the accepted range, 4 and 100.
INSTANTIATE_TEST_SUITE_P(Ages, AdsManagerKnownAgeTest,
                         ::testing::Values(KnownAgeCase{"Four", 4, "true", "false", "true"},
                                           KnownAgeCase{"Twelve", 12, "true", "false", "true"},
                                           KnownAgeCase{"Thirteen", 13, "false", "false", "true"},
                                           KnownAgeCase{"Fifteen", 15, "false", "false", "true"},
                                           KnownAgeCase{"Sixteen", 16, "false", "true", "false"},
                                           KnownAgeCase{"AHundred", 100, "false", "true", "false"}),
                         [](const ::testing::TestParamInfo<KnownAgeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- an age that is not known ---------------------------------------------------------------------------

struct UnknownAgeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and work only on
    // the store they are given.
    void (*store)(platform::MemoryPreferenceStore&);
};

class AdsManagerUnknownAgeTest : public AdsFixture, public ::testing::WithParamInterface<UnknownAgeCase> {};

// None of these is an age the player gave: each is a child's, never the adult it used to be taken for.
TEST_P(AdsManagerUnknownAgeTest, CountsAsAChildAndNoAdIsSetUp) {
    // The case's values go in before Build, and Build is given no age, so what the manager finds
    // at its start is what the case stored.
    GetParam().store(prefs);
    Build(Mode::OK, std::nullopt);
    world.Tick();
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), STRICTEST);
    EXPECT_EQ(Console().at(2), tag + "=> InitializeSdk() isCoppaChild True userConsent False  doNotSellTrue");
    // Runs past both the ten-second set-up delay and the 180 s of pacing, so neither can be the
    // reason that no ad comes.
    RunFor(200);
    EXPECT_TRUE(ConsoleHas(tag + "=> no ads until the player's age is known"));
    // Asks for ads directly as well: the missing age has to stop a request, not only the set-up.
    ads->ShowInterstitialAds();
    ads->ShowBannerAds(0);
    RunFor(1);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(AdCalls().empty()) << AdCalls().front();
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, AdsManagerUnknownAgeTest,
    ::testing::Values(UnknownAgeCase{"FirstStart", [](platform::MemoryPreferenceStore&) {}},
                      UnknownAgeCase{"AnsweredButNoAgeStored",
                                     [](platform::MemoryPreferenceStore& p) { p.SetInt("GDPR", 1); }},
                      UnknownAgeCase{"AnAgeButTheGateReset",
                                     [](platform::MemoryPreferenceStore& p) {
                                         // An age in range is not enough by itself: with GDPR at 0
                                         // the stored 30 counts as not given.
                                         p.SetInt("GDPR", 0);
                                         p.SetInt("PLAYER_YEAR_OLD", 30);
                                     }},
                      UnknownAgeCase{"Zero",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         p.SetInt("PLAYER_YEAR_OLD", 0);
                                     }},
                      UnknownAgeCase{"Three",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         // Three and, further down, 101 lie one step outside the
                                         // accepted 4 to 100, so a limit that is off by one shows
                                         // here.
                                         p.SetInt("PLAYER_YEAR_OLD", 3);
                                     }},
                      UnknownAgeCase{"AHundredAndOne",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         p.SetInt("PLAYER_YEAR_OLD", 101);
                                     }},
                      UnknownAgeCase{"AFloat",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         // The value is whole and in range, but it is stored as a
                                         // float, and that alone makes the age unknown.
                                         p.SetFloat("PLAYER_YEAR_OLD", 30.0f);
                                     }},
                      UnknownAgeCase{"MinusFive",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         p.SetInt("PLAYER_YEAR_OLD", -5);
                                     }},
                      UnknownAgeCase{"TheLargestInt",
                                     [](platform::MemoryPreferenceStore& p) {
                                         p.SetInt("GDPR", 1);
                                         // The upper end of a 32-bit int, where any addition in a
                                         // range test would overflow.
                                         p.SetInt("PLAYER_YEAR_OLD", 2147483647);
                                     }}),
    [](const ::testing::TestParamInfo<UnknownAgeCase>& info) { return std::string(info.param.name); });

// ---- the first start: the age given at the gate -----------------------------------------------------------

// The game's own World has the player's settings, which tell the manager of every age stored; a World
// without them has the gate alone.
class AdsManagerFirstStartTest : public AdsFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The settings, when the parameter asks for them, and the gate are in the World before the
    // manager is built without an age, so each test begins as a first start.
    void SetUp() override {
        if (GetParam())
            AddSettings();
        AddGate();
        Build(Mode::OK, std::nullopt);
    }
};

// Follows one child from the open gate to the banner and on to an interstitial, reading the
// privacy label of each ad as it is shown.
TEST_P(AdsManagerFirstStartTest, NothingIsLoadedWhileTheGateIsOpenAndEverythingAfterItUnderAChildsFlags) {
    RunFor(30);
    const double ready = TimeOf("event\tinitialised true");
    // The SDK must have answered by now, otherwise the empty list of ad calls below would say
    // nothing about the age.
    ASSERT_GT(ready, 0) << "the SDK was ready long before the age";
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), STRICTEST);
    EXPECT_TRUE(AdCalls().empty()) << AdCalls().front();
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);

    // Lies between 9 and 10, which are both a child's ages, so the expected flags do not depend on
    // how the slider's value is rounded.
    Accept(9.5f);
    const double accepted = world.GameTime();
    RunFor(15);
    // Looks again once ads have been loaded, this time with the accept as the limit, so a load at
    // the very edge of the gate's time is caught too.
    EXPECT_TRUE(AdCalls(accepted).empty()) << AdCalls(accepted).front();
    // The ten seconds count from the accept here, because it came after the SDK's answer: accepted
    // at about 30 s, the banner is due at about 40 s.
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), accepted + 10, 0.02) << "delayForInitAds after the accept";
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");

    // A mix of three minutes and more later, the interstitial is a child's too.
    RunUntil(accepted + 189);
    // Pacing is a question for the caller. ShowInterstitialAds does not ask it itself, as the
    // correction tests below show by getting an interstitial after about 18 s.
    ASSERT_TRUE(ads->IsThisTimeCanShowFullScreenAds());
    ads->ShowInterstitialAds();
    RunFor(1);
    EXPECT_EQ(CountCalls("interstitial-show\t"), 1);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdFullScreen"))) << PrivacyLabel("AdFullScreen");
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
}

TEST_P(AdsManagerFirstStartTest, AnAgeGivenBeforeTheSdkIsReadyTakesTheUsualRoad) {
    // Short enough to come before the SDK's answer, which the check on `ready` below makes sure
    // of.
    RunFor(0.3);
    Accept(30.0f);
    RunFor(15);
    const double ready = TimeOf("event\tinitialised true");
    ASSERT_GT(ready, 0.3);
    // Now the SDK's answer is the later of the two moments, so the ten seconds count from it and
    // not from the accept. With the test above, this fixes that the wait starts once both are
    // there.
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), ready + 10, 0.02);
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
}

INSTANTIATE_TEST_SUITE_P(Roads, AdsManagerFirstStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithTheSettings" : "WithTheGateAlone");
                         });

// ---- the age corrected later
// -------------------------------------------------------------------------------

struct CorrectionCase {
    int from;
    int to;
    // True when the two ages differ in a flag, that is when 13 or 16 lies between them: 9 to 13
    // ends the child flag, while 13 to 15 changes nothing.
    bool reloads;
};

class AdsManagerCorrectedAgeTest : public AdsFixture, public ::testing::WithParamInterface<CorrectionCase> {
protected:
    /// A returning player of that age, ads set up and loaded.
    void StartAt(int age) {
        AddSettings();
        Build(Mode::OK, age);
        RunFor(15);
        // A failed ASSERT leaves only this helper and not the test that called it, which is also
        // why the helper must return void.
        ASSERT_TRUE(sdk->Interstitial().IsLoaded());
        ASSERT_TRUE(sdk->Rewarded().IsLoaded());
        ASSERT_NE(world.FindActiveByName("AdBanner"), nullptr);
    }
    /// The trace's calls from game time `from` on.
    std::vector<std::string> CallsFrom(double from) const {
        // The small slack in the comparison keeps calls made at `from` itself, even if the two
        // times differ in the last digits of a double.
        std::vector<std::string> found;
        for (const auto& [time, call] : TimedCalls())
            if (time >= from - 1e-9)
                found.push_back(call);
        return found;
    }
};

TEST_P(AdsManagerCorrectedAgeTest, OnlyNewFlagsLoadTheAdsAgain) {
    const CorrectionCase& c = GetParam();
    StartAt(c.from);
    const double at = world.GameTime();
    // Has to be read before the new age goes in, since the banner with this label may be replaced.
    const bool wasPersonalised = SaysPersonalised(PrivacyLabel("AdBanner"));
    quibblo::PlayerSettings::AcceptAge(world, c.to);
    RunFor(3);
    // Added to the counts the start left behind: 9 to 13 gives two banner-create calls and one
    // destroy, 9 to 11 stays at one create and no destroy.
    const int reloads = c.reloads ? 1 : 0;
    EXPECT_EQ(CountCalls("banner-destroy\t"), reloads);
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1 + reloads);
    EXPECT_EQ(CountCalls("interstitial-drop\t"), reloads);
    EXPECT_EQ(CountCalls("rewarded-drop\t"), reloads);
    EXPECT_EQ(CountCalls("interstitial-load\t"), 1 + reloads);
    // Holds on both roads: either the old ad was kept, or 3 s were enough for its successor to
    // come in.
    EXPECT_TRUE(sdk->Interstitial().IsLoaded());
    EXPECT_TRUE(sdk->Rewarded().IsLoaded());
    // Only consent decides this, so a reload does not always change the label: 9 to 13 loads
    // everything again and the banner is still not personalised.
    EXPECT_EQ(SaysPersonalised(PrivacyLabel("AdBanner")), c.to >= 16) << PrivacyLabel("AdBanner");
    EXPECT_EQ(wasPersonalised, c.from >= 16);
    // The flags are handed to the SDK even when none of them changed, so 9 to 11 also begins with
    // an age-restricted call.
    EXPECT_EQ(CallsFrom(at).at(0), std::string("age-restricted\t") + (c.to < 13 ? "true" : "false"));
}

// Covers steps within one group (9 to 11, 13 to 15, 30 to 45), over a single limit (9 to 13, 15 to
// 16), and over both at once in either direction (9 to 30, 30 to 12).
INSTANTIATE_TEST_SUITE_P(Ages, AdsManagerCorrectedAgeTest,
                         ::testing::Values(CorrectionCase{9, 11, false}, CorrectionCase{9, 13, true},
                                           CorrectionCase{13, 15, false}, CorrectionCase{15, 16, true},
                                           CorrectionCase{30, 45, false}, CorrectionCase{30, 12, true},
                                           CorrectionCase{9, 30, true}),
                         [](const ::testing::TestParamInfo<CorrectionCase>& info) {
                             return std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

// Lends StartAt and CallsFrom to tests with fixed ages. TEST_F sets no parameter, so GetParam must
// not be called in them.
class AdsManagerCorrectionTest : public AdsManagerCorrectedAgeTest {};

TEST_F(AdsManagerCorrectionTest, NineCorrectedToThirtyGoesFromTheOldAdsToNewOnesInThisOrder) {
    StartAt(9);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdBanner")));
    const double at = world.GameTime();
    quibblo::PlayerSettings::AcceptAge(world, 30);
    // Compared before the World ticks again, so all of this happens inside AcceptAge. The new
    // flags come first, because each load after them is made under the flags then in force, and
    // each old ad goes before its successor is asked for.
    EXPECT_EQ(CallsFrom(at),
              (std::vector<std::string>{"age-restricted\tfalse", "consent\ttrue", "do-not-sell\tfalse",
                                        "banner-destroy\t", "banner-create\t0 10", "banner-load\t",
                                        "interstitial-drop\t", "interstitial-load\t", "rewarded-drop\t",
                                        "rewarded-load\t"}));
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr) << "the old banner went at once";
    RunFor(3);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
    // The label can only be read on a shown ad, so the interstitial is opened to prove that the
    // one loaded for a child is gone.
    ads->ShowInterstitialAds();
    RunFor(1);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdFullScreen"))) << PrivacyLabel("AdFullScreen");
    EXPECT_TRUE(ConsoleHas(tag + "=> the ads loaded under the old flags are loaded again"));
}

TEST_F(AdsManagerCorrectionTest, AnInterstitialOnTheScreenStaysAsItIsAndTheNextOneHasTheNewFlags) {
    StartAt(30);
    ads->ShowInterstitialAds();
    RunFor(1);
    // Without an ad on the screen at this point the rest of the test would prove nothing.
    ASSERT_TRUE(sdk->IsCoveringGame());
    quibblo::PlayerSettings::AcceptAge(world, 9);
    RunFor(1);
    EXPECT_TRUE(sdk->IsCoveringGame());
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdFullScreen"))) << "what is on the screen is not swapped";
    // The back action closes the ad, and the close asks for the next load, which then falls under
    // the child's flags.
    ASSERT_TRUE(sdk->HandleBackAction());
    RunFor(3);
    ASSERT_TRUE(sdk->Interstitial().IsLoaded());
    ads->ShowInterstitialAds();
    RunFor(1);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdFullScreen"))) << PrivacyLabel("AdFullScreen");
}

TEST_F(AdsManagerCorrectionTest, AHiddenBannerGoesAndIsNotMadeAgain) {
    StartAt(9);
    ads->HideAllBannerAds();
    quibblo::PlayerSettings::AcceptAge(world, 30);
    RunFor(3);
    EXPECT_EQ(CountCalls("banner-destroy\t"), 1);
    // The one create is the one from the start: a banner the game has hidden must not come back
    // because of a new age.
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
    EXPECT_FALSE(ads->bannerAdView);
}

// The game makes no native views; when something has, a loaded one goes with the old flags too.
TEST_F(AdsManagerCorrectionTest, NativeViewsAreMadeAnewAndTheNextShowLoadsThemUnderTheNewFlags) {
    StartAt(30);
    // Called here by hand, since the ordinary set-up leaves native views out.
    ads->InitializeNativeAds();
    ads->ShowNativeAd("test_native_placement_left");
    RunFor(3);
    ASSERT_TRUE(SaysPersonalised(PrivacyLabel("AdNative"))) << PrivacyLabel("AdNative");
    quibblo::PlayerSettings::AcceptAge(world, 9);
    // Two views are destroyed although only one was shown, and within AcceptAge itself, as no tick
    // has passed.
    EXPECT_EQ(CountCalls("native-destroy\t"), 2);
    EXPECT_EQ(world.FindActiveByName("AdNative"), nullptr);
    ads->ShowNativeAd("test_native_placement_left");
    RunFor(3);
    EXPECT_TRUE(SaysNotPersonalised(PrivacyLabel("AdNative"))) << PrivacyLabel("AdNative");
}

TEST_F(AdsManagerCorrectionTest, ACorrectionWhileTheSetUpWaitsLoadsOnlyOnceUnderTheNewFlags) {
    AddSettings();
    Build(Mode::OK, 9);
    // Falls between the SDK's answer, within 2 s, and the end of the ten-second wait after it, so
    // no ad has been loaded yet.
    RunFor(5);
    quibblo::PlayerSettings::AcceptAge(world, 30);
    RunFor(10);
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    // Nothing was loaded under the child's flags, so there is nothing to drop; the waiting set-up
    // simply goes ahead with the new ones.
    EXPECT_EQ(CountCalls("interstitial-drop\t"), 0);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
}

}  // namespace
}  // namespace adstest
