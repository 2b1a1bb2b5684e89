#pragma once
// GameRun: the game's program run as a player or a script runs it, in a TempFolder of its own that holds
// its data folder (the stored preferences), the script, the log, the audio trace and what it printed.
// Every run is given that data folder, so that no test reads or writes the player's own preferences.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempFolder.h"
#include "support/Traces.h"

namespace platform::test {

class GameRun {
public:
    /// SDL's dummy drivers, chosen on purpose, so that no window and no sound device is needed.
    static constexpr const char* NO_DEVICES = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy";

    /// A fresh folder "quibblo-LABEL-XXXXXX" with an empty data folder: a first start.
    explicit GameRun(std::string_view label);

    const TempFolder& Folder() const { return folder; }
    std::filesystem::path Data() const { return folder / "data"; }
    std::filesystem::path ScriptPath() const { return folder / "script.txt"; }
    std::filesystem::path LogPath() const { return folder / "log.txt"; }
    std::filesystem::path AudioTracePath() const { return folder / "audio.tsv"; }

    /// The shell command that runs the program on the data folder with these arguments, `environment`
    /// before it, its standard output and error into the folder.
    std::string Command(const std::string& arguments, const std::string& environment = NO_DEVICES) const;
    /// Runs that command; the program's exit status, or -1 when it did not exit by itself.
    int Run(const std::string& arguments, const std::string& environment = NO_DEVICES) const;
    /// Writes `script` and gives the arguments of a headless run on it, with the log and the audio trace
    /// in the folder, then `options`.
    std::string ScriptedArguments(const std::string& script, const std::string& options) const;
    /// Runs the game headless on `script`; its exit status.
    int Play(const std::string& script, const std::string& options = "") const;

    /// What the last run printed, standard output and error together.
    std::string Output() const;
    std::vector<std::string> Log() const;
    std::vector<AudioTraceLine> AudioTrace() const;

    /// Stores these ints as the preferences the next run starts with, in place of what was stored.
    void StoreInts(const std::map<std::string, int>& ints) const;
    /// The same with floats beside the ints.
    void Store(const std::map<std::string, int>& ints, const std::map<std::string, float>& floats) const;
    /// A returning player: the first start's age gate was passed, at that age, on an earlier run.
    void StoreReturningPlayer(int age = 30) const;
    /// The ints the game stored, by key (none when it stored nothing).
    std::map<std::string, int> StoredInts() const;
    /// The floats the game stored, by key.
    std::map<std::string, float> StoredFloats() const;

private:
    TempFolder folder;
};

/// Expects the lines of `expected` among `lines` in that order, others between them allowed; reports the
/// first one missing.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

}  // namespace platform::test
