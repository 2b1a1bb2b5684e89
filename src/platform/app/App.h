#pragma once
// The program: reads the command line (CommandLine), builds the World and its services (AppRun), runs the
// window's loop (WindowLoop) or the headless one (HeadlessLoop), and quits as a player would
// (OnApplicationQuit, teardown, preferences saved). The game says who it is and adds its options and its
// first scene; the engine knows no game of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace platform {

class Assets;
class World;

struct AppOptions {
    /// The logic step's range: a longer step would mix seconds of audio in one tick, a shorter one only
    /// slows the run down to no purpose.
    static constexpr double MIN_STEP = 0.0001, MAX_STEP = 0.25;

    bool headless = false;
    double dt = 1.0 / 240.0;
    std::uint64_t seed = 0;
    /// --seed was on the command line. Without it a window's run draws a seed of its own, so that a
    /// player's games differ (the die, the stages' looks, the grown-up's question); a headless run keeps 0,
    /// so that it is the same run every time.
    bool seedGiven = false;
    std::string dataFolder;  // empty: the user's preference folder
    std::string logFile;
    std::string scriptFile;
    double seconds = -1;  // < 0: until the player quits (or, headless, until the script ends)
    int width = 1280, height = 720;
    bool sizeGiven = false;  // --size was on the command line: the window does not take its stored size
    double screenshotAt = -1;
    std::string screenshotFile;
    std::string recordFile;
    std::string audioTraceFile;
    int audioBuffer = 0;          // frames, kept; 0: 256 in a window (larger after underruns), 512 headless
    double audioOutputDelay = 0;  // seconds the output reaches the speakers late, unknown to the game
    std::string assetsFolder;     // empty: "assets" beside the program
    std::string demo;
    std::string adsMode = "ok";  // the stand-in ad SDK's fault mode
    std::string adsTraceFile;
    std::string frameTimesFile;  // window: one line per rendered frame
    bool adsDebug = false;       // the game's ads manager logs in detail
    bool developer = false;      // the developer switch, handed to the game (its console opens to a touch)
    /// The run keeps nothing of the player's: preferences in memory only, no data folder.
    bool memoryOnly = false;
    /// The master output rendered into this sound file (.wav, .flac or .ogg), tagged with exportTitle;
    /// empty for none. Only whole: kept once the run went to its end, else removed.
    std::string exportFile;
    std::string exportTitle;
    /// Progress lines ("progress 0.42") on standard output while the export renders.
    bool exportProgress = false;
};

/// Who the game is, as the program shows it.
struct GameIdentity {
    /// The window's title.
    std::string title = "Game";
    /// The folder of the stored preferences, `name` under `organisation` in the user's data folder.
    std::string organisation = "Maker";
    std::string name = "Game";
    /// What --version says: "program version".
    std::string program = "game";
    std::string version = "0";
    /// The first line of --help.
    std::string blurb;
    /// The environment variable that names the asset folder, when the game has one.
    std::string assetsVariable;
    /// Where an installed game keeps its assets, relative to the program's folder ("../share/game"),
    /// looked in after "assets" beside the program; empty: beside it only.
    std::string installedAssets;
};

/// What the game adds to the program: who it is, its own options, and the building of its first scene.
struct GameSetup {
    GameIdentity identity;
    std::function<void(CLI::App&)> addOptions;
    /// Called once the command line is read, before anything opens: a tool among the game's options (the
    /// pack checker) answers with the exit status, and the program ends there; nullopt runs the game.
    std::function<std::optional<int>(const AppOptions&)> beforeRun;
    /// Called once the log is up, before anything is built: the game's own options may set the program's
    /// (an export runs headless). False stops the program with status 1.
    std::function<bool(AppOptions&)> configure;
    /// Called once the World and its services stand; false stops the program with status 1.
    std::function<bool(World&, Assets&, const AppOptions&)> start;
};

class App {
public:
    /// Runs the program; returns the process exit status: 0 ok, 1 a bad option or a failure to start,
    /// 2 a bad script, 3 a run that went to its end but lost an output it was asked for (a screenshot, the
    /// log file, the audio trace, the recording or the export could not be written; the error line names
    /// the file).
    static int Main(int argc, char** argv, const GameSetup& game = {});
};

}  // namespace platform
