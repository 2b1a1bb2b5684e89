#pragma once
// MixExporter: makes a song of a kept mix while the game goes on. Another run of the program renders the
// mix offline with the same engine (`--export MIX SONG --progress`), so the song is the one the command
// line makes, to the sample; this follows that run's progress lines and tells how it ended, with the
// reason its last error line gave when it failed.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/ChildProcess.h"

namespace quibblo {

class MixExporter {
public:
    enum class State { IDLE, RENDERING, DONE, FAILED };

    /// The program that renders: this one (a test names the game's).
    std::string program = platform::ChildProcess::ThisProgram();
    /// Renders in safe mode (the render keeps none of the player's settings, so it is told).
    bool safeMode = false;

    /// Starts rendering `mix` into `song`; `assets` is the asset folder the run is to use. False (FAILED,
    /// with the reason in Error()) when the program cannot be started.
    bool Start(const std::filesystem::path& mix, const std::filesystem::path& song,
               const std::string& assets);
    /// Reads what the render has said so far; with `untilDone`, waits for it to end.
    void Update(bool untilDone = false);
    /// Ends a render under way: no song is written and nothing is left beside its name.
    void Cancel();
    /// Removes what renders killed before they ended left in `folder` beside songs named as the game
    /// names them: their temporaries, when no render still writes them and the song is not older; how
    /// many went.
    static int RemoveLeftovers(const std::filesystem::path& folder);

    State GetState() const { return state; }
    /// From 0 to 1 while rendering.
    double Progress() const { return progress; }
    const std::filesystem::path& Song() const { return song; }
    const std::string& Error() const { return error; }

private:
    void Finish();

    platform::ChildProcess child;
    std::vector<std::string> lines;
    State state = State::IDLE;
    double progress = 0;
    std::filesystem::path song;
    std::string error;
};

}  // namespace quibblo
