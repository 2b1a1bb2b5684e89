#pragma once
// A World of the ads manager's own: the stand-in ad SDK with a trace, an in-memory preference store, the
// on-screen console built from a template as the scene builds it, and the manager on an object named
// "AdsManager". Time runs at 1/60 s a tick so that minutes of game time pass quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/PlayerSettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Traces.h"
#include "ui/MobileDebug.h"
#include "ui/WelcomePanel.h"

namespace adstest {

inline const char* CONSOLE_JSON = R"({ "name": "Console", "children": [
  { "name": "MobileDebug",
    "components": [ { "type": "MobileDebug", "content": "MobileDebug/Content", "logText": "MobileDebug/Content/Log" } ],
    "children": [ { "name": "Content", "children": [ { "name": "Log", "components": [ { "type": "Text" } ] } ] } ] } ] })";

inline const char* GATE_JSON = R"({ "name": "Gate", "children": [
  { "name": "WelcomePanel",
    "components": [ { "type": "WelcomePanel", "content": "WelcomePanel/Content", "yearOldText": "WelcomePanel/Content/Age",
                      "yearOldSlider": "WelcomePanel/Content/Slider", "acceptButton": "WelcomePanel/Content/Accept" } ],
    "children": [ { "name": "Content", "children": [
      { "name": "Age", "components": [ { "type": "Text", "text": "4" } ] },
      { "name": "Slider", "components": [ { "type": "Slider", "minValue": 4, "maxValue": 100, "value": 4 } ] },
      { "name": "Accept", "components": [ { "type": "Button" } ] } ] } ] } ] })";

/// The manager with the operations the game does not run, and its views, in reach.
class AdsManagerUnderTest : public quibblo::AdsManager {
public:
    using AdsManager::bannerAdView;
    using AdsManager::InitializeAppOpenAds;
    using AdsManager::InitializeNativeAds;
    using AdsManager::InitializeRewardedInterstitialAds;
    using AdsManager::nativeAdView;
    using AdsManager::nativeAdView2;
    using AdsManager::standardBannerAdView;
};

inline platform::World::Settings Step() {
    platform::World::Settings s;
    s.fixedStep = 1.0 / 60.0;
    return s;
}

class AdsFixture : public ::testing::Test {
protected:
    using Mode = platform::DesktopAdSdk::Mode;

    AdsFixture() { world.SetService<platform::PreferenceStore>(&prefs); }

    /// A returning player whose age is known: ads are set up as soon as the SDK lets them.
    static constexpr int ADULT = 30;

    /// Builds the console, the SDK in `mode` and the manager; nothing has run yet. With an age, the player
    /// answered the age gate on an earlier run and that age is stored; without one, this is a first start.
    void Build(Mode mode = Mode::OK, std::optional<int> storedAge = ADULT, bool debug = false) {
        if (storedAge) {
            prefs.SetInt("GDPR", 1);
            prefs.SetInt("PLAYER_YEAR_OLD", *storedAge);
        }
        console = platform::Template::Parse(CONSOLE_JSON, "console.json");
        platform::GameObject* root = console->Instantiate(world, nullptr, nullptr);
        logText = root->Find("MobileDebug/Content/Log")->GetComponent<platform::Text>();
        platform::DesktopAdSdk::Settings s;
        s.mode = mode;
        s.tracePath = TracePath();
        sdk = std::make_unique<platform::DesktopAdSdk>(world, s);
        ads = world.CreateGameObject("AdsManager")->AddComponent<AdsManagerUnderTest>();
        ads->debug = debug;
    }
    std::string TracePath() const { return (folder.Path() / "ads.tsv").string(); }
    /// The player's settings as the scene has them: the World's PlayerSettings service.
    quibblo::PlayerSettings* AddSettings() {
        return world.CreateGameObject("PlayerSettings")->AddComponent<quibblo::PlayerSettings>();
    }
    /// The first-start age gate; Accept gives it an age as the player does.
    void AddGate() {
        gate = platform::Template::Parse(GATE_JSON, "gate.json");
        gateRoot = gate->Instantiate(world, nullptr, nullptr);
    }
    void Accept(float sliderValue) {
        gateRoot->Find("WelcomePanel/Content/Slider")
            ->GetComponent<platform::Slider>()
            ->SetValue(sliderValue);
        gateRoot->Find("WelcomePanel/Content/Accept")->GetComponent<platform::Button>()->onClick.Invoke();
    }
    /// What the test ad of the first active object of that name says about privacy ("Personalised ...",
    /// "Not personalised ..."), or "" when there is none on the screen.
    std::string PrivacyLabel(const char* adName) const {
        const platform::GameObject* ad = world.FindActiveByName(adName);
        if (!ad)
            return "";
        std::vector<platform::Text*> texts;
        ad->GetComponentsInChildren(texts);
        for (const platform::Text* text : texts)
            if (text->GetGameObject().GetName() == "Privacy")
                return text->text;
        return "";
    }
    static bool SaysPersonalised(const std::string& label) { return label.rfind("Personalised", 0) == 0; }
    static bool SaysNotPersonalised(const std::string& label) {
        return label.rfind("Not personalised", 0) == 0;
    }
    /// Trace lines that load or show an ad, or make a view.
    std::vector<std::string> AdCalls(double before = 1e9) const {
        std::vector<std::string> found;
        for (const auto& [time, call] : TimedCalls()) {
            const std::string name = call.substr(0, call.find('\t'));
            const bool ad = name.ends_with("-load") || name.ends_with("-show") || name.ends_with("-create");
            if (ad && time < before)
                found.push_back(call);
        }
        return found;
    }

    void RunFor(double seconds) { RunUntil(world.GameTime() + seconds); }
    void RunUntil(double time) {
        while (world.GameTime() + 1e-9 < time)
            world.Tick();
    }

    /// The console's lines; the first one is the empty line before the first line written.
    std::vector<std::string> Console() const {
        std::vector<std::string> lines;
        std::string all = logText->text;
        std::size_t at = 0;
        for (;;) {
            const std::size_t feed = all.find('\n', at);
            lines.push_back(all.substr(at, feed - at));
            if (feed == std::string::npos)
                return lines;
            at = feed + 1;
        }
    }
    bool ConsoleHas(const std::string& line) const {
        const auto lines = Console();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    /// The trace as "NAME\tARGUMENTS" lines, and with the game time.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const auto& [time, call] : TimedCalls())
            calls.push_back(call);
        return calls;
    }
    std::vector<platform::test::AdsTraceLine> TimedCalls() const {
        return platform::test::ReadAdsTrace(TracePath());
    }
    int CountCalls(const std::string& call) const {
        const auto calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    /// The game time of the first trace line that is `call`, or -1.
    double TimeOf(const std::string& call) const {
        for (const auto& [time, c] : TimedCalls())
            if (c == call)
                return time;
        return -1;
    }

    platform::test::TempFolder folder{"ads"};
    platform::MemoryPreferenceStore prefs;
    platform::LogCapture log;
    platform::World world{Step()};
    platform::EventSystem events{world};
    std::unique_ptr<platform::Template> console;
    std::unique_ptr<platform::DesktopAdSdk> sdk;  // after the World: it goes first
    platform::Text* logText = nullptr;
    AdsManagerUnderTest* ads = nullptr;
    std::unique_ptr<platform::Template> gate;
    platform::GameObject* gateRoot = nullptr;
    const std::string tag = "[DesktopAds] ";
};

}  // namespace adstest
