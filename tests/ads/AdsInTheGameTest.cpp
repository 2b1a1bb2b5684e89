// The game's ads as a player meets them, the program run headless on scripts: the first-start age gate
// and what it stores, the privacy flags by stored age, mixes ended before and after the first three
// minutes, and the stand-in's fault modes. With QUIBBLO_SHOTS set, the screenshots are kept there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The pixel of the age slider at an age: its track is 720 units wide at canvas (0, -100), from 4 to 100
// years, drawn at two thirds of a unit a pixel in a 1280x720 window.
constexpr float SliderX(float age) {
    return 640 + (-360 + 720 * (age - 4) / 96) * 2 / 3.0f;
}
constexpr float SLIDER_X_AT_12_7 = SliderX(12.7f);
constexpr float SLIDER_Y = 360 + 100 * 2 / 3.0f;

class AdsInTheGameTest : public ::testing::Test {
protected:
    /// A returning player of that age.
    void StoreReturningPlayer(int age = 30) { run.StoreReturningPlayer(age); }
    /// The arguments of a headless run on the script, with the ads trace in the run's folder.
    std::string Arguments(const std::string& script, const std::string& options) const {
        return run.ScriptedArguments(script,
                                     "--seed 4 --ads-trace " + AdsTracePath().string() + " " + options);
    }
    /// Runs the game on a script; its exit status.
    int Play(const std::string& script, const std::string& options = "") {
        return run.Run(Arguments(script, options));
    }
    fs::path AdsTracePath() const { return run.Folder() / "ads.tsv"; }
    std::vector<platform::test::AdsTraceLine> Trace() const {
        return platform::test::ReadAdsTrace(AdsTracePath());
    }
    int Count(const std::string& what, double from = -1) const {
        int n = 0;
        for (const auto& c : Trace())
            n += c.call == what && c.time >= from ? 1 : 0;
        return n;
    }
    double TimeOf(const std::string& what, double from = -1) const {
        for (const auto& c : Trace())
            if (c.call == what && c.time >= from)
                return c.time;
        return -1;
    }
    bool LogHas(const std::string& line) const {
        const Lines lines = run.Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::map<std::string, int> StoredInts() const { return run.StoredInts(); }
    /// The game times at which the last performer's voices of a mix stopped: the ticks after which no
    /// performer's voice plays any more, from the audio trace, where a command lands LATENCY samples after
    /// its tick.
    std::vector<double> MixEnds() const {
        constexpr long long LATENCY = 512 + 48000 / 40;
        std::vector<double> ends;
        std::map<std::string, int> playing;
        long long sample = -1;
        auto closeSample = [&] {
            int voices = 0;
            for (const auto& [voice, n] : playing)
                voices += n;
            if (sample >= 0 && voices == 0 && !playing.empty())
                ends.push_back(static_cast<double>(sample - LATENCY) / 48000.0);
            if (voices == 0)
                playing.clear();
        };
        for (const platform::test::AudioTraceLine& t : run.AudioTrace()) {
            if (t.path.find("/Beatboxer ") == std::string::npos)
                continue;
            if (t.sample != sample) {
                closeSample();
                sample = t.sample;
            }
            playing[t.path + t.clip] += t.what == "start" ? 1 : -1;
        }
        closeSample();
        return ends;
    }
    /// "screenshot FILE" into the shots folder when one is given, else into the test's own folder.
    std::string Shot(const std::string& name) const {
        const char* shots = std::getenv("QUIBBLO_SHOTS");
        if (shots)
            fs::create_directories(shots);
        return "screenshot " + ((shots ? fs::path(shots) : run.Folder().Path()) / (name + ".png")).string() +
               "\n";
    }

    platform::test::GameRun run{"ads"};
};

// Two performers from one second on; the stop-all button ends the mix `secondsLater` seconds after the
// second drop.
std::string Mix(const char* first, const char* second, double secondsLater) {
    return std::string("drag \"") + first + "\" \"IdleGuy 2\"\nwait 0.5\ndrag \"" + second +
           "\" \"IdleGuy 5\"\nwait " + std::to_string(secondsLater) + "\ntap StopAllLoopButton\n";
}

TEST_F(AdsInTheGameTest, TheFirstStartAsksTheAgeOverTheMenuAndAcceptSavesItAtOnce) {
    fs::remove_all(run.Data());
    const std::string script =
        "wait 1\n" + Shot("age_gate_first_start") + "press " + std::to_string(SLIDER_X_AT_12_7) + " " +
        std::to_string(SLIDER_Y) + "\nrelease " + std::to_string(SLIDER_X_AT_12_7) + " " +
        std::to_string(SLIDER_Y) + "\nwait 0.2\n" + Shot("age_gate_at_12") + "tap AcceptButton\nwait 3000\n";
    // The game is killed while it still runs, long before it would quit and save on its own.
    const std::string command =
        run.Command(Arguments(script, "")) + " & echo $! > " + (run.Folder() / "pid").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, int> stored;
    for (int i = 0; i < 1000 && stored.count("GDPR") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stored = StoredInts();
    }
    const int pid = std::stoi(run.Folder().Read("pid"));
    ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(stored["GDPR"], 1);
    EXPECT_EQ(stored["PLAYER_YEAR_OLD"], 12) << "the label showed 12 for 12.7";
    EXPECT_EQ(StoredInts().count("MixMusicCount") + StoredInts().count("EnableVibration"), 0u)
        << "only the age gate's own save has happened";

    // The next start: no age gate, and its objects are gone.
    EXPECT_EQ(Play("wait 0.5\ntap AcceptButton\n"), 2);
    EXPECT_TRUE(
        LogHas("[error] " + run.ScriptPath().string() + ":2: no active object named \"AcceptButton\""));
    EXPECT_EQ(Play("wait 0.5\n" + Shot("no_age_gate_next_start") + "tap Stage1Button\nwait 1\nquit\n"), 0);
}

TEST_F(AdsInTheGameTest, ThePrivacyFlagsFollowTheStoredAgeAndComeBeforeTheStart) {
    struct Case {
        const char* name;
        const char* prefs;  // the preference file as it is found
        const char* child;
        const char* consent;
        const char* doNotSell;
        bool adsSetUp;
    };
    // An age that is not one the gate offers, or not a whole number, is not known: a child's flags and no
    // ads, never the adult it used to be taken for.
    const Case cases[] = {
        {"12", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 12}})", "true", "false", "true", true},
        {"13", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 13}})", "false", "false", "true", true},
        {"15", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 15}})", "false", "false", "true", true},
        {"16", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 16}})", "false", "true", "false", true},
        {"none", R"({"int": {"GDPR": 1}})", "true", "false", "true", false},
        {"101", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 101}})", "true", "false", "true", false},
        {"30.5", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30.5}})", "true", "false", "true", false},
        {"30 but the gate not answered", R"({"int": {"GDPR": 0, "PLAYER_YEAR_OLD": 30}})", "true", "false",
         "true", false},
        {"an empty file", "", "true", "false", "true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(run.Data());
        { std::ofstream(run.Data() / "prefs.json") << c.prefs; }
        ASSERT_EQ(Play("wait 14\nquit\n"), 0);
        const std::vector<platform::test::AdsTraceLine> calls = Trace();
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls[0].call, std::string("age-restricted\t") + c.child);
        EXPECT_EQ(calls[1].call, std::string("consent\t") + c.consent);
        EXPECT_EQ(calls[2].call, std::string("do-not-sell\t") + c.doNotSell);
        EXPECT_EQ(calls[3].call, "initialise\t");
        EXPECT_EQ(calls[4].call, "event\tinitialised true");
        EXPECT_EQ(Count("banner-create\t0 10"), c.adsSetUp ? 1 : 0);
        EXPECT_EQ(Count("interstitial-load\t"), c.adsSetUp ? 1 : 0);
    }
}

// A first start: the player reads the gate for half a minute and gives 9. Nothing is asked of the ad
// network before that; afterwards everything is asked with a child's flags.
TEST_F(AdsInTheGameTest, AFirstStartLoadsNoAdWhileTheGateIsOpenAndAChildsAdsAfterIt) {
    fs::remove_all(run.Data());
    const std::string x = std::to_string(SliderX(9.5f));
    const std::string y = std::to_string(SLIDER_Y);
    const std::string script =
        "wait 30\n" + Shot("first_start_gate_after_30s") + "press " + x + " " + y + "\nrelease " + x + " " +
        y + "\nwait 0.2\ntap AcceptButton\nwait 12\n" + Shot("first_start_banner_after_9") +
        "tap Stage1Button\nwait 1.5\n" + Mix("LoopIcon 1", "LoopIcon 6", 189) + "wait 1.6\n" +
        Shot("first_start_interstitial_after_9") + "wait 1\ntap AdCloseButton\nwait 3\nquit\n";
    ASSERT_EQ(Play(script, "--ads-debug"), 0) << run.Output();
    EXPECT_EQ(StoredInts()["PLAYER_YEAR_OLD"], 9);
    const std::vector<platform::test::AdsTraceLine> calls = Trace();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].call, "age-restricted\ttrue");
    EXPECT_EQ(calls[1].call, "consent\tfalse");
    EXPECT_EQ(calls[2].call, "do-not-sell\ttrue");
    EXPECT_EQ(calls[3].call, "initialise\t");
    // The accept hands the flags over again: the second flag line is the moment the age became known.
    const double accepted = TimeOf("age-restricted\ttrue", calls[0].time + 0.001);
    ASSERT_GT(accepted, 30);
    for (const auto& c : calls) {
        const std::string name = c.call.substr(0, c.call.find('\t'));
        const bool adCall = name.ends_with("-load") || name.ends_with("-show") || name.ends_with("-create");
        EXPECT_FALSE(adCall && c.time < accepted) << c.time << " " << c.call;
    }
    EXPECT_EQ(Count("age-restricted\tfalse") + Count("consent\ttrue") + Count("do-not-sell\tfalse"), 0)
        << "no adult's flag ever reached the SDK";
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), accepted + 10, 0.01);
    bool bannerNotPersonalised = false;
    for (const std::string& line : run.Log())
        bannerNotPersonalised =
            bannerNotPersonalised || (line.rfind("[info] [DesktopAds] Banner ad loaded, ", 0) == 0 &&
                                      line.find("\"personalised\": false") != std::string::npos);
    EXPECT_TRUE(bannerNotPersonalised);
    const std::vector<double> ends = MixEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GT(ends[0] - accepted, 189);
    EXPECT_EQ(Count("interstitial-show\t"), 1);
    EXPECT_NEAR(TimeOf("interstitial-show\t"), ends[0] - 1.0 + 1.2, 0.01) << "1.2 s after the end of the mix";
    EXPECT_GT(TimeOf("event\tinterstitial opened"), 0);
}

TEST_F(AdsInTheGameTest, AMixEndedBeforeThreeMinutesCountsAndOneAfterBringsAnInterstitial) {
    StoreReturningPlayer();
    const std::string script = "wait 1\ntap Stage1Button\nwait 1.5\n" + Mix("LoopIcon 1", "LoopIcon 6", 95) +
                               "wait 5\n" + Shot("banner_on_stage") + Mix("LoopIcon 11", "LoopIcon 16", 80) +
                               "wait 1.6\n" + Shot("interstitial_after_a_mix") +
                               "wait 1\ntap AdCloseButton\nwait 3\nquit\n";
    ASSERT_EQ(Play(script), 0);
    // The set-up comes ten seconds after the SDK said it was ready.
    EXPECT_NEAR(TimeOf("banner-create\t0 10"), TimeOf("event\tinitialised true") + 10, 0.01);
    const std::vector<double> ends = MixEnds();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_LT(ends[0], 180);
    EXPECT_GT(ends[1], 180);
    EXPECT_EQ(Count("interstitial-show\t"), 1);
    // A performer's voices stop when it goes, 1 s after its own stop at the end of the mix.
    EXPECT_NEAR(TimeOf("interstitial-show\t"), ends[1] - 1.0 + 1.2, 0.01) << "1.2 s after the end of the mix";
    EXPECT_EQ(StoredInts()["MixMusicCount"], 1) << "the first mix counts, the one with an interstitial not";
    const double closed = TimeOf("event\tinterstitial closed");
    ASSERT_GT(closed, 0);
    EXPECT_EQ(Count("interstitial-load\t", closed), 1) << "one new load after the close";
    EXPECT_TRUE(LogHas("[info] GameManager => ShowInterstitialAds"));
}

TEST_F(AdsInTheGameTest, EachFaultModeLeavesTheGamePlayingWithItsOwnLines) {
    struct Case {
        const char* mode;
        std::vector<std::string> logLines;
        int shows;
        int loadsAfterTheShow;  // -1: no show happened
        bool adOnScreen;        // the player closes it before going on
    };
    const Case cases[] = {
        {"init-fails",
         {"[error] [DesktopAds] The initialization has failed => Error: AdError(code: -1009, message: The ad "
          "network could not be reached)"},
         0,
         -1,
         false},
        {"no-fill", {"[info] InterstitialAd is NOT loaded yet..."}, 0, -1, false},
        {"open-fails",
         {"[info] [DesktopAds] OnInterstitialAdOpenFailedEvent event received with error: AdError(code: -23, "
          "message: The ad could not be shown)"},
         1,
         0,
         false},
        {"slow", {"[info] [DesktopAds] OnInterstitialAdOpenedEvent event received"}, 1, 1, true},
        {"silent", {}, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StoreReturningPlayer();
        const std::string script =
            "wait 1\ntap Stage1Button\nwait 183\n" + Mix("LoopIcon 2", "LoopIcon 7", 2) + "wait 12\n" +
            Shot(std::string("mode_") + c.mode) + (c.adOnScreen ? "tap AdCloseButton\nwait 8\n" : "") +
            "tap ExitButton\nwait 2\ntap Stage2Button\nwait 40\nquit\n";
        ASSERT_EQ(Play(script, std::string("--ads-debug --ads ") + c.mode), 0) << run.Output();
        for (const std::string& line : c.logLines)
            EXPECT_TRUE(LogHas(line)) << line;
        EXPECT_EQ(Count("interstitial-show\t"), c.shows);
        if (c.loadsAfterTheShow >= 0) {
            EXPECT_EQ(Count("interstitial-load\t", TimeOf("interstitial-show\t")), c.loadsAfterTheShow);
        }
        if (std::string(c.mode) == "init-fails" || std::string(c.mode) == "silent") {
            EXPECT_EQ(Count("banner-create\t0 10"), 0) << "no format is ever set up";
        }
        EXPECT_EQ(MixEnds().size(), 1u) << "the mix ended, and the way back and into stage 2 stayed open";
    }
}

TEST_F(AdsInTheGameTest, AnUnknownFaultModeIsRefused) {
    EXPECT_NE(Play("quit\n", "--ads sometimes"), 0);
    const std::string output = run.Output();
    EXPECT_NE(output.substr(0, output.find('\n')).find("--ads"), std::string::npos) << output;
}

}  // namespace
