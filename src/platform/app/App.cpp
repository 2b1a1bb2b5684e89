#include "platform/app/App.h"
#include "platform/app/Application.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/app/Script.h"
#include "platform/app/ScriptRunner.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/ExportRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GameWindow.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/DesktopVibration.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/UserFolders.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace platform {

namespace {

std::string DefaultAssetsFolder(const char* argv0) {
    if (const char* env = std::getenv("QUIBBLO_ASSETS"))
        return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    return (exe.parent_path() / "assets").string();
}

// The largest window or surface side the program takes; the renderer may take less (see Main).
constexpr int MAX_SIZE = 16384;

bool ParseSize(const std::string& text, int& w, int& h) {
    const char* end = text.data() + text.size();
    auto [x, e1] = std::from_chars(text.data(), end, w);
    if (e1 != std::errc() || x == end || *x != 'x')
        return false;
    auto [last, e2] = std::from_chars(x + 1, end, h);
    return e2 == std::errc() && last == end && w > 0 && h > 0 && w <= MAX_SIZE && h <= MAX_SIZE;
}

// Seconds given on the command line: a finite number from `least` to `most` (below it, when
// `belowMost`). Empty when they are, else what is wrong with them.
std::string CheckSeconds(const std::string& text, double least, double most, bool belowMost, double& out) {
    const char* end = text.data() + text.size();
    auto [last, ec] = std::from_chars(text.data(), end, out);
    if (ec == std::errc() && last == end && std::isfinite(out) && out >= least &&
        (belowMost ? out < most : out <= most))
        return "";
    return fmt::format("expected seconds from {0} to {1}{2}, not \"{3}\"", least,
                       belowMost ? "less than " : "", most, Abridged(text));
}

CLI::Validator Seconds(double least, double most, bool belowMost) {
    return CLI::Validator(
        [=](std::string& text) {
            double ignored = 0;
            return CheckSeconds(text, least, most, belowMost, ignored);
        },
        "");
}

// Escape, and the back button of a phone (SDL reports it as AC_BACK): the game decides what it does.
bool IsBackAction(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && !e.key.repeat &&
           (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
}

// Everything one run owns, torn down in reverse order of building.
struct Run {
    AppOptions options;
    std::unique_ptr<FileLogSink> fileLog;
    StderrLogSink stderrLog;
    std::unique_ptr<PreferenceStore> prefs;
    UserFolders folders;
    DesktopUrlOpener urls;
    DesktopVibration vibration;
    Application application;
    std::unique_ptr<Assets> assets;
    ExportRenderer exporter;  // before the engine that writes into it
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<World> world;
    std::unique_ptr<EventSystem> events;
    std::unique_ptr<Keyboard> keys;
    std::unique_ptr<DesktopAdSdk> ads;  // goes before the World, like the event system
    std::unique_ptr<ScriptRunner> script;
    double steadyDrift = -1;  // the largest gap between the game and device clocks after start-up

    ~Run() {
        ads.reset();
        keys.reset();
        events.reset();
        world.reset();
        audio.reset();
        Log::RemoveSink(&stderrLog);
        if (fileLog)
            Log::RemoveSink(fileLog.get());
    }

    // Quitting as a player would: every component hears of it, everything is torn down, the
    // preferences reach the disk.
    void Quit() {
        if (!world)
            return;
        if (audio && audio->HasDevice() && steadyDrift >= 0)
            Log::Info(fmt::format(
                "AudioEngine => after the first second the game clock kept within {:.3f} ms of the "
                "device's (at most {:.3f} ms, start-up included); {} late starts",
                steadyDrift * 1000.0, audio->MaxDriftSeconds() * 1000.0, audio->LateCommands()));
        world->Quit();
        ads.reset();
        keys.reset();
        events.reset();
        world.reset();
        if (prefs)
            prefs->Save();
    }
};

}  // namespace

int App::Main(int argc, char** argv, const GameSetup& game) {
    Run run;
    AppOptions& o = run.options;
    CLI::App cli{"Quibblo: drag loops onto the characters and build a mix that stays in time."};
    std::string size = "1280x720";
    std::vector<std::string> screenshotAt;
    cli.add_flag("--headless", o.headless, "run without a window or audio device, as fast as the ticks run");
    cli.add_option("--dt", o.dt, "the logic step in seconds (default 1/240, at most 0.25)")
        ->check(Seconds(AppOptions::MIN_STEP, AppOptions::MAX_STEP, false));
    cli.add_option("--seed", o.seed, "seed of the shared random generator, for a repeatable run");
    cli.add_option("--data", o.dataFolder,
                   "folder of the stored preferences (default: the user's data folder)");
    cli.add_option("--log", o.logFile, "write every log line to this file");
    cli.add_option("--script", o.scriptFile, "play scripted input from this file (see the README)");
    cli.add_option("--seconds", o.seconds, "run this long in game time (less than a day), then quit")
        ->check(Seconds(0, MAX_GAME_SECONDS, true));
    cli.add_option("--size", size, "window or surface size WxH (default 1280x720)");
    cli.add_option("--screenshot-at", screenshotAt, "S FILE: write a screenshot at game time S")->expected(2);
    cli.add_option("--record", o.recordFile, "write the master output to this WAV file");
    cli.add_option("--audio-trace", o.audioTraceFile, "write one line per voice start and stop to this file");
    cli.add_option("--audio-buffer", o.audioBuffer, "audio device buffer in frames (at most 512)")
        ->check(CLI::Range(16, 512));
    cli.add_option("--assets", o.assetsFolder, "the asset folder (default: assets beside the program)");
    cli.add_option("--demo", o.demo, "show an engine demo scene instead of the game (ui)");
    cli.add_option("--ads", o.adsMode, "how the stand-in ad SDK answers (default ok)")
        ->check(CLI::IsMember({"ok", "init-fails", "no-fill", "open-fails", "slow", "silent"}));
    cli.add_option("--ads-trace", o.adsTraceFile, "write one line per ad SDK call and event to this file");
    cli.add_flag("--ads-debug", o.adsDebug, "the ads manager writes its detailed lines to the log");
    cli.set_version_flag("--version", std::string("quibblo ") + QUIBBLO_VERSION);
    if (game.addOptions)
        game.addOptions(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0; every bad option has status 1.
        return cli.exit(e) == 0 ? 0 : 1;
    }
    if (!ParseSize(size, o.width, o.height)) {
        std::fprintf(stderr, "--size: expected WxH from 1x1 to %dx%d, such as 1280x720, not \"%s\"\n",
                     MAX_SIZE, MAX_SIZE, Abridged(size).c_str());
        return 1;
    }
    if (!screenshotAt.empty()) {
        std::string problem = CheckSeconds(screenshotAt[0], 0, MAX_GAME_SECONDS, true, o.screenshotAt);
        if (!problem.empty()) {
            std::fprintf(stderr, "--screenshot-at: %s\n", problem.c_str());
            return 1;
        }
        o.screenshotFile = screenshotAt[1];
    }

    Log::AddSink(&run.stderrLog);
    if (!o.logFile.empty()) {
        auto sink = std::make_unique<FileLogSink>(o.logFile);
        if (!sink->IsOpen()) {
            Log::Error("Cannot write the log file " + o.logFile);
            return 1;
        }
        run.fileLog = std::move(sink);
        Log::AddSink(run.fileLog.get());
    }

    if (game.configure && !game.configure(o))
        return 1;

    std::optional<Script> script;
    if (!o.scriptFile.empty()) {
        std::ifstream in(o.scriptFile, std::ios::binary);
        if (!in) {
            Log::Error("Cannot read the script " + o.scriptFile);
            return 2;
        }
        ScriptError error;
        script = Script::Read(in, o.dt, error);
        if (!script) {
            Log::Error(error.Describe(o.scriptFile));
            return 2;
        }
    }

    // Services.
    std::string data = o.dataFolder.empty() ? FilePreferenceStore::DefaultFolder() : o.dataFolder;
    if (o.memoryOnly) {
        data.clear();
        run.prefs = std::make_unique<MemoryPreferenceStore>();
    } else if (data.empty()) {
        Log::Warning("No folder for the stored preferences; settings will not be kept");
        run.prefs = std::make_unique<MemoryPreferenceStore>();
    } else {
        run.prefs = std::make_unique<FilePreferenceStore>(data);
    }
    World::Settings ws;
    ws.fixedStep = o.dt;
    ws.seed = o.seed;
    run.world = std::make_unique<World>(ws);
    World& world = *run.world;
    run.assets = std::make_unique<Assets>(
        o.assetsFolder.empty() ? DefaultAssetsFolder(argv[0]) : o.assetsFolder, &world);
    run.assets->decodePictures = o.exportFile.empty();  // an export never draws

    AudioEngineSettings as;
    as.offline = o.headless;
    as.bufferFrames = o.audioBuffer;
    as.recordPath = o.recordFile;
    as.tracePath = o.audioTraceFile;
    as.mixerPath = run.assets->FullPath("audio/mixer.json");
    run.audio = std::make_unique<AudioEngine>(as);
    if (!o.exportFile.empty()) {
        std::string error;
        const ExportRenderer::Tags tags{o.exportTitle, "Quibblo", std::string("Quibblo ") + QUIBBLO_VERSION,
                                        ""};
        if (!run.exporter.Open(o.exportFile, as.sampleRate, tags, error)) {
            Log::Error("Cannot export to " + o.exportFile + ": " + error);
            return 1;
        }
        run.exporter.SetProgressStream(o.exportProgress ? stdout : nullptr);
        run.audio->SetOutputTap(&run.exporter);
        world.SetService<ExportRenderer>(&run.exporter);
    }

    world.SetService<PreferenceStore>(run.prefs.get());
    run.folders.data = data;
    world.SetService<UserFolders>(&run.folders);
    run.urls.SetHeadless(o.headless);
    world.SetService<UrlOpener>(&run.urls);
    world.SetService<Vibration>(&run.vibration);
    run.application.headless = o.headless;
    world.SetService<Application>(&run.application);
    world.SetService<Assets>(run.assets.get());
    world.SetService<AudioEngine>(run.audio.get());
    world.AddSystem(run.audio.get());

    // The screen: a window, or an off-screen surface drawn by the software renderer.
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<HeadlessSurface> surface;
    if (o.headless) {
        surface = std::make_unique<HeadlessSurface>(o.width, o.height);
        if (!surface->IsValid()) {
            Log::Error(std::string("Cannot make the off-screen surface: ") + SDL_GetError());
            return 1;
        }
        Screen::Set(world, o.width, o.height, 1.0f);
    } else {
        // The window says why when it cannot open (no display, no renderer).
        window = std::make_unique<GameWindow>("Quibblo", o.width, o.height);
        if (!window->IsOpen())
            return 1;
        Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
    }
    SDL_Renderer* sdlRenderer = window ? window->GetRenderer() : surface->GetRenderer();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdlRenderer, &info) == 0 && info.max_texture_width > 0 &&
        (Screen::Width() > info.max_texture_width || Screen::Height() > info.max_texture_height)) {
        Log::Error("--size: {0}x{1} pixels is larger than this renderer draws ({2}x{3})", Screen::Width(),
                   Screen::Height(), info.max_texture_width, info.max_texture_height);
        return 1;
    }
    Renderer renderer(sdlRenderer, *run.assets);
    run.events = std::make_unique<EventSystem>(world);
    EventSystem& events = *run.events;
    run.keys = std::make_unique<Keyboard>(world);
    DesktopAdSdk::Settings adSettings;
    DesktopAdSdk::ParseMode(o.adsMode, adSettings.mode);
    adSettings.tracePath = o.adsTraceFile;
    adSettings.seed = o.seed;
    run.ads = std::make_unique<DesktopAdSdk>(world, adSettings);

    if (!o.demo.empty()) {
        if (o.demo != "ui") {
            Log::Error("There is no demo named \"" + Abridged(o.demo) + "\" (try: ui)");
            return 1;
        }
        if (!LoadScene(world, *run.assets, "scenes/demo_ui.json"))
            return 1;
    } else if (game.start && !game.start(world, *run.assets, o)) {
        return 1;
    }

    ScriptRunner::Hooks hooks;
    hooks.pointer = [&events](PointerAction action, Vector2 pixel) {
        switch (action) {
            case PointerAction::DOWN:
                events.PointerDown(pixel);
                break;
            case PointerAction::MOVE:
                events.PointerMove(pixel);
                break;
            case PointerAction::UP:
                events.PointerUp(pixel);
                break;
        }
    };
    hooks.locate = [&world](const std::string& name, Vector2& pixel) {
        GameObject* g = world.FindActiveByName(name);
        Camera* camera = Camera::Main();
        if (!g || !camera)
            return false;
        const RectTransform& t = g->GetTransform();
        Vector3 centre = t.TransformPoint(Vector3(t.GetRect().Center(), 0));
        Vector3 screen = camera->WorldToScreenPoint(centre);
        // The camera counts pixels from the bottom; scripts count them from the top, as in a picture.
        pixel = {screen.x, static_cast<float>(Screen::Height()) - screen.y};
        return true;
    };
    bool screenshotLost = false;
    hooks.screenshot = [&](const std::string& file) {
        renderer.Draw(world);
        if (!SaveScreenshot(sdlRenderer, file))
            screenshotLost = true;
    };
    if (script)
        run.script = std::make_unique<ScriptRunner>(std::move(*script), o.scriptFile, hooks);

    int status = 0;
    bool screenshotTaken = false;
    auto timeUp = [&]() { return o.seconds >= 0 && world.GameTime() + GAME_TIME_TOLERANCE >= o.seconds; };
    // One tick with the script around it; false when the run is over.
    auto step = [&]() {
        if (run.script) {
            if (!run.script->BeforeTick()) {
                Log::Error(run.script->Error());
                status = 2;
                return false;
            }
            if (run.script->QuitRequested())
                return false;
        }
        world.Tick();
        if (run.script)
            run.script->AfterTick();
        if (!screenshotTaken && o.screenshotAt >= 0 &&
            world.GameTime() + GAME_TIME_TOLERANCE >= o.screenshotAt) {
            screenshotTaken = true;
            hooks.screenshot(o.screenshotFile);
        }
        return !timeUp() && !run.application.QuitRequested();
    };

    if (o.headless) {
        // No wall clock: ticks run back to back. Without --seconds a scripted run ends with its script,
        // and an unscripted one after ten seconds of game time.
        if (o.seconds < 0 && !run.script)
            o.seconds = 10.0;
        while (!timeUp()) {
            if (run.script && o.seconds < 0 && run.script->Finished())
                break;
            if (!step())
                break;
        }
    } else {
        bool running = true;
        // The first frame loads every picture and text it shows; draw it before the clocks start, so
        // that loading does not leave the game clock behind the device's at the start.
        renderer.Draw(world);
        window->Present();
        double audioStart = -1;
        auto last = std::chrono::steady_clock::now();
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (IsBackAction(e)) {
                    if (!run.ads->HandleBackAction())  // a full-screen ad takes it first
                        run.application.Back();
                } else if (!window->HandleEvent(e)) {
                    events.FeedSdlEvent(e);
                    run.keys->FeedSdlEvent(e);
                }
            }
            if (window->QuitRequested())
                break;
            Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
            auto now = std::chrono::steady_clock::now();
            double wall = std::chrono::duration<double>(now - last).count();
            last = now;
            // The audio device's clock is the master when there is one: the game runs the ticks that
            // bring its clock up to the device's, so the two never drift apart.
            int due;
            if (run.audio->PacesClock()) {
                if (audioStart < 0)
                    audioStart = run.audio->AudioClockSeconds();
                double behind = run.audio->AudioClockSeconds() - audioStart - world.GameTime();
                due = std::clamp(static_cast<int>(std::floor(behind / o.dt)) + 1, 0,
                                 world.GetSettings().maxTicksPerFrame);
            } else {
                due = world.TicksDue(wall);
            }
            for (int i = 0; i < due && running; ++i)
                running = step();
            if (run.audio->PacesClock() && world.GameTime() > 1.0) {
                // After the ticks of a frame the game clock is ahead of the device's by less than a tick.
                double gap = std::fabs(run.audio->AudioClockSeconds() - audioStart - world.GameTime());
                run.steadyDrift = std::max(run.steadyDrift, gap);
            }
            renderer.Draw(world);
            window->Present();
        }
    }
    if (o.screenshotAt >= 0 && !screenshotTaken && status == 0) {
        Log::Error("--screenshot-at: the run ended at {0:.3f} s of game time, before the screenshot at {1} s",
                   world.GameTime(), o.screenshotAt);
        screenshotLost = true;
    }
    run.Quit();
    // The run went to its end; an output it was asked for and lost (its error line said which) still
    // makes it a failure for whoever asked.
    const bool logLost = run.fileLog && run.fileLog->Lost();
    const bool audioLost = run.audio->FinishOutputs();
    bool exportLost = false;
    if (!o.exportFile.empty()) {
        std::string error;
        exportLost = !run.exporter.Finish(status == 0, error) && status == 0;
        if (exportLost)
            Log::Error("Cannot export to " + o.exportFile + ": " + error);
    }
    if (status == 0 && (screenshotLost || logLost || audioLost || exportLost))
        status = 3;
    return status;
}

}  // namespace platform
