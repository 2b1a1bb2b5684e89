/*
 * Builds the services of one run, ticks its World, and turns what went wrong into an exit status.
 * Control passes from StartServices through StartGame to repeated Step calls and then Finish, and
 * a step that fails leaves its code in the shared status member. The World is handed plain
 * pointers to objects that AppRun owns, so teardown has to drop the World before those objects.
 * Options are read from the member each time, because the game's configure callback may change
 * them after construction.
 */
#include "platform/app/AppRun.h"
#include "platform/app/AssetFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/app/WindowMemory.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/i18n/LanguageSetting.h"
#include "platform/i18n/Translator.h"
#include "platform/media/SpriteDecoder.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/DiskSync.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/web/PageLocator.h"

namespace platform {

AppRun::AppRun(AppOptions options_, const GameSetup& game_) : options(std::move(options_)), game(game_) {}

// The two global callbacks go first, since they reach into this object's World and preferences.
// After a normal Finish the World and its input objects are already null and their resets do
// nothing; after a failed start this is where they are released. The log sinks are unhooked last,
// so the teardown above can still log, and before the members they point to are destroyed.
AppRun::~AppRun() {
    PageLocator::Set({});
    DiskSync::SetBeforePageLeaves({});
    ads.reset();
    keys.reset();
    events.reset();
    world.reset();
    audio.reset();
    if (stderrLogAdded)
        Log::RemoveSink(&stderrLog);
    if (fileLog)
        Log::RemoveSink(fileLog.get());
}

// The order matters: the log comes first so later failures can be reported, and configure runs
// before the script and the World because both use options it may change, such as dt.
bool AppRun::StartServices(const char* argv0) {
    if (!StartLog()) {
        status = 1;
        return false;
    }
    if (game.configure && !game.configure(options)) {
        status = 1;
        return false;
    }
    if (!ReadScript()) {
        status = 2;
        return false;
    }
    if (!StartWorld(argv0)) {
        status = 1;
        return false;
    }
    return true;
}

// The stderr sink is registered before the file is opened, so a file that cannot be written is
// still reported there. Log gets a plain pointer to each sink while AppRun keeps ownership.
bool AppRun::StartLog() {
    Log::AddSink(&stderrLog);
    stderrLogAdded = true;
    if (options.logFile.empty())
        return true;
    auto sink = std::make_unique<FileLogSink>(options.logFile);
    if (!sink->IsOpen()) {
        Log::Error("Cannot write the log file " + options.logFile);
        return false;
    }
    fileLog = std::move(sink);
    Log::AddSink(fileLog.get());
    return true;
}

// Having no script is a success that leaves parsedScript empty; StartGame and Step then run
// without one.
bool AppRun::ReadScript() {
    if (options.scriptFile.empty())
        return true;
    std::ifstream in(options.scriptFile, std::ios::binary);
    if (!in) {
        Log::Error("Cannot read the script " + options.scriptFile);
        return false;
    }
    ScriptError error;
    // The script is parsed with the same dt that StartWorld later gives the World as its fixed
    // step.
    parsedScript = Script::Read(in, options.dt, error);
    if (!parsedScript) {
        Log::Error(error.Describe(options.scriptFile));
        return false;
    }
    return true;
}

bool AppRun::StartWorld(const char* argv0) {
    const AppOptions& o = options;
    std::string data = o.dataFolder.empty() ? FilePreferenceStore::DefaultFolder(game.identity.organisation,
                                                                                 game.identity.name)
                                            : o.dataFolder;
    // Memory-only wins over a data folder that was given: data is cleared here, so the folder
    // published in UserFolders below is empty too.
    if (o.memoryOnly) {
        data.clear();
        prefs = std::make_unique<MemoryPreferenceStore>();
    } else if (data.empty()) {
        Log::Warning("No folder for the stored preferences; settings will not be kept");
        prefs = std::make_unique<MemoryPreferenceStore>();
    } else {
        auto store = std::make_unique<FilePreferenceStore>(data);
        // The address is taken before the store is moved into prefs; moving the unique_ptr leaves
        // the store itself where it is, so the pointer stays valid as long as prefs holds it.
        folders.writer = &store->Lock();  // the store is the data folder's writer, or only its reader
        prefs = std::move(store);
    }
    DiskSync::SetBeforePageLeaves([this] { prefs->Save(); });  // a browser tab hidden or closed
    World::Settings ws;
    ws.fixedStep = o.dt;
    ws.seed = o.seed;
    if (!o.seedGiven && !o.headless) {
        // Two draws fill the 64 bits, the first in the upper half and the second in the lower:
        // draws of 1 and 2 give 0x100000002. The cast must come before the shift, because shifting
        // a 32-bit value by 32 is undefined.
        ws.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        Log::Info("App => the shared random generator's seed is {0} (--seed {0} plays the same run again)",
                  ws.seed);
    }
    world = std::make_unique<World>(ws);
    pictures = std::make_unique<SpriteDecoder>(2);
    world->SetService<SpriteDecoder>(pictures.get());
    const GameIdentity& who = game.identity;
    // Choose receives null both when the game names no variable and when the named one is not set.
    const std::filesystem::path assetsFolder = AssetFolder::Choose(
        o.assetsFolder, who.assetsVariable.empty() ? nullptr : std::getenv(who.assetsVariable.c_str()),
        AssetFolder::ProgramFolder(argv0), who.installedAssets);
    assets = std::make_unique<Assets>(assetsFolder.string(), world.get());
    assets->decodePictures = o.exportFile.empty();  // an export never draws

    AudioEngineSettings as;
    as.offline = o.headless;
    // A positive size is used as given, so 1024 stays 1024 and also turns bufferSteps off below.
    // With 0 the run gets 512 frames headless or 256 in a window.
    as.bufferFrames = o.audioBuffer > 0 ? o.audioBuffer : (o.headless ? 512 : 256);
    as.bufferSteps = o.audioBuffer <= 0;  // a size given is the size kept
    as.recordPath = o.recordFile;
    as.tracePath = o.audioTraceFile;
    as.outputDelaySeconds = o.audioOutputDelay;
    as.mixerPath = assets->FullPath("audio/mixer.json");
#ifdef __EMSCRIPTEN__
    as.stallSeconds = ws.maxTicksPerFrame * ws.fixedStep;  // the page runs a frame's ticks at once
#endif
    // The engine has to exist before StartExport, which asks it for the sample rate and attaches
    // the exporter to its output.
    audio = std::make_unique<AudioEngine>(as);
    if (!StartExport())
        return false;

    world->SetService<PreferenceStore>(prefs.get());
    folders.data = data;
    world->SetService<UserFolders>(&folders);
#ifndef __EMSCRIPTEN__
    urls.SetHeadless(o.headless);
#endif
    world->SetService<UrlOpener>(&urls);
    world->SetService<Vibration>(&vibration);
    application.headless = o.headless;
    world->SetService<Application>(&application);
    world->SetService<Assets>(assets.get());
    world->SetService<AudioEngine>(audio.get());
    world->AddSystem(audio.get());
    world->AddSystem(assets.get());  // after the audio: a stage's clips go once its voices are over
    // Before the scene: its first screen (the age gate on a first run) is shown in the player's language.
    translator = std::make_unique<Translator>(assets.get());
    world->SetService<Translator>(translator.get());
    world->AddSystem(translator.get());
    // Comes after the assets are in place, because the translator works from them, and after
    // prefs, from which the player's language is worked out.
    translator->SetLanguage(LanguageSetting::ForThisPlayer(*prefs));
    return true;
}

bool AppRun::StartExport() {
    const AppOptions& o = options;
    if (o.exportFile.empty())
        return true;
    std::string error;
    const ExportRenderer::Tags tags{o.exportTitle, game.identity.name,
                                    game.identity.name + " " + game.identity.version, ""};
    // The file is opened at the engine's own sample rate, and the tap is attached only once that
    // succeeded, so the engine never feeds an exporter that failed to open.
    if (!exporter.Open(o.exportFile, audio->SampleRate(), tags, error)) {
        Log::Error("Cannot export to " + o.exportFile + ": " + error);
        return false;
    }
    exporter.SetProgressStream(o.exportProgress ? stdout : nullptr);
    audio->SetOutputTap(&exporter);
    world->SetService<ExportRenderer>(&exporter);
    return true;
}

// Passes when SDL cannot describe the renderer or reports a maximum width of 0, since there is
// then no limit to compare with. A screen exactly at the limit fits; 20000x720 against a limit of
// 16384x16384 does not.
bool AppRun::ScreenFits(SDL_Renderer* target) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(target, &info) == 0 && info.max_texture_width > 0 &&
        (Screen::Width() > info.max_texture_width || Screen::Height() > info.max_texture_height)) {
        Log::Error("--size: {0}x{1} pixels is larger than this renderer draws ({2}x{3})", Screen::Width(),
                   Screen::Height(), info.max_texture_width, info.max_texture_height);
        return false;
    }
    return true;
}

void AppRun::RememberWindow(GameWindow* window) {
    windowMemory = std::make_unique<WindowMemory>(*prefs, window);
    windowMemory->Restore(options.sizeGiven);
    world->SetService<WindowMemory>(windowMemory.get());
}

// Needs a successful StartServices, as it uses the World and the assets unchecked. It can run only
// once per AppRun, because the parsed script is moved into its runner.
bool AppRun::StartGame(Renderer& renderer, SDL_Renderer* target) {
    events = std::make_unique<EventSystem>(*world);
    keys = std::make_unique<Keyboard>(*world);
    DesktopAdSdk::Settings adSettings;
    DesktopAdSdk::ParseMode(options.adsMode, adSettings.mode);
    adSettings.tracePath = options.adsTraceFile;
    adSettings.seed = options.seed;
    ads = std::make_unique<DesktopAdSdk>(*world, adSettings);

    // A demo takes the place of the game's own start callback. With neither a demo nor a callback
    // the run goes on without a first scene.
    if (!options.demo.empty()) {
        if (options.demo != "ui") {
            Log::Error("There is no demo named \"" + Abridged(options.demo) + "\" (try: ui)");
            status = 1;
            return false;
        }
        if (!LoadScene(*world, *assets, "scenes/demo_ui.json")) {
            status = 1;
            return false;
        }
    } else if (game.start && !game.start(*world, *assets, options)) {
        status = 1;
        return false;
    }
    // The World is drawn afresh before the picture is saved, so it shows the state at the moment
    // of the call. The renderer is captured by reference and must outlive the last screenshot. A
    // failed save does not stop the run; it only sets the flag that Finish turns into status 3.
    screenshot = [this, &renderer, target](const std::string& file) {
        renderer.Draw(*world);
        if (!SaveScreenshot(target, file))
            screenshotLost = true;
    };
    // Called even without a script, because it also registers the page locator.
    ScriptRunner::Hooks hooks = Hooks();
    if (parsedScript)
        script = std::make_unique<ScriptRunner>(std::move(*parsedScript), options.scriptFile, hooks);
    return true;
}

// The hooks hold references to the event system and the World, so they may be called only until
// Quit destroys those.
ScriptRunner::Hooks AppRun::Hooks() {
    ScriptRunner::Hooks hooks;
    EventSystem& input = *events;
    hooks.pointer = [&input](PointerAction action, Vector2 pixel) {
        switch (action) {
            case PointerAction::DOWN:
                input.PointerDown(pixel);
                break;
            case PointerAction::MOVE:
                input.PointerMove(pixel);
                break;
            case PointerAction::UP:
                input.PointerUp(pixel);
                break;
        }
    };
    World& w = *world;
    // Returns false and leaves pixel untouched when no active object has the name or there is no
    // main camera. Otherwise it takes the centre of the object's rectangle from local space to
    // world space to the screen: a centre 700 pixels above the bottom of a 720-pixel screen is
    // reported as y = 20.
    hooks.locate = [&w](const std::string& name, Vector2& pixel) {
        GameObject* g = w.FindActiveByName(name);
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
    PageLocator::Set(hooks.locate, &w);
    // A scripted key is the window's key: Escape is the back action, every other key goes to the keyboard.
    hooks.key = [this](KeyCode key, bool down) {
        // Escape acts on the press alone and its release is ignored. The ads are asked first, and
        // the application goes back only if they did not handle it.
        if (key != KeyCode::ESCAPE)
            down ? keys->Press(key) : keys->Release(key);
        else if (down && !ads->HandleBackAction())
            application.Back();
    };
    hooks.screenshot = [this](const std::string& file) { Screenshot(file); };
    return hooks;
}

// A negative limit never ends the run. The tolerance lets a game time that rounding left just
// short of the limit count as reaching it, instead of costing one more tick.
bool AppRun::TimeUp() const {
    return options.seconds >= 0 && world->GameTime() + GAME_TIME_TOLERANCE >= options.seconds;
}

// A script failure, a script's quit or a stop signal found before the tick ends the run without
// advancing the World. Only the script failure changes the status.
bool AppRun::Step() {
    if (script) {
        if (!script->BeforeTick()) {
            Log::Error(script->Error());
            status = 2;
            return false;
        }
        if (script->QuitRequested())
            return false;
    }
    if (StopRequested())
        return false;
    world->Tick();
    if (script)
        script->AfterTick();
    TakeScreenshotWhenDue();
    // Evaluated after the screenshot check, which uses the same tolerance: with both --seconds and
    // --screenshot-at set to 2, the tick that reaches 2 asks for the picture and then ends the
    // run.
    const bool over = TimeUp() || application.QuitRequested() || StopRequested();
    // A script's screenshot at the very time the run ends is this tick's, as --screenshot-at's is.
    if (over && script)
        script->TakeScreenshotsDue();
    return !over;
}

// Stays true on every call after a signal; stopSaid limits only the log line, as Step asks twice
// per tick.
bool AppRun::StopRequested() {
    const int signal = StopSignals::Requested();
    if (signal != 0 && !stopSaid) {
        stopSaid = true;
        Log::Info("App => {0}: quitting as a player would", StopSignals::Name(signal));
    }
    return signal != 0;
}

void AppRun::TakeScreenshotWhenDue() {
    if (screenshotTaken || options.screenshotAt < 0 ||
        world->GameTime() + GAME_TIME_TOLERANCE < options.screenshotAt)
        return;
    // Marks the picture as asked for, not as written. A failed save or one still waiting at the
    // end is counted separately through screenshotLost.
    screenshotTaken = true;
    Screenshot(options.screenshotFile);
}

void AppRun::Screenshot(const std::string& file) {
    // The renderer is the drawing thread's: a loop that ticks on another thread hands the picture over.
    if (deferScreenshots)
        waitingScreenshots.push_back(file);
    else
        screenshot(file);
}

void AppRun::TakeWaitingScreenshot() {
    for (const std::string& file : waitingScreenshots)
        screenshot(file);
    waitingScreenshots.clear();
}

// The World's own quit runs while input and ads still exist; then the objects built on the World
// go, then the World. Preferences are saved last, so values stored during the teardown are kept. A
// second call finds no World and returns.
void AppRun::Quit() {
    PageLocator::Set({});  // it finds objects in the World about to go
    if (!world)
        return;
    world->Quit();
    ads.reset();
    keys.reset();
    events.reset();
    world.reset();
    if (prefs)
        prefs->Save();
}

int AppRun::Finish() {
    for (const std::string& file : waitingScreenshots) {
        Log::Error("Screenshot: cannot write \"{0}\": the run ended before it was drawn", file);
        screenshotLost = true;
    }
    waitingScreenshots.clear();
    // Must precede Quit, as the message reads the World's game time. A run that already failed is
    // not blamed for the missing picture as well.
    if (options.screenshotAt >= 0 && !screenshotTaken && status == 0) {
        Log::Error("--screenshot-at: the run ended at {0:.3f} s of game time, before the screenshot at {1} s",
                   world->GameTime(), options.screenshotAt);
        screenshotLost = true;
    }
    Quit();
    // The run went to its end; an output it was asked for and lost (its error line said which) still
    // makes it a failure for whoever asked.
    const bool logLost = fileLog && fileLog->Lost();
    // The engine outlives Quit, so its outputs are closed after the World is gone and before the
    // exporter is finished.
    const bool audioLost = audio->FinishOutputs();
    bool exportLost = false;
    if (!options.exportFile.empty()) {
        std::string error;
        // Finish is called for a failed run too, with false, so the exporter can settle its file;
        // only a run that was otherwise good reports the export as lost.
        exportLost = !exporter.Finish(status == 0, error) && status == 0;
        if (exportLost)
            Log::Error("Cannot export to " + options.exportFile + ": " + error);
    }
    // Status 3 replaces only 0: a script failure that also lost a screenshot still returns 2.
    if (status == 0 && (screenshotLost || logLost || audioLost || exportLost))
        status = 3;
    return status;
}

}  // namespace platform
