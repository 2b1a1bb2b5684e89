// The desktop stand-in ad SDK: when and how it answers in each fault mode, what its test ads do to the
// game under them (sound, input), and its trace.
#include "platform/services/ads/DesktopAdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/services/ads/DesktopBannerView.h"
#include "platform/services/ads/DesktopNativeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/TempFolder.h"
#include "support/Traces.h"

namespace platform {
namespace {

using Mode = DesktopAdSdk::Mode;

// Plays the game's part against DesktopAdSdk in a world ticked by hand at 60 steps a second, so
// minutes of waiting pass as game time. The fixture turns the SDK's events into lines of a
// journal, and comparing the whole journal proves order and silence as well as arrival. The trace
// file is a second record, which also holds the calls made. A typical test makes the SDK,
// initialises it, lets time run until it answers, then loads, shows and closes an ad. What is on
// screen is found in the world by object name, and presses go through the event system.
World::Settings Step() {
    World::Settings s;
    s.fixedStep = 1.0 / 60.0;
    return s;
}

class DesktopAdSdkTest : public ::testing::Test {
protected:
    // May be called again within a test: the new SDK is built before the assignment destroys the
    // old one, so for a moment both exist on the same world and trace path. The journal is not
    // cleared here; that is left to the callers.
    void Make(Mode mode) {
        DesktopAdSdk::Settings s;
        s.mode = mode;
        s.tracePath = (folder.Path() / "ads.tsv").string();
        sdk = std::make_unique<DesktopAdSdk>(world, s);
        sdk->onInitialized.Add(this, [this](bool ok, const AdError& e) {
            journal.push_back(std::string("initialised ") + (ok ? "true " : "false ") + e.ToString());
        });
        Watch(sdk->Interstitial(), "interstitial");
        Watch(sdk->Rewarded(), "rewarded");
    }
    // The name is copied into each handler, because the handlers run long after this call has
    // returned.
    void Watch(FullScreenAd& ad, std::string name) {
        ad.onLoaded.Add(this, [this, name](FullScreenAd&) { journal.push_back(name + " loaded"); });
        ad.onLoadFailed.Add(this, [this, name](FullScreenAd&, const AdError& e) {
            journal.push_back(name + " load-failed " + e.message);
        });
        ad.onOpening.Add(this, [this, name](FullScreenAd&) { journal.push_back(name + " opening"); });
        ad.onOpened.Add(this, [this, name](FullScreenAd&) { journal.push_back(name + " opened"); });
        ad.onOpenFailed.Add(this, [this, name](FullScreenAd&, const AdError& e) {
            journal.push_back(name + " open-failed " + e.message);
        });
        ad.onClosed.Add(this, [this, name](FullScreenAd&) { journal.push_back(name + " closed"); });
        ad.onEarned.Add(this, [this, name](FullScreenAd&) { journal.push_back(name + " earned"); });
    }
    void RunFor(double seconds) {
        const double until = world.GameTime() + seconds;
        // The small allowance keeps rounding from costing an extra tick: thirty steps of 1/60 s
        // may add up to a hair under 0.5, and would otherwise be followed by a thirty-first.
        while (world.GameTime() + 1e-9 < until)
            world.Tick();
    }
    // Two seconds outlast the 1.1 s in which a normal start answers. SLOW takes longer and SILENT
    // gives no answer, so neither would be ready after this. The journal is emptied last, so tests
    // begin without the line of the start.
    void StartReady(Mode mode = Mode::OK) {
        Make(mode);
        sdk->InitializeSdk();
        RunFor(2);
        journal.clear();
    }
    /// Loads the interstitial and shows it until it is open.
    void ShowInterstitial() {
        // Needs an initialised SDK in a mode that fills. A load takes at most 1.6 s, so two
        // seconds leave an ad ready for Show, and the next second covers the opening.
        sdk->Interstitial().Load();
        RunFor(2);
        sdk->Interstitial().Show();
        RunFor(1);
    }
    /// Presses the close control as a player does, through the event system.
    void PressClose() {
        GameObject* close = world.FindActiveByName("AdCloseButton");
        // A failed assertion leaves only this helper, not the test that called it, which goes on
        // with its own checks.
        ASSERT_NE(close, nullptr);
        Vector2 corners[4];
        close->GetTransform().GetWorldCorners(corners);
        // Corners 0 and 2 are diagonally opposite, so half their sum is the middle of the control.
        // The event system takes pixels, hence the conversion from canvas units for a 1280x720
        // screen.
        const Vector2 pixel = CanvasScaler(Vector2{1280, 720}).CanvasToPixel((corners[0] + corners[2]) / 2);
        events.PointerDown(pixel);
        // The press gets a tick of its own before the release, as it would with a real finger.
        world.Tick();
        events.PointerUp(pixel);
        world.Tick();
    }
    /// The flags of an adult who consents (personalised ads), or of a child (the strictest).
    void SetFlags(bool adult) {
        sdk->SetIsAgeRestrictedUser(!adult);
        sdk->SetHasUserConsent(adult);
        sdk->SetDoNotSell(!adult);
    }
    /// The privacy line on the test ad of the first active object of that name, "" without one.
    std::string PrivacyLabel(const char* adName) const {
        const GameObject* ad = world.FindActiveByName(adName);
        if (!ad)
            return "";
        std::vector<Text*> texts;
        ad->GetComponentsInChildren(texts);
        // An ad without a text of that name also ends in "", so an empty label can mean no ad or
        // no privacy line.
        for (const Text* text : texts)
            if (text->GetGameObject().GetName() == "Privacy")
                return text->text;
        return "";
    }
    // Searching backwards from position 0 can match only at the very start, so "Personalised
    // (consent given)" passes and "Not personalised (no consent, do not sell)" does not.
    static bool SaysPersonalised(const std::string& label) { return label.rfind("Personalised", 0) == 0; }
    std::vector<std::string> TraceLines() { return folder.ReadLines("ads.tsv"); }
    /// The trace's names and arguments, without the times.
    std::vector<std::string> TraceCalls() {
        std::vector<std::string> calls;
        // A call without an argument keeps its tab, which is why tests look for
        // "interstitial-load\t" and not the bare name.
        for (const test::AdsTraceLine& line : test::ReadAdsTrace(folder / "ads.tsv"))
            calls.push_back(line.call);
        return calls;
    }

    // The order matters: members are destroyed from the last to the first, so the SDK goes before
    // the event system and the world it was built on, and the folder holding its trace goes after
    // them all.
    test::TempFolder folder{"ad-sdk"};
    World world{Step()};
    EventSystem events{world};
    std::unique_ptr<DesktopAdSdk> sdk;
    std::vector<std::string> journal;
};

// ---- start-up ------------------------------------------------------------------------------------

TEST_F(DesktopAdSdkTest, InitialisationAnswersAfterAMomentAndNeverInsideTheCall) {
    Make(Mode::OK);
    sdk->InitializeSdk();
    EXPECT_TRUE(journal.empty());
    // One tick is only 1/60 s, which separates an answer after a moment from one that merely waits
    // for the next frame.
    world.Tick();
    EXPECT_TRUE(journal.empty()) << "answered at once";
    RunFor(1.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"initialised true AdError(code: 0, message: No error)"}));
    EXPECT_TRUE(sdk->IsInitialized());
    sdk->InitializeSdk();  // a second start is not answered again
    RunFor(2);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(DesktopAdSdkTest, EachModeAnswersTheStartAsItSays) {
    struct Case {
        Mode mode;
        double within;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Mode::OK, 1.1, {"initialised true AdError(code: 0, message: No error)"}},
        {Mode::NO_FILL, 1.1, {"initialised true AdError(code: 0, message: No error)"}},
        {Mode::INIT_FAILS,
         1.1,
         {"initialised false AdError(code: -1009, message: The ad network could not be reached)"}},
        {Mode::SLOW, 7.1, {"initialised true AdError(code: 0, message: No error)"}},
        {Mode::SILENT, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(DesktopAdSdk::ModeName(c.mode)));
        journal.clear();
        // Each case gets a new SDK in the same world, whose game time simply runs on from the case
        // before.
        Make(c.mode);
        sdk->InitializeSdk();
        if (c.mode == Mode::SLOW) {
            // These seconds come on top of the case's own limit, so a slow start is awaited for
            // 3.9 + 7.1 = 11 s in all.
            RunFor(3.9);
            EXPECT_TRUE(journal.empty()) << "a slow start takes several seconds";
        }
        RunFor(c.within);
        EXPECT_EQ(journal, c.expected);
        // For SILENT this shows that no answer is queued for later, which an empty journal after
        // 600 s could not prove alone.
        EXPECT_EQ(sdk->PendingEvents(), 0u);
    }
}

TEST_F(DesktopAdSdkTest, TheTraceHasOneLinePerCallAndEventWithTheGameTime) {
    Make(Mode::OK);
    // Moves the clock off zero, so the 0.500 in the expected lines must come from the game time.
    RunFor(0.5);
    sdk->SetIsAgeRestrictedUser(true);
    sdk->SetHasUserConsent(false);
    sdk->SetDoNotSell(true);
    sdk->InitializeSdk();
    RunFor(1.5);
    // Destroyed before the file is read, so the count of five also shows that the SDK adds no line
    // of its own as it goes.
    sdk.reset();
    const std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0.500\tage-restricted\ttrue");
    EXPECT_EQ(lines[1], "0.500\tconsent\tfalse");
    EXPECT_EQ(lines[2], "0.500\tdo-not-sell\ttrue");
    EXPECT_EQ(lines[3], "0.500\tinitialise\t");
    // The start answers after a delay that is not fixed here, so the comparison begins at the
    // first tab and leaves the time out.
    EXPECT_EQ(lines[4].substr(lines[4].find('\t')), "\tevent\tinitialised true");
}

TEST_F(DesktopAdSdkTest, TestAdsArePersonalisedOnlyWithConsentForAnAdultWhoseDataMaySell) {
    struct Case {
        bool child, consent, doNotSell;
        const char* line;
    };
    const Case cases[] = {
        {false, true, false, "Personalised (consent given)"},
        {true, false, true, "Not personalised (child-directed, no consent, do not sell)"},
        {false, false, true, "Not personalised (no consent, do not sell)"},
        {true, true, false, "Not personalised (child-directed)"},
        {false, true, true, "Not personalised (do not sell)"},
    };
    // One SDK serves all rows without being initialised or ticked, since the privacy line follows
    // the flags at once. Only the first row has all three in favour; each other row has at least
    // one against and must list just those, in the order child, consent, sale.
    Make(Mode::OK);
    for (const Case& c : cases) {
        sdk->SetIsAgeRestrictedUser(c.child);
        sdk->SetHasUserConsent(c.consent);
        sdk->SetDoNotSell(c.doNotSell);
        EXPECT_EQ(sdk->PrivacyLine(), c.line);
        // The expected answer is read off the start of the expected line, so the flag and the text
        // cannot drift apart.
        EXPECT_EQ(sdk->IsPersonalised(), std::string(c.line).rfind("Personalised", 0) == 0);
    }
}

// ---- loads ------------------------------------------------------------------------------------------

TEST_F(DesktopAdSdkTest, ALoadBeforeTheStartFailsAndAnotherInFlightIsNotAnsweredTwice) {
    Make(Mode::OK);
    sdk->Interstitial().Load();
    RunFor(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"interstitial load-failed The SDK is not initialised"}));
    sdk->InitializeSdk();
    RunFor(2);
    journal.clear();
    sdk->Interstitial().Load();
    // Joins the load already under way: the two calls together must give a single "loaded".
    sdk->Interstitial().Load();
    RunFor(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"interstitial loaded"}));
    EXPECT_TRUE(sdk->Interstitial().IsLoaded());
}

TEST_F(DesktopAdSdkTest, NoFillFailsEveryLoadAndTheAutomaticRetryBacksOff) {
    StartReady(Mode::NO_FILL);
    sdk->Interstitial().SetAutoRetry(true);
    sdk->Interstitial().Load();
    std::vector<double> failures;
    // Subscribing after Load misses nothing, because the answer comes on a later tick. This
    // handler stands beside the one from Watch and keeps times where that one keeps text.
    sdk->Interstitial().onLoadFailed.Add(
        this, [&](FullScreenAd&, const AdError&) { failures.push_back(world.GameTime()); });
    // Even with the slowest loads the sixth failure falls at 1.6 + 3.6 + 5.6 + 9.6 + 17.6 + 33.6 =
    // 71.6 s, so 200 s leave ample room for the six required below.
    RunFor(200);
    ASSERT_GE(failures.size(), 6u);
    // Each gap is the back-off (2, 4, 8 ... 64 s, then 64 s again) plus one load time (at most 1.6 s).
    for (std::size_t i = 1; i < failures.size(); ++i) {
        // For the third gap this gives 2^3 = 8 s, so 8.8 to 9.6 s with the load; from the seventh
        // on, 2^7 = 128 is cut to 64.
        const double backOff = std::min(64.0, std::pow(2.0, static_cast<double>(i)));
        // A load takes 0.8 s at the least, and the 0.02 is a little more than one tick of 1/60 s,
        // since events can land only on ticks.
        EXPECT_GE(failures[i] - failures[i - 1], backOff + 0.8 - 0.02) << "retry " << i;
        EXPECT_LE(failures[i] - failures[i - 1], backOff + 1.6 + 0.02) << "retry " << i;
    }
    EXPECT_FALSE(sdk->Interstitial().IsLoaded());
    // Only the one load asked for is a call in the trace; the retries are the SDK's own.
    const auto calls = TraceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "interstitial-load\t"), 1);
}

TEST_F(DesktopAdSdkTest, ARetryStopsOnceALoadSucceeds) {
    StartReady(Mode::NO_FILL);
    sdk->Rewarded().SetAutoRetry(true);
    sdk->Rewarded().Load();
    RunFor(2);
    // The first load has failed by 1.6 s and its retry waits two seconds more, so at this point
    // the retry has not begun and will run under the new mode. It answers by 1.6 + 2 + 1.6 = 5.2
    // s, within the ten seconds below.
    sdk->SetMode(Mode::OK);
    RunFor(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"rewarded load-failed No fill", "rewarded loaded"}));
    // Longer than the largest back-off of 64 s plus a load, so a retry still alive would have
    // added a line.
    RunFor(120);
    EXPECT_EQ(journal.size(), 2u);
}

// An ad is picked for the flags of its request: new flags reach only the ads asked for after them.
TEST_F(DesktopAdSdkTest, AFullScreenAdKeepsTheFlagsItWasLoadedUnderUntilItIsDroppedAndLoadedAgain) {
    StartReady();
    SetFlags(true);
    sdk->Interstitial().Load();
    SetFlags(false);  // before the answer: the request had the adult's flags
    RunFor(2);
    ASSERT_TRUE(sdk->Interstitial().IsLoaded());
    sdk->Interstitial().Load();  // a load while one is ready keeps that one
    RunFor(1);
    sdk->Interstitial().Show();
    RunFor(1);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdFullScreen"))) << PrivacyLabel("AdFullScreen");
    ASSERT_TRUE(sdk->HandleBackAction());
    RunFor(1);

    SetFlags(true);
    sdk->Interstitial().Load();
    RunFor(2);
    SetFlags(false);
    // Without the drop the next Load would keep the ready ad, as in the first half, and the
    // adult's flags with it.
    sdk->Interstitial().Drop();
    EXPECT_FALSE(sdk->Interstitial().IsLoaded());
    sdk->Interstitial().Load();
    RunFor(2);
    sdk->Interstitial().Show();
    RunFor(1);
    EXPECT_EQ(PrivacyLabel("AdFullScreen"), "Not personalised (child-directed, no consent, do not sell)");
}

TEST_F(DesktopAdSdkTest, ADroppedAdIsGoneAndALoadInFlightOrARetryIsNeverAnswered) {
    StartReady();
    sdk->Rewarded().Load();
    RunFor(2);
    sdk->Rewarded().Drop();
    EXPECT_FALSE(sdk->Rewarded().IsLoaded());
    sdk->Rewarded().Load();
    sdk->Rewarded().Drop();
    // Nearly twice the longest load, so an answer to the dropped request would have arrived by
    // now.
    RunFor(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"rewarded loaded"})) << "the dropped load says nothing";
    EXPECT_FALSE(sdk->Rewarded().IsLoaded());
    sdk->Rewarded().Show();
    RunFor(1);
    EXPECT_EQ(journal.back(), "rewarded open-failed No ad is ready to show");
    const auto calls = TraceCalls();
    // Both drops are recorded, the one that threw away a ready ad and the one that cancelled a
    // load in flight.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rewarded-drop\t"), 2);

    journal.clear();
    sdk->SetMode(Mode::NO_FILL);
    sdk->Interstitial().SetAutoRetry(true);
    sdk->Interstitial().Load();
    // The failure comes by 1.6 s and the retry not before 2.8 s, so the drop falls while the retry
    // is still waiting.
    RunFor(2);
    sdk->Interstitial().Drop();
    RunFor(120);
    EXPECT_EQ(journal, (std::vector<std::string>{"interstitial load-failed No fill"}))
        << "the retry went with the drop";
}

// ---- full-screen ads ---------------------------------------------------------------------------------

TEST_F(DesktopAdSdkTest, AShownInterstitialCoversTheGameMutesItAndBringsBothBackWhenClosed) {
    AudioEngine audio;
    // The SDK mutes through the world's audio service, so the test must register an engine for the
    // muting to be seen.
    world.SetService<AudioEngine>(&audio);
    StartReady();
    ShowInterstitial();
    EXPECT_EQ(journal, (std::vector<std::string>{"interstitial loaded", "interstitial opening",
                                                 "interstitial opened"}));
    EXPECT_TRUE(sdk->IsCoveringGame());
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_TRUE(Input::IsSuspended());
    EXPECT_FALSE(sdk->Interstitial().IsLoaded()) << "a shown ad is used up";
    ASSERT_NE(world.FindActiveByName("AdFullScreen"), nullptr);

    // The press reaches the ad although input is suspended, because it is handed to the event
    // system directly. Cover, sound and input are checked straight after it, before the wait for
    // the closed event.
    PressClose();
    EXPECT_FALSE(sdk->IsCoveringGame());
    EXPECT_FALSE(audio.IsMuted());
    EXPECT_FALSE(Input::IsSuspended());
    RunFor(0.5);
    EXPECT_EQ(journal.back(), "interstitial closed");
    EXPECT_EQ(world.FindActiveByName("AdFullScreen"), nullptr);
    // The engine is a local of this test while the world and the SDK live on in the fixture, so
    // the world must let go of it before it is destroyed.
    world.SetService<AudioEngine>(nullptr);
}

TEST_F(DesktopAdSdkTest, TheBackActionClosesWhatTheSdkShowsAndOtherwiseGoesToTheGame) {
    StartReady();
    // False tells the game to handle the action itself, here because the SDK has nothing on
    // screen.
    EXPECT_FALSE(sdk->HandleBackAction());
    ShowInterstitial();
    EXPECT_TRUE(sdk->HandleBackAction());
    EXPECT_FALSE(sdk->IsCoveringGame());
    RunFor(0.5);
    EXPECT_EQ(journal.back(), "interstitial closed");
    sdk->ShowDebugger();
    EXPECT_TRUE(sdk->HandleBackAction());
    EXPECT_FALSE(sdk->Overlay().IsDebuggerShown());
    EXPECT_FALSE(sdk->HandleBackAction());
}

TEST_F(DesktopAdSdkTest, TheFullScreenAdTakesThePointerFromTheGameUnderIt) {
    Screen::Set(world, 1280, 720, 1);
    GameObject* gameCanvas = world.CreateGameObject("Game");
    gameCanvas->AddComponent<Canvas>();
    GameObject* below = world.CreateGameObject("GameButton", gameCanvas);
    // As large as the whole canvas, so a press at the middle of the screen, pixel (640, 360), is
    // sure to lie on the button.
    below->GetTransform().sizeDelta = {1920, 1080};
    below->AddComponent<Image>();
    int clicks = 0;
    below->AddComponent<Button>()->onClick.Add(this, [&] { ++clicks; });
    StartReady();
    ShowInterstitial();
    events.PointerDown(640, 360);
    world.Tick();
    events.PointerUp(640, 360);
    world.Tick();
    EXPECT_EQ(clicks, 0);
    PressClose();
    RunFor(0.5);
    // The same press once more as a control: now that it counts, the zero above must have been the
    // ad's doing and not a missed button.
    events.PointerDown(640, 360);
    world.Tick();
    events.PointerUp(640, 360);
    world.Tick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopAdSdkTest, ARewardedAdCountsDownGrantsItsRewardThenClosesInThatOrder) {
    StartReady();
    sdk->Rewarded().Load();
    RunFor(2);
    sdk->Rewarded().Show("shop");
    // Counted from Show, this wait includes the opening too, so the countdown has not run out yet
    // and "opened" is still the last line.
    RunFor(DesktopAdSdk::REWARD_SECONDS);
    EXPECT_EQ(journal.back(), "rewarded opened") << "the reward comes after the countdown";
    RunFor(1);
    EXPECT_EQ(journal.back(), "rewarded earned");
    PressClose();
    RunFor(0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"rewarded loaded", "rewarded opening", "rewarded opened",
                                                 "rewarded earned", "rewarded closed"}));
    const auto calls = TraceCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "rewarded-show\tshop"), calls.end());
}

TEST_F(DesktopAdSdkTest, ARewardedAdSkippedBeforeItsRewardClosesWithoutOne) {
    StartReady();
    sdk->Rewarded().Load();
    RunFor(2);
    sdk->Rewarded().Show();
    RunFor(2);
    PressClose();
    // Waits beyond the full countdown after closing, so a reward still pending from the closed ad
    // would appear in the journal.
    RunFor(DesktopAdSdk::REWARD_SECONDS + 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"rewarded loaded", "rewarded opening", "rewarded opened",
                                                 "rewarded closed"}));
}

TEST_F(DesktopAdSdkTest, AShowThatCannotOpenSaysWhy) {
    struct Case {
        const char* name;
        Mode mode;
        bool load;
        const char* expected;
    };
    const Case cases[] = {
        {"NothingLoaded", Mode::OK, false, "interstitial open-failed No ad is ready to show"},
        {"OpenFails", Mode::OPEN_FAILS, true, "interstitial open-failed The ad could not be shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartReady(c.mode);
        if (c.load) {
            sdk->Interstitial().Load();
            // In OPEN_FAILS the load itself succeeds, and only the show goes wrong.
            RunFor(2);
            ASSERT_TRUE(sdk->Interstitial().IsLoaded());
        }
        journal.clear();
        sdk->Interstitial().Show();
        RunFor(1);
        // The single line also shows that no "opening" was announced before the failure.
        EXPECT_EQ(journal, (std::vector<std::string>{c.expected}));
        EXPECT_FALSE(sdk->IsCoveringGame());
        EXPECT_FALSE(sdk->Interstitial().IsLoaded()) << "a failed show uses the ad up too";
    }
}

TEST_F(DesktopAdSdkTest, OnlyOneFullScreenAdAtATime) {
    StartReady();
    // Not waited for here: the two seconds inside ShowInterstitial cover this load as well.
    sdk->Rewarded().Load();
    ShowInterstitial();
    journal.clear();
    sdk->Rewarded().Show();
    RunFor(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"rewarded open-failed Another full-screen ad is showing"}));
    // A show refused because another ad is up leaves its own ad ready, unlike a show that was
    // tried and failed.
    EXPECT_TRUE(sdk->Rewarded().IsLoaded());
}

// ---- banners, native views, the debugger ----------------------------------------------------------------

TEST_F(DesktopAdSdkTest, ALoadedBannerStandsAtItsPositionAtTheStandardSizeUntilHidden) {
    StartReady();
    std::unique_ptr<BannerView> banner =
        sdk->CreateBanner(BannerSize::STANDARD, AdPosition::TOP | AdPosition::CENTER_HORIZONTAL);
    int loaded = 0;
    banner->onLoaded.Add(this, [&](BannerView&) { ++loaded; });
    banner->Load();
    // Load only sends the request; nothing stands on the screen until the answer comes.
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
    RunFor(2);
    EXPECT_EQ(loaded, 1);
    GameObject* shown = world.FindActiveByName("AdBanner");
    ASSERT_NE(shown, nullptr);
    Vector2 c[4];
    shown->GetTransform().GetWorldCorners(c);
    // 320x50 dp on a screen 360 dp tall: top centre of the 1920x1080 canvas, 960x150 units.
    EXPECT_FLOAT_EQ(c[1].y, 540);
    EXPECT_FLOAT_EQ(c[0].x, -480);
    EXPECT_FLOAT_EQ(c[2].x, 480);
    EXPECT_FLOAT_EQ(c[1].y - c[0].y, 150);
    // Describe speaks in dp, so the 960 canvas units measured above are 320 here.
    EXPECT_NE(banner->Describe().find("\"width\": 320"), std::string::npos);
    banner->Hide();
    world.Tick();
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
}

TEST_F(DesktopAdSdkTest, ABannerSaysWhatTheFlagsOfItsLoadRequestSay) {
    StartReady();
    std::unique_ptr<BannerView> banner = sdk->CreateBanner(BannerSize::STANDARD, AdPosition::TOP);
    SetFlags(true);
    banner->Load();
    SetFlags(false);
    RunFor(2);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdBanner"))) << PrivacyLabel("AdBanner");
    RunFor(5);
    EXPECT_TRUE(SaysPersonalised(PrivacyLabel("AdBanner"))) << "flags set later do not change it";
    EXPECT_NE(banner->Describe().find("\"personalised\": true"), std::string::npos) << banner->Describe();
    // A banner that is loaded again makes a new request under the present flags, while a
    // full-screen ad that is ready is kept.
    banner->Load();
    RunFor(2);
    EXPECT_EQ(PrivacyLabel("AdBanner").rfind("Not personalised", 0), 0u) << PrivacyLabel("AdBanner");
    EXPECT_NE(banner->Describe().find("\"personalised\": false"), std::string::npos) << banner->Describe();
}

TEST_F(DesktopAdSdkTest, EachBannerSizeKindHasItsSizeInDp) {
    struct Case {
        BannerSize size;
        float width, height;  // canvas units: three a dp
    };
    const Case cases[] = {{BannerSize::STANDARD, 960, 150},
                          {BannerSize::LARGE, 960, 300},
                          {BannerSize::IAB_MEDIUM_RECTANGLE, 900, 750},
                          {BannerSize::SMART, 1920, 96},
                          {BannerSize::ADAPTIVE, 1920, 150}};
    StartReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        std::unique_ptr<BannerView> banner = sdk->CreateBanner(c.size, AdPosition::BOTTOM | AdPosition::LEFT);
        banner->Load();
        RunFor(2);
        GameObject* shown = world.FindActiveByName("AdBanner");
        ASSERT_NE(shown, nullptr);
        Vector2 corners[4];
        shown->GetTransform().GetWorldCorners(corners);
        EXPECT_FLOAT_EQ(corners[2].x - corners[0].x, c.width);
        EXPECT_FLOAT_EQ(corners[2].y - corners[0].y, c.height);
        EXPECT_FLOAT_EQ(corners[0].x, -960) << "at the left edge";
        EXPECT_FLOAT_EQ(corners[0].y, -540) << "at the bottom";
        // Banners are looked up by name alone, so this one must be gone before the next case or
        // the old one could be measured in its place.
        banner->Destroy();
        world.Tick();
    }
}

TEST_F(DesktopAdSdkTest, ADestroyedViewIsForgottenAndItsLateAnswerGoesNowhere) {
    StartReady();
    std::unique_ptr<BannerView> banner = sdk->CreateBanner(BannerSize::LARGE, AdPosition::BOTTOM);
    int events = 0;
    banner->onLoaded.Add(this, [&](BannerView&) { ++events; });
    banner->Load();
    // Comes while the load is in flight, so its answer falls due with no view left to receive it.
    banner->Destroy();
    banner->Load();  // does nothing any more
    RunFor(3);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
    banner.reset();
    // A view that outlives the SDK is harmless.
    std::unique_ptr<NativeView> native =
        sdk->CreateNative(AdPosition::TOP | AdPosition::LEFT, 0, 0, 360, 300);
    // The SDK goes first on purpose; the calls below, and the view's own destruction, must then
    // manage without it.
    sdk.reset();
    native->Load();
    native->Hide();
    native.reset();
}

TEST_F(DesktopAdSdkTest, ANativeViewShowsItsPlacementInItsCorner) {
    StartReady();
    std::unique_ptr<NativeView> native =
        sdk->CreateNative(AdPosition::TOP | AdPosition::RIGHT, 0, 0, 360, 300);
    native->SetBackgroundColor(0.5f, 0.5f, 0.5f, 1);
    // Set before Load, because the load's line in the trace carries the placement.
    native->SetPlacement("test_native_placement_right");
    native->Load();
    RunFor(2);
    GameObject* card = world.FindActiveByName("AdNative");
    ASSERT_NE(card, nullptr);
    Vector2 c[4];
    card->GetTransform().GetWorldCorners(c);
    EXPECT_FLOAT_EQ(c[2].x, 960);
    EXPECT_FLOAT_EQ(c[2].y, 540);
    // The size given to CreateNative is in canvas units: 360 stays 360, where a banner of 320 dp
    // measures 960.
    EXPECT_FLOAT_EQ(c[2].x - c[0].x, 360);
    const auto calls = TraceCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "native-load\ttest_native_placement_right"), calls.end());
}

TEST_F(DesktopAdSdkTest, TheDebuggerListsTheStateAndClosesWithItsButton) {
    StartReady();
    sdk->SetIsAgeRestrictedUser(true);
    sdk->Interstitial().Load();
    sdk->ShowDebugger();
    // Taken without a tick since the load, so the interstitial is still listed as loading.
    const std::string state = sdk->DescribeState();
    EXPECT_NE(state.find("SDK initialised         yes"), std::string::npos) << state;
    EXPECT_NE(state.find("Age-restricted user     true"), std::string::npos) << state;
    EXPECT_NE(state.find("interstitial            loading"), std::string::npos) << state;
    ASSERT_NE(world.FindActiveByName("AdDebugger"), nullptr);
    GameObject* close = world.FindActiveByName("AdDebuggerCloseButton");
    ASSERT_NE(close, nullptr);
    // Raises the click directly, with no pointer involved; the tick after it comes before the
    // debugger is looked for again.
    close->GetComponent<Button>()->onClick.Invoke();
    world.Tick();
    EXPECT_EQ(world.FindActiveByName("AdDebugger"), nullptr);
}

}  // namespace
}  // namespace platform
