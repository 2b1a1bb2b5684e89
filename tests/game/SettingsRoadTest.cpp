// The settings as a player meets them, through the program, headless: a mix made with the keyboard alone
// against the same mix made with drags; the latency calibration against headphones that are 150 ms late,
// tapped on the clicks as they are heard, and the beat ring waiting for the sound afterwards; a level
// moved in the settings and heard at once; safe mode on every stage; and every setting kept through a kill.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/GameRun.h"
#include "support/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using platform::test::ReadLines;
using platform::test::ReadSound;
using Lines = std::vector<std::string>;

constexpr int TICKS_PER_SECOND = 240;
constexpr int SAMPLE_RATE = 48000;

// A script counted in ticks, so that two scripts can act on the very same ticks. Every command that
// starts at cursor c acts on tick c + 1 (a pointer or key event is delivered in the next tick's input).
class Timeline {
public:
    long Cursor() const { return cursor; }
    Timeline& Wait(double seconds) { return WaitTicks(std::lround(seconds * TICKS_PER_SECOND)); }
    Timeline& WaitTicks(long ticks) {
        text << "frames " << ticks << "\n";
        cursor += ticks;
        return *this;
    }
    Timeline& Until(long at) { return WaitTicks(at - cursor); }
    Timeline& Key(const std::string& name) {
        text << "key " << name << "\n";
        cursor += 1;  // the key comes up a tick later, and the next command goes with it
        return *this;
    }
    Timeline& Tap(const std::string& name) {
        text << "tap \"" << name << "\"\n";
        cursor += 1;
        return *this;
    }
    /// A drag of 0.3 s (72 moves); it lets go at cursor + 73, acting on the tick after.
    Timeline& Drag(const std::string& from, const std::string& to) {
        text << "drag \"" << from << "\" \"" << to << "\"\n";
        cursor += DRAG_MOVES + 1;
        return *this;
    }
    Timeline& Line(const std::string& line) {
        text << line << "\n";
        return *this;
    }
    std::string Text() const { return text.str(); }

    static constexpr long DRAG_MOVES = 72;

private:
    std::ostringstream text;
    long cursor = 0;
};

class SettingsRoadTest : public ::testing::Test {
protected:
    /// A returning player's preferences with these ints and floats.
    void Store(std::map<std::string, int> ints = {}, const std::map<std::string, float>& floats = {}) const {
        ints.insert({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}});
        run.Store(ints, floats);
    }
    /// Runs the game on a script; its exit status.
    int Play(const std::string& script, const std::string& options = "") const {
        return run.Play(script, "--seed 5 " + options);
    }
    float StoredFloat(const std::string& key) const {
        const auto floats = run.StoredFloats();
        return floats.count(key) ? floats.at(key) : NAN;
    }
    int StoredInt(const std::string& key) const {
        const auto ints = run.StoredInts();
        return ints.count(key) ? ints.at(key) : -1;
    }
    /// The screenshot path: in the shots folder when one is given, else in the test's own folder.
    std::string Shot(const std::string& name) const {
        const char* shots = std::getenv("QUIBBLO_SHOTS");
        if (shots)
            fs::create_directories(shots);
        return ((shots ? fs::path(shots) : run.Folder().Path()) / (name + ".png")).string();
    }
    /// The frames of the recording where a sound starts after silence (the left channel).
    static std::vector<long> Onsets(const std::vector<float>& stereo, float threshold = 0.05f) {
        std::vector<long> onsets;
        long quietSince = 0;
        for (long i = 0; i < static_cast<long>(stereo.size() / 2); ++i) {
            if (std::fabs(stereo[static_cast<std::size_t>(2 * i)]) < threshold)
                continue;
            if (onsets.empty() || i - quietSince > SAMPLE_RATE / 5)
                onsets.push_back(i);
            quietSince = i;
        }
        return onsets;
    }
    static float PeakAfter(const std::vector<float>& stereo, long from, long frames) {
        float peak = 0;
        for (long i = from; i < from + frames && 2 * i < static_cast<long>(stereo.size()); ++i)
            peak = std::max(peak, std::fabs(stereo[static_cast<std::size_t>(2 * i)]));
        return peak;
    }

    platform::test::GameRun run{"settings"};
};

// ---- keyboard play ---------------------------------------------------------------------------------------

// Four performers, each dropped on the character above its icon, then the whole mix stopped: once with the
// keyboard alone (Tab past the exit, record and auto-mix buttons and the ghost to the icons, Return to pick
// one up and Return to drop it on the character the game chooses first, the arrows to the next icons), once
// with drags and a tap that act on the same ticks.
TEST_F(SettingsRoadTest, AMixBuiltAndStoppedWithTheKeyboardAloneIsTheSameMixAsWithDrags) {
    Timeline keys;
    keys.Wait(1).Tap("Stage1Button").Wait(1.5);
    for (int i = 0; i < 7; ++i)
        keys.Key("Tab");
    keys.Key("Return");  // LoopIcon 3, over IdleGuy 3
    std::vector<long> drops;
    const auto drop = [&] {
        drops.push_back(keys.Cursor());
        keys.Key("Return");
    };
    drop();
    keys.Wait(1).Key("Right").Key("Right").Key("Right").Key("Right").Key("Return");  // LoopIcon 7, IdleGuy 5
    drop();
    keys.Wait(1).Key("Down").Key("Left").Key("Left").Key("Return");  // LoopIcon 15, IdleGuy 4
    keys.Line("screenshot " + Shot("keyboard_carrying"));
    drop();
    keys.Wait(1).Key("Right").Key("Right").Key("Right").Key("Right").Key("Return");  // LoopIcon 19, IdleGuy 6
    drop();
    keys.Wait(12).Line("screenshot " + Shot("keyboard_mix"));
    const long stop = keys.Cursor();
    keys.Key("Space").Wait(2);

    Timeline drags;
    drags.Wait(1).Tap("Stage1Button");
    const char* pairs[][2] = {{"LoopIcon 3", "IdleGuy 3"},
                              {"LoopIcon 7", "IdleGuy 5"},
                              {"LoopIcon 15", "IdleGuy 4"},
                              {"LoopIcon 19", "IdleGuy 6"}};
    for (std::size_t i = 0; i < 4; ++i)
        drags.Until(drops[i] - Timeline::DRAG_MOVES - 1).Drag(pairs[i][0], pairs[i][1]);
    drags.Until(stop - 1).Tap("StopAllLoopButton").Wait(2);  // its click comes with the release

    // The effects are silent: a drag's pick-up sound comes with its press, the keyboard's with Return. The
    // first-run guide was seen: its words name the keys for the one and not the other.
    const std::map<std::string, float> silentEffects = {{"SfxVolume", 0.0f}};
    const std::map<std::string, int> guideSeen = {{"TutorialDone", 1}};
    Store(guideSeen, silentEffects);
    ASSERT_EQ(Play(keys.Text()), 0) << run.Output();
    const Lines keyLog = run.Log(), keyTrace = ReadLines(run.AudioTracePath());
    Store(guideSeen, silentEffects);
    ASSERT_EQ(Play(drags.Text()), 0) << run.Output();
    const Lines dragLog = run.Log(), dragTrace = ReadLines(run.AudioTracePath());

    // The sample pack is checked on the first start and found unchanged on the second: not the mix's lines.
    const auto withoutPacks = [](Lines lines) {
        std::erase_if(lines, [](const std::string& l) { return l.rfind("[info] Stage packs => ", 0) == 0; });
        return lines;
    };
    EXPECT_EQ(withoutPacks(keyLog), withoutPacks(dragLog));
    EXPECT_EQ(keyTrace, dragTrace);
    for (const char* line :
         {"[info] Drop Loop 3 to  guy 3", "[info] Drop Loop 7 to  guy 5", "[info] Drop Loop 15 to  guy 4",
          "[info] Drop Loop 19 to  guy 6", "[info] GameManager => StopAllLoops(4)"})
        EXPECT_NE(std::find(keyLog.begin(), keyLog.end(), line), keyLog.end()) << line;
    EXPECT_GE(keyTrace.size(), 10u) << "four performers' loops started and stopped";
}

// ---- latency calibration -------------------------------------------------------------------------------

// Opens the calibration from the menu and starts it; returns the timeline at the moment Start is clicked.
Timeline OpenCalibration() {
    Timeline t;
    t.Wait(1).Tap("SettingsButton").Wait(0.3).Tap("CalibrateButton").Wait(0.3).Tap("CalibrationStartButton");
    return t;
}

// The calibration told by taps on the clicks as they are heard: a first run records what comes out of
// the speakers, a second taps Space on the first tick after each click is heard in it, as a player who
// hears it would. The offset stored must be the headphones' delay, to within 10 ms, and nothing when
// there is none.
TEST_F(SettingsRoadTest, CalibrationAgainstHeadphonesThatAreLateFindsTheirDelay) {
    for (const double delay : {0.15, 0.0}) {
        SCOPED_TRACE(delay);
        const std::string late = "--audio-output-delay " + std::to_string(delay);
        Store();
        Timeline listen = OpenCalibration();
        const long started = (listen.Cursor() + 1) * SAMPLE_RATE / TICKS_PER_SECOND;
        listen.Wait(9);
        const fs::path heardWav = run.Folder() / "heard.wav";
        ASSERT_EQ(Play(listen.Text(), late + " --record " + heardWav.string()), 0) << run.Output();
        // The clicks only: the buttons' own sounds that opened the calibration come before its lead-in.
        std::vector<long> heard = Onsets(ReadSound(heardWav.string()));
        std::erase_if(heard, [&](long onset) { return onset < started + SAMPLE_RATE / 2; });
        ASSERT_EQ(heard.size(), 8u) << "eight clicks";
        EXPECT_NEAR(static_cast<double>(heard[1] - heard[0]) / SAMPLE_RATE, 0.75, 1e-3) << "a beat apart";

        Store();
        Timeline tap = OpenCalibration();
        tap.WaitTicks(0);
        for (long onset : heard) {
            const long tick =
                (onset * TICKS_PER_SECOND + SAMPLE_RATE - 1) / SAMPLE_RATE;  // the first tick after
            tap.Until(tick - 1).Key("Space");
        }
        tap.Wait(2).Line("screenshot " + Shot(delay > 0 ? "calibration_150ms" : "calibration_none"));
        ASSERT_EQ(Play(tap.Text(), late), 0);
        EXPECT_NEAR(StoredFloat("AudioLatencyOffset"), delay, 0.010);
        const Lines log = run.Log();
        EXPECT_NE(std::find_if(log.begin(), log.end(),
                               [](const std::string& l) {
                                   return l.rfind("[info] CalibrationPanel => 8 of 8 taps on the clicks",
                                                  0) == 0;
                               }),
                  log.end());
    }
}

// The share of the stop-all ring that is lit, from a screenshot: bright pixels on the ring's circle
// (the ring is 200 units wide, centred 150 units in from the bottom-right corner).
double RingLit(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const double scale = s->w / 1920.0;
    const double cx = s->w - 150 * scale, cy = s->h - 150 * scale, r = 88 * scale;
    int lit = 0, samples = 360;
    for (int a = 0; a < samples; ++a) {
        const double angle = a * 2 * M_PI / samples;
        const int x = static_cast<int>(std::lround(cx + r * std::sin(angle)));
        const int y = static_cast<int>(std::lround(cy - r * std::cos(angle)));
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        lit += (p[0] + p[1] + p[2]) / 3 > 190 ? 1 : 0;
    }
    SDL_FreeSurface(s);
    return static_cast<double>(lit) / samples;
}

// The ring as it is drawn around a loop's start: just after the new loop is heard without a calibration,
// it has come round and is nearly empty; with 150 ms stored the sound of that start is not heard yet, and
// the ring is still nearly full until it is.
TEST_F(SettingsRoadTest, WithACalibrationTheBeatRingComesRoundWhenTheLoopIsHeard) {
    // The first performer starts its loop on tick 608; stage 1's loop is 9.6 s (2304 ticks); the engine's
    // own latency is 1712 samples, 9 ticks.
    const long loopStart = 608 + 2304, known = 9, calibrated = 36;
    for (const double offset : {0.0, 0.15}) {
        SCOPED_TRACE(offset);
        Store({}, {{"AudioLatencyOffset", static_cast<float>(offset)}});
        Timeline t;
        t.Wait(1).Tap("Stage1Button").Until(606 - Timeline::DRAG_MOVES - 1).Drag("LoopIcon 3", "IdleGuy 3");
        const std::string tag = offset > 0 ? "_150ms" : "_none";
        t.Until(loopStart + known + 12 - 1).Line("screenshot " + Shot("ring_just_heard" + tag));
        t.Until(loopStart + known + calibrated + 12 - 1).Line("screenshot " + Shot("ring_heard_late" + tag));
        ASSERT_EQ(Play(t.Text()), 0);
        const double justHeard = RingLit(Shot("ring_just_heard" + tag));
        const double heardLate = RingLit(Shot("ring_heard_late" + tag));
        if (offset > 0) {
            EXPECT_GT(justHeard, 0.9) << "the start is not heard yet: the old loop goes on";
            EXPECT_LT(heardLate, 0.1) << "heard now: the ring has come round";
        } else {
            EXPECT_LT(justHeard, 0.1);
            EXPECT_LT(heardLate, 0.1);
        }
    }
}

// ---- levels ----------------------------------------------------------------------------------------------

// The master level pressed to a half and then to a quarter on its slider: each move is heard at once, a
// click at the new level 10 ms after the press (and the engine's latency), and it is in prefs.json.
TEST_F(SettingsRoadTest, ALevelMovedInTheSettingsIsHeardAtOnceAndStored) {
    Store();
    // The master slider runs from pixel 273 to 567 on row 300 at 1280x720.
    Timeline t;
    t.Wait(1).Tap("SettingsButton").Wait(0.5);
    const long half = t.Cursor();
    t.Line("press 420 300").Line("release 420 300").Wait(0.5);
    const long quarter = t.Cursor();
    t.Line("press 346 300").Line("release 346 300").Wait(0.5);
    const fs::path levels = run.Folder() / "levels.wav";
    ASSERT_EQ(Play(t.Text(), "--record " + levels.string()), 0) << run.Output();
    const auto out = ReadSound(levels.string());
    // The slider's clicks only: the settings button's own sound comes before them.
    std::vector<long> clicks = Onsets(out, 0.02f);
    std::erase_if(clicks, [&](long onset) { return onset < half * SAMPLE_RATE / TICKS_PER_SECOND; });
    ASSERT_EQ(clicks.size(), 2u);
    const long latency = 512 + SAMPLE_RATE / 40, after = SAMPLE_RATE / 100;
    EXPECT_NEAR(clicks[0], (half + 1) * 200 + after + latency, 200) << "heard within a tick of 10 ms";
    EXPECT_NEAR(clicks[1], (quarter + 1) * 200 + after + latency, 200);
    const float master = StoredFloat("MasterVolume");
    EXPECT_NEAR(master, 0.25f, 0.01f);
    const float first = PeakAfter(out, clicks[0], 2400), second = PeakAfter(out, clicks[1], 2400);
    EXPECT_NEAR(second / first, master / 0.5f, 0.03) << "each click at its own level";
    EXPECT_NEAR(StoredFloat("MusicVolume"), 1, 1e-6);
}

// ---- safe mode -------------------------------------------------------------------------------------------

// With "SafeMode" 1 stored no stage shows a horror icon; a drag from where stage 1's horror icon stands
// drops nothing there, where without safe mode the same drag starts horror mode.
TEST_F(SettingsRoadTest, InSafeModeNoStageShowsAHorrorIconAndItsPlaceTakesNoDrag) {
    const std::string horrorDrag =
        "press 230 640\nmove 260 560\nmove 300 480\nmove 345 450\nrelease 345 450\n";
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "safe mode" : "no safe mode");
        Store(safe ? std::map<std::string, int>{{"SafeMode", 1}} : std::map<std::string, int>{});
        std::string script;
        for (int stage : {1, 2, 4}) {
            script += "wait 1\ntap Stage" + std::to_string(stage) + "Button\nwait 1.5\n";
            if (safe)
                script += "screenshot " + Shot("safe_mode_stage" + std::to_string(stage)) + "\n";
            if (stage != 1)
                script += "tap ExitButton\n";
            else
                script += horrorDrag + "wait 1\n" + (safe ? "tap ExitButton\n" : "quit\n");
        }
        ASSERT_EQ(Play(script), 0) << run.Output();
        const Lines log = run.Log();
        const bool dropped999 = std::find_if(log.begin(), log.end(), [](const std::string& l) {
                                    return l.rfind("[info] Drop Loop 999 to  guy", 0) == 0;
                                }) != log.end();
        EXPECT_EQ(dropped999, !safe);
        if (safe) {
            EXPECT_EQ(std::count(log.begin(), log.end(), "[info] Stage => HandleEndDrag_LoopIcon()"), 0)
                << "no icon there to drag";
        }
    }
}

// ---- credits ---------------------------------------------------------------------------------------------

// The credits' web links open through the link text and the URL opener (headless, the opener only logs);
// a tab shows its own page and hides the others' links; Escape goes back one screen at a time, to the
// settings and then to the menu, whose stage button plays again.
TEST_F(SettingsRoadTest, TheCreditsOpenTheirLinksAndEscapeGoesBackAScreenAtATime) {
    Store();
    const std::string open = "wait 1\ntap SettingsButton\nwait 0.4\ntap CreditsButton\nwait 0.4\n";
    // After the first Escape the settings are up again (their credits button is there to be tapped).
    const std::string back = "key Escape\nwait 0.4\n";
    ASSERT_EQ(Play(open + "tap DejaVuLink\ntap FluidLink\ntap MitLink\ntap FontsTab\nwait 0.2\n" + back +
                   "tap CreditsButton\nwait 0.4\n" + back + back + "tap Stage1Button\nwait 1\n"),
              0)
        << run.Output();
    platform::test::ExpectInOrder(run.Log(),
                                  {"[info] OpenURL => https://dejavu-fonts.github.io/",
                                   "[info] OpenURL => https://packages.debian.org/fluid-soundfont-gm",
                                   "[info] OpenURL => https://opensource.org/license/mit",
                                   "[info] GameManager => RequestInAppReview()"});

    EXPECT_EQ(Play(open + "tap FontsTab\nwait 0.2\ntap DejaVuLink\n"), 2);
    EXPECT_NE(run.Output().find("no active object named \"DejaVuLink\""), std::string::npos) << run.Output();
}

// ---- kept through a kill ---------------------------------------------------------------------------------

// Every setting is saved the moment it changes: the game is killed a second after the last one, long
// before it would quit and save on its own, and the next start has them all.
TEST_F(SettingsRoadTest, EverySettingChangedIsKeptWhenTheGameIsKilledAfterIt) {
    Store();
    const std::string script =
        "wait 1\ntap SettingsButton\nwait 0.3\ntap SafeModeToggle\ntap ReducedMotionToggle\ntap "
        "VibrationToggle\n"
        "press 346 446\nrelease 346 446\nwait 3000\n";  // the effects slider to a quarter
    const fs::path pidFile = run.Folder() / "pid";
    const std::string command =
        run.Command(run.ScriptedArguments(script, "--seed 5")) + " & echo $! > " + pidFile.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 1000 && StoredInt("SafeMode") != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int pid = std::stoi(ReadLines(pidFile).at(0));
    ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(StoredInt("SafeMode"), 1);
    EXPECT_EQ(StoredInt("ReducedMotion"), 1);
    EXPECT_EQ(StoredInt("EnableVibration"), 0);
    EXPECT_NEAR(StoredFloat("SfxVolume"), 0.25f, 0.01f);
}

}  // namespace
