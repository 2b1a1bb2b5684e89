#pragma once
// AppRun: everything one run of the program owns, from the log to the World, built in order and torn down
// in reverse; and one tick of the run with its script, its screenshot and its end. Both back ends
// (WindowLoop, HeadlessLoop) drive it: each makes its screen and renderer, calls StartGame, runs Step
// until it says stop, and ends with Finish.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/app/Application.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptRunner.h"
#include "platform/app/StopSignals.h"
#include "platform/audio/ExportRenderer.h"
#include "platform/core/Log.h"
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/DesktopVibration.h"
#include "platform/services/UserFolders.h"
#ifdef __EMSCRIPTEN__
#include "platform/services/WebUrlOpener.h"
#endif

namespace platform {

class AudioEngine;
class DesktopAdSdk;
class EventSystem;
class GameWindow;
class Keyboard;
class PreferenceStore;
class Renderer;
class SpriteDecoder;
class Translator;
class WindowMemory;

class AppRun {
public:
    AppRun(AppOptions options, const GameSetup& game);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    /// The log, the script, the preferences, the World, its assets and its sound; false (with Status()
    /// set) when one of them cannot be made.
    bool StartServices(const char* argv0);
    /// False, after an error line, when the screen is larger than `target` can draw.
    static bool ScreenFits(SDL_Renderer* target);
    /// Gives the window (null headless) its stored size, place and full screen, and offers the World the
    /// full-screen switch; before StartGame.
    void RememberWindow(GameWindow* window);
    /// Once the back end has its screen: input, the ad SDK, the first scene, the script's hooks. False
    /// (Status() 1) when the scene cannot be made.
    bool StartGame(Renderer& renderer, SDL_Renderer* target);

    /// One tick with the script around it; false when the run is over (the script's end or failure, the
    /// time asked for, a quit, or a signal that asks the program to end). The last tick's screenshots (a
    /// script's at the time the run ends, --screenshot-at at --seconds) are asked for before it returns.
    bool Step();
    /// True once SIGTERM, SIGHUP or SIGINT asked the program to end (said once in the log): the run then
    /// ends as a quit does.
    bool StopRequested();
    /// From now on a screenshot asked for in a tick (--screenshot-at, a script's) waits for
    /// TakeWaitingScreenshot, for a loop whose ticks run on another thread than its drawing.
    void DeferScreenshots() { deferScreenshots = true; }
    /// A deferred screenshot is due (read it with the World held, as the ticks write it).
    bool ScreenshotWaiting() const { return !waitingScreenshots.empty(); }
    /// The drawing thread, the World held: takes the screenshots that are waiting, in order.
    void TakeWaitingScreenshot();
    /// The game time asked for with --seconds has passed.
    bool TimeUp() const;
    /// Quits as a player would and finishes the outputs; returns the exit status. A screenshot still
    /// waiting for the drawing thread is lost, and says so.
    int Finish();

    AppOptions& Options() { return options; }
    const GameIdentity& Identity() const { return game.identity; }
    World& GetWorld() { return *world; }
    AudioEngine& Audio() { return *audio; }
    EventSystem& Events() { return *events; }
    Keyboard& Keys() { return *keys; }
    WindowMemory& Window() { return *windowMemory; }
    DesktopAdSdk& Ads() { return *ads; }
    Application& GetApplication() { return application; }
    ScriptRunner* Script() { return script.get(); }
    int Status() const { return status; }

private:
    bool StartLog();
    bool ReadScript();
    /// False (after an error line) when the song of an export cannot be opened.
    bool StartWorld(const char* argv0);
    bool StartExport();
    ScriptRunner::Hooks Hooks();
    void TakeScreenshotWhenDue();
    /// Takes a screenshot now, or hands it to the drawing thread (DeferScreenshots).
    void Screenshot(const std::string& file);
    void Quit();

    AppOptions options;
    const GameSetup& game;
    StopSignals stopSignals;  // first: a signal during the start already asks for a quit
    bool stopSaid = false;
    std::unique_ptr<FileLogSink> fileLog;
    StderrLogSink stderrLog;
    bool stderrLogAdded = false;
    std::unique_ptr<PreferenceStore> prefs;
    UserFolders folders;
    std::unique_ptr<WindowMemory> windowMemory;  // saves into prefs: goes after the World, before prefs
#ifdef __EMSCRIPTEN__
    WebUrlOpener urls;  // a page has no headless run
#else
    DesktopUrlOpener urls;
#endif
    DesktopVibration vibration;
    Application application;
    std::unique_ptr<SpriteDecoder> pictures;  // before the assets, whose sprites it decodes
    std::unique_ptr<Assets> assets;
    std::unique_ptr<Translator> translator;  // reads the assets' catalogues
    ExportRenderer exporter;                 // before the engine that writes into it
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<World> world;
    std::unique_ptr<EventSystem> events;
    std::unique_ptr<Keyboard> keys;
    std::unique_ptr<DesktopAdSdk> ads;  // goes before the World, like the event system
    std::optional<platform::Script> parsedScript;
    std::unique_ptr<ScriptRunner> script;
    std::function<void(const std::string&)> screenshot;
    bool screenshotTaken = false;
    bool deferScreenshots = false;
    std::vector<std::string> waitingScreenshots;
    bool screenshotLost = false;
    int status = 0;
};

}  // namespace platform
