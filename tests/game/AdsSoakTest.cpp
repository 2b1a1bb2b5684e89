// A soak of the whole game with its ads: random play through real pointer events (menu, drops, taps,
// stop-all, exits, the horror icon, the review prompt, the console and the ads debugger, rewarded ads,
// banner taps, closing test ads by their control or the back action, the player's age corrected) while the
// stand-in ad SDK changes its fault mode every few minutes. Nothing may block: every covering ad closes
// when asked, the sound is muted and the input suspended exactly while one covers the game, the SDK's
// queue stays short, and every performer's voice starts on its stage's loop boundaries (the audio trace).
// No ad says it is personalised for a player under 16: the banner never, and a full-screen ad that opens
// well after the age was corrected has the flags of the corrected age.
//
// QUIBBLO_SOAK_SECONDS sets the game time (default 900 s; the note of the change ran 3600 s);
// QUIBBLO_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "stage/Conductor.h"
#include "stage/Stage.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlOpener.h"
#include "support/TempFolder.h"
#include "support/Traces.h"
#include "ui/MobileDebug.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;
using Mode = DesktopAdSdk::Mode;

double EnvNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

// A rhythm clock as it ran: from the tick it started, the length of its loop.
struct ClockRun {
    double startedAt;
    double loopSeconds;
};

class AdsSoak {
public:
    explicit AdsSoak(unsigned seed) : rng(seed) {
        prefs.SetInt("GDPR", 1);
        age = std::uniform_int_distribution<int>(5, 60)(rng);
        prefs.SetInt("PLAYER_YEAR_OLD", age);
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<UrlOpener>(&urls);
        world.SetService<Application>(&application);
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(audio.get());
        world.AddSystem(audio.get());
        Screen::Set(world, 1280, 720, 1);
        loaded = LoadScene(world, assets, "scenes/main.json");
    }
    ~AdsSoak() {
        sdk.reset();
        world.RemoveSystem(audio.get());
    }

    /// Plays for `seconds` of game time; false at the first broken promise, with `problem` saying which.
    bool Play(double seconds);
    /// Every performer voice start lands on its clock's loop boundaries.
    std::vector<std::string> CheckTheMixStayedInStep();

    bool loaded = false;
    std::string problem;
    int adsClosed = 0, modeChanges = 0, drops = 0, mixesWithAds = 0, ageCorrections = 0;
    std::map<std::string, int> actions;

private:
    void Tick();
    bool Act();
    void ActInStage();
    bool Tap(GameObject* g);
    bool Drag(GameObject* from, GameObject* to);
    Vector2 Pixel(GameObject& g) const;
    GameObject* Find(const std::string& name) const { return world.FindActiveByName(name); }
    /// Whether the test ad of that name on the screen says it is personalised; false without one.
    bool SaysPersonalised(const char* adName) const;
    /// The privacy promise for the ads on the screen now; `opened`: a full-screen ad has just opened.
    void CheckPrivacy(bool opened);
    template <class T>
    T Pick(const std::vector<T>& items) {
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
    }
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }

    std::mt19937 rng;
    test::TempFolder folder{"soak"};
    MemoryPreferenceStore prefs;
    RecordingUrlOpener urls;
    Application application;
    std::unique_ptr<AudioEngine> audio = [this] {
        AudioEngineSettings s;
        s.offline = true;
        s.tracePath = (folder.Path() / "audio.tsv").string();
        return std::make_unique<AudioEngine>(s);
    }();
    World world{World::Settings{1.0 / 240.0, 24, 9}};
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    EventSystem events{world};
    Keyboard keys{world};
    std::unique_ptr<DesktopAdSdk> sdk = std::make_unique<DesktopAdSdk>(world, DesktopAdSdk::Settings{});
    std::vector<ClockRun> clocks;
    bool clockWasRunning = false;
    double nextModeChange = 0;
    int age = 0;
    double ageChangedAt = -1e9;
    bool wasCovering = false;
};

bool AdsSoak::SaysPersonalised(const char* adName) const {
    const GameObject* ad = Find(adName);
    if (!ad)
        return false;
    std::vector<Text*> texts;
    ad->GetComponentsInChildren(texts);
    for (const Text* text : texts)
        if (text->GetGameObject().GetName() == "Privacy")
            return text->text.rfind("Personalised", 0) == 0;
    return false;
}

void AdsSoak::CheckPrivacy(bool opened) {
    // Personalised only for 16 and over (consent, and no do-not-sell). What was loaded under other flags
    // is loaded again at the correction: the old banner goes at once. An ad already on its way to the
    // screen opens as it was loaded (a slow SDK takes up to 7 s to open it).
    const bool personalisedAllowed = age >= 16;
    if (!personalisedAllowed && SaysPersonalised("AdBanner"))
        problem = "a personalised banner for a player of " + std::to_string(age);
    if (opened && world.GameTime() - ageChangedAt > 10 &&
        SaysPersonalised("AdFullScreen") != personalisedAllowed)
        problem = "a full-screen ad with the flags of another age than " + std::to_string(age);
}

Vector2 AdsSoak::Pixel(GameObject& g) const {
    Vector2 c[4];
    g.GetTransform().GetWorldCorners(c);
    return CanvasScaler(Vector2{1280, 720}).CanvasToPixel((c[0] + c[2]) / 2);
}

void AdsSoak::Tick() {
    world.Tick();
    // The sound is off, and the game's input away, exactly while a test ad covers the game.
    if (audio->IsMuted() != sdk->IsCoveringGame() || Input::IsSuspended() != sdk->IsCoveringGame())
        problem = "muted or suspended without a covering ad, or the other way round";
    if (sdk->PendingEvents() > 64)
        problem = "the SDK's events pile up";
    if (sdk->IsCoveringGame() && !wasCovering)
        CheckPrivacy(true);
    wasCovering = sdk->IsCoveringGame();
    quibblo::Stage* stage = quibblo::Stage::Instance.Get();
    quibblo::Conductor* clock = stage ? stage->GetComponent<quibblo::Conductor>() : nullptr;
    const bool running = clock && clock->isPlaying;
    if (running && !clockWasRunning)
        clocks.push_back({world.GameTime(), clock->beatsPerLoop * 60.0 / clock->tempo});
    clockWasRunning = running;
}

bool AdsSoak::Tap(GameObject* g) {
    if (!g)
        return false;
    const Vector2 p = Pixel(*g);
    events.PointerDown(p);
    Tick();
    events.PointerUp(p);
    Tick();
    return true;
}

bool AdsSoak::Drag(GameObject* from, GameObject* to) {
    if (!from || !to)
        return false;
    const Vector2 a = Pixel(*from), b = Pixel(*to);
    events.PointerDown(a);
    Tick();
    for (int i = 1; i <= 24; ++i) {
        events.PointerMove(a + (b - a) * (static_cast<float>(i) / 24));
        Tick();
    }
    events.PointerUp(b);
    Tick();
    return true;
}

bool AdsSoak::Act() {
    if (sdk->IsCoveringGame()) {
        // The player looks at the ad for a while, then closes it by its control or the back action.
        const double until = world.GameTime() + Uniform(0.5, 7);
        while (world.GameTime() < until)
            Tick();
        if (Uniform(0, 1) < 0.3)
            sdk->HandleBackAction();
        else
            Tap(Find("AdCloseButton"));
        Tick();
        if (sdk->IsCoveringGame() && Find("AdCloseButton")) {
            problem = "a test ad did not close when asked";
            return false;
        }
        ++adsClosed;
        return true;
    }
    if (sdk->Overlay().IsDebuggerShown())
        return Tap(Find("AdDebuggerCloseButton"));
    if (quibblo::MobileDebug* console = quibblo::MobileDebug::Instance(); console && console->IsShown()) {
        if (Uniform(0, 1) < 0.4)
            return Tap(Find("AdsDebugButton"));
        console->Hide();
        return true;
    }
    if (Find("LikeButton"))
        return Tap(Find(Uniform(0, 1) < 0.5 ? "LikeButton" : "DislikeButton"));
    if (Find("Stage1Button") && !quibblo::Stage::Instance)
        return Tap(Find(Pick<std::string>({"Stage1Button", "Stage2Button", "Stage4Button"})));
    ActInStage();
    return true;
}

void AdsSoak::ActInStage() {
    const double roll = Uniform(0, 100);
    quibblo::Stage* stage = quibblo::Stage::Instance.Get();
    if (!stage)
        return;
    if (roll < 50) {
        const int icon = Uniform(0, 1) < 0.04 ? 999 : std::uniform_int_distribution<int>(1, 20)(rng);
        drops += Drag(Find("LoopIcon " + std::to_string(icon)),
                      Find("IdleGuy " + std::to_string(std::uniform_int_distribution<int>(1, 7)(rng))))
                     ? 1
                     : 0;
    } else if (roll < 68) {
        Tap(Find("Beatboxer " + std::to_string(std::uniform_int_distribution<int>(1, 7)(rng))));
    } else if (roll < 78) {
        mixesWithAds += quibblo::AdsManager::Instance()->IsThisTimeCanShowFullScreenAds() ? 1 : 0;
        Tap(Find("StopAllLoopButton"));
    } else if (roll < 84) {
        Tap(Find("ExitButton"));
    } else if (roll < 87) {
        ++actions["banner tap"];
        Tap(Find("AdBanner"));
    } else if (roll < 90) {
        ++actions["F12"];
        keys.Press(KeyCode::F12);
        Tick();
    } else if (roll < 92) {
        ++actions["corner taps"];
        for (int i = 0; i < 5; ++i) {
            events.PointerDown(10, 10);
            Tick();
            events.PointerUp(10, 10);
            Tick();
        }
    } else if (roll < 94) {
        ++actions["rewarded"];
        quibblo::AdsManager::Instance()->ShowRewardedAds(quibblo::AdsManager::RewardedAdsType::COIN);
    } else if (roll < 95.5) {
        // The age corrected in the settings, as a grown-up does for a child who gave the wrong one.
        ++ageCorrections;
        // Ages on either side of each flag's limit (13 for a child, 16 for consent), and the ends.
        age = Pick<int>({4, 9, 12, 13, 15, 16, 30, 100});
        ageChangedAt = world.GameTime();
        quibblo::PlayerSettings::AcceptAge(world, age);
    } else {
        const double until = world.GameTime() + Uniform(2, 20);
        while (world.GameTime() < until)
            Tick();
    }
}

bool AdsSoak::Play(double seconds) {
    const std::vector<Mode> modes{Mode::OK,         Mode::INIT_FAILS, Mode::NO_FILL,
                                  Mode::OPEN_FAILS, Mode::SLOW,       Mode::SILENT};
    nextModeChange = Uniform(120, 300);
    while (world.GameTime() < seconds && problem.empty()) {
        if (world.GameTime() >= nextModeChange) {
            sdk->SetMode(Pick(modes));
            ++modeChanges;
            nextModeChange = world.GameTime() + Uniform(120, 300);
        }
        const double until = world.GameTime() + Uniform(0.3, 3);
        while (world.GameTime() < until)
            Tick();
        CheckPrivacy(false);
        if (!Act())
            break;
    }
    return problem.empty();
}

std::vector<std::string> AdsSoak::CheckTheMixStayedInStep() {
    constexpr long long RATE = 48000;
    const long long latency = audio->LatencySamples();
    std::vector<std::string> faults;
    std::size_t run = 0;
    long long origin = -1;
    for (const test::AudioTraceLine& t : test::ReadAudioTrace(folder / "audio.tsv")) {
        if (t.what != "start" || t.path.find("/Beatboxer ") == std::string::npos)
            continue;
        const long long sample = t.sample;
        const std::string line = std::to_string(sample) + " " + t.path + " " + t.clip;
        const double time = static_cast<double>(sample - latency) / RATE;
        // The clock run this start belongs to: the last one started at or before it.
        while (run + 1 < clocks.size() && clocks[run + 1].startedAt <= time + 1e-6) {
            ++run;
            origin = -1;
        }
        if (clocks.empty() || clocks[run].startedAt > time + 1e-6) {
            faults.push_back("a performer started with no clock running: " + line);
            continue;
        }
        if (origin < 0)
            origin = sample;
        const long long loop = static_cast<long long>(clocks[run].loopSeconds * RATE + 0.5);
        if ((sample - origin) % loop != 0)
            faults.push_back("off the loop boundary by " + std::to_string((sample - origin) % loop) +
                             " samples: " + line);
    }
    return faults;
}

TEST(AdsSoakTest, RandomPlayWithChangingFaultModesNeverBlocksAndTheMixStaysInStep) {
    const double seconds = EnvNumber("QUIBBLO_SOAK_SECONDS", 900);
    const auto seed = static_cast<unsigned>(EnvNumber("QUIBBLO_SOAK_SEED", 17));
    LogCapture log;
    AdsSoak soak(seed);
    ASSERT_TRUE(soak.loaded);
    EXPECT_TRUE(soak.Play(seconds)) << soak.problem;
    const std::vector<std::string> faults = soak.CheckTheMixStayedInStep();
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    for (const std::string& line : log.Texts(LogLevel::ERROR))
        ADD_FAILURE() << "an error line: " << line;
    std::printf(
        "soak of %.0f s, seed %u: %d drops, %d ads closed, %d mode changes, %d ends of a mix with an "
        "interstitial due, %d age corrections\n",
        seconds, seed, soak.drops, soak.adsClosed, soak.modeChanges, soak.mixesWithAds, soak.ageCorrections);
    EXPECT_GT(soak.drops, 0);
    EXPECT_GT(soak.adsClosed, 0);
    EXPECT_GT(soak.ageCorrections, 0);
}

}  // namespace
