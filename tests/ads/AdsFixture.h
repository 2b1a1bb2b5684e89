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
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Traces.h"
#include "ui/MobileDebug.h"

namespace adstest {

inline const char* CONSOLE_JSON = R"({ "name": "Console", "children": [
  { "name": "MobileDebug",
    "components": [ { "type": "MobileDebug", "content": "MobileDebug/Content", "logText": "MobileDebug/Content/Log" } ],
    "children": [ { "name": "Content", "children": [ { "name": "Log", "components": [ { "type": "Text" } ] } ] } ] } ] })";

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

    /// Builds the console, the SDK in `mode` and the manager; nothing has run yet.
    void Build(Mode mode = Mode::OK, std::optional<int> storedAge = std::nullopt, bool debug = false) {
        if (storedAge)
            prefs.SetInt("PLAYER_YEAR_OLD", *storedAge);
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
    const std::string tag = "[DesktopAds] ";
};

}  // namespace adstest
