// The latency calibration: what a set of taps says (the median offset from the clicks as heard, wild
// taps left out, too few good ones keeping the old value), and the panel's eight clicks, a beat apart,
// with taps on them stored as the player's calibration.
#include "ui/CalibrationPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"

using namespace platform;

namespace quibblo {
namespace {

using Measurement = CalibrationPanel::Measurement;
constexpr double BEAT = CalibrationPanel::BEAT;
constexpr double KNOWN = 0.0357;  // the engine's own latency

// Click times as Measure takes them: the moments the clicks are played, without the known latency.
std::vector<double> Clicks() {
    std::vector<double> c;
    for (int k = 0; k < CalibrationPanel::CLICKS; ++k)
        c.push_back(2.0 + k * BEAT);
    return c;
}

// Taps `late` seconds after each click is heard (click + KNOWN), one entry per click.
std::vector<double> TapsAt(const std::vector<double>& late) {
    std::vector<double> taps;
    const auto clicks = Clicks();
    // KNOWN is added here and given to Measure as well, so the two cancel out: a tap at 2.0 +
    // 0.0357 + 0.15 must be measured as 0.15 late. A list longer than the clicks starts again at
    // the first one.
    for (std::size_t k = 0; k < late.size(); ++k)
        taps.push_back(clicks[k % clicks.size()] + KNOWN + late[k]);
    return taps;
}

// The rows fix the limit between too few and enough: five good taps give a result, four do not,
// whether only four were made or the other four were wild.
TEST(CalibrationMeasureTest, TheMedianOffsetOfTheGoodTapsFromTheClicksAsHeard) {
    // In the row with two wild taps the sorted offsets are -0.2, 0.09, 0.1, 0.1, 0.1, 0.1, 0.11
    // and 0.32. Their median is 0.1, so 0.32 and -0.2 lie far from it and six good taps remain.
    const struct {
        const char* what;
        std::vector<double> late;
        bool usable;
        int good;
        double offset;
    } cases[] = {
        {"on every click, 150 ms late", {0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15}, true, 8, 0.15},
        {"a player's spread", {0.14, 0.16, 0.15, 0.13, 0.17, 0.15, 0.12, 0.18}, true, 8, 0.15},
        {"ahead of the clicks", {-0.03, -0.02, -0.04, -0.03, -0.03}, true, 5, -0.03},
        {"two wild taps left out", {0.1, 0.1, 0.11, 0.09, 0.1, 0.1, 0.32, -0.2}, true, 6, 0.1},
        {"four taps are too few", {0.15, 0.15, 0.15, 0.15}, false, 4, 0},
        {"half of them wild", {0.1, 0.1, 0.1, 0.1, 0.33, -0.3, 0.33, -0.3}, false, 4, 0},
        {"no taps", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        const Measurement m = CalibrationPanel::Measure(TapsAt(c.late), Clicks(), BEAT, KNOWN);
        EXPECT_EQ(m.taps, static_cast<int>(c.late.size())) << c.what;
        EXPECT_EQ(m.goodTaps, c.good) << c.what;
        EXPECT_EQ(m.usable, c.usable) << c.what;
        // The offset of an unusable measurement is not checked; the 0 in those rows only fills the
        // column.
        if (c.usable) {
            EXPECT_NEAR(m.offset, c.offset, 1e-9) << c.what;
        }
    }
    // A tap is the answer to the click heard nearest to it, whichever of its neighbours that is.
    const std::vector<double> between = {2.0 + KNOWN + 0.3, 2.0 + KNOWN + BEAT - 0.3};
    EXPECT_EQ(CalibrationPanel::Measure(between, Clicks(), BEAT, KNOWN).goodTaps, 0)
        << "0.3 s after one click and 0.3 s before the next are a beat apart in offset";
}

// Object references are paths that start below the canvas. The clickSource is the panel's own
// object, since the AudioSource sits beside the CalibrationPanel component.
std::string PanelJson() {
    return R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "CalibrationPanel",
        "components": [ { "type": "CalibrationPanel", "content": "CalibrationPanel/Content",
                          "startButton": "CalibrationPanel/Content/Start", "tapPad": "CalibrationPanel/Content/Pad",
                          "statusText": "CalibrationPanel/Content/Status", "clickSource": "CalibrationPanel" },
                        { "type": "AudioSource", "playOnAwake": false } ],
        "children": [ { "name": "Content", "children": [
          { "name": "Start", "components": [ { "type": "Image" }, { "type": "Button" } ] },
          { "name": "Pad", "components": [ { "type": "Image" }, { "type": "TapPad" } ] },
          { "name": "Status", "components": [ { "type": "Text" } ] } ] } ] } ] })";
}

// Runs the real panel in a world that has preferences and an application but no audio engine, so
// no known latency is taken off the taps. The services and the player's settings are in place
// before the panel is instantiated.
class CalibrationPanelTest : public ::testing::Test {
protected:
    // One tick of game time, about 4.2 ms; it is also the precision with which Measure can place a
    // tap.
    static constexpr double DT = 1.0 / 240.0;

    CalibrationPanelTest() {
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<Application>(&app);
        settings = world.CreateGameObject("PlayerSettings")->AddComponent<PlayerSettings>();
        // The old calibration, which must survive the tests where nothing is stored; the status
        // text shows it as +40 ms.
        settings->SetAudioLatencyOffset(0.04f);
        scene = Template::Parse(PanelJson(), "calibration.json");
        GameObject* root = scene->Instantiate(world, nullptr, nullptr);
        panel = root->Find("CalibrationPanel")->GetComponent<CalibrationPanel>();
        status = root->Find("CalibrationPanel/Content/Status")->GetComponent<Text>();
        // 200 interleaved values make 100 stereo frames.
        AudioClip::FillStereo(click, std::vector<float>(200, 0.5f));
        panel->click = &click;  // an asset in the game; here one made in code
        world.Tick(DT);
    }
    /// Runs a measurement, tapping `late` seconds after each of the first `taps` clicks.
    void Measure(double late, int taps) {
        panel->Show();
        panel->StartMeasuring();
        // Taken right after the measurement starts, because the clicks are expected at start +
        // LEAD_IN and then one BEAT apart.
        const double start = world.GameTime();
        int tapped = 0;
        // The limit of 20 seconds of game time ends the loop even if the panel never finishes
        // measuring.
        while (panel->IsMeasuring() && world.GameTime() < start + 20) {
            world.Tick(DT);
            // With late = 0.12, the third tap (tapped = 2) is due at start + LEAD_IN + 2 * BEAT +
            // 0.12.
            const double next = start + CalibrationPanel::LEAD_IN + tapped * BEAT + late;
            // The tap falls on the first tick at or after its due time, so it can come up to one
            // DT late. The 1e-9 absorbs rounding in the summed game time, which could otherwise
            // push a tap due exactly on a tick to the next one.
            if (tapped < taps && world.GameTime() + 1e-9 >= next) {
                panel->Tap();
                ++tapped;
            }
        }
    }

    // The members down to log are declared before the world and so destroyed after it: the world
    // is given pointers to prefs and app, and the panel one to click.
    AudioClip click{"Click", 48000};
    MemoryPreferenceStore prefs;
    Application app;
    LogCapture log;
    World world;
    std::unique_ptr<Template> scene;
    PlayerSettings* settings = nullptr;
    CalibrationPanel* panel = nullptr;
    Text* status = nullptr;
};

TEST_F(CalibrationPanelTest, TapsOnTheClicksAreStoredAsThePlayersCalibration) {
    Measure(0.12, 8);
    // The tolerance is one tick, since every tap waits for the tick after its due time.
    EXPECT_NEAR(settings->AudioLatencyOffset(), 0.12, DT) << "no engine here: nothing known to take off";
    EXPECT_NEAR(prefs.GetFloat(PlayerSettings::AUDIO_LATENCY_OFFSET_KEY, 0), settings->AudioLatencyOffset(),
                1e-6);
    // Checks the beginning of the text only: the wait for a tick can add up to about 4 ms, so the
    // number may be anything from +120 to +124.
    EXPECT_EQ(status->text.rfind("Your sound comes +12", 0), 0u) << status->text;
}

TEST_F(CalibrationPanelTest, TooFewTapsKeepTheOldValueAndSaySo) {
    // All three taps are equally late and agree with each other, so it is their number that makes
    // the result unusable.
    Measure(0.3, 3);
    EXPECT_FLOAT_EQ(settings->AudioLatencyOffset(), 0.04f);
    EXPECT_EQ(status->text, "Only 3 of your 3 taps were on a click: the setting stays at +40 ms. Try again?");
}

TEST_F(CalibrationPanelTest, EscapeClosesThePanelHalfwayAndStoresNothing) {
    panel->Show();
    panel->StartMeasuring();
    // 600 ticks are 2.5 seconds, with a tap on every 90th, seven in all (i = 0, 90, ... 540).
    for (int i = 0; i < 600; ++i) {
        world.Tick(DT);
        if (i % 90 == 0)
            panel->Tap();
    }
    // Back does what the Escape key does. The panel must use it up, or the same press would also
    // ask the game to quit.
    app.Back();
    EXPECT_FALSE(panel->isShown());
    EXPECT_FALSE(panel->IsMeasuring());
    EXPECT_FALSE(app.QuitRequested()) << "the panel took the back action";
    // Ten more seconds of game time, to catch a measurement that goes on and stores its result
    // after the panel has closed.
    for (int i = 0; i < 2400; ++i)
        world.Tick(DT);
    EXPECT_FLOAT_EQ(settings->AudioLatencyOffset(), 0.04f);
    app.Back();
    EXPECT_TRUE(app.QuitRequested()) << "once the panel is closed, Escape is the game's again";
}

}  // namespace
}  // namespace quibblo
