/*
 * Runs the game through the shell and reads back what it left in the folder. Play writes the
 * script, builds the arguments and passes them to Run, whose command sends the output to out.txt;
 * Output, Log and AudioTrace read the results afterwards. Preferences travel as one JSON file: the
 * Store functions fill it before a run, and StoredInts and StoredFloats read it later.
 */
#include "support/GameRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "support/Files.h"

namespace platform::test {

namespace {

const char* PREFERENCES = "data/prefs.json";

}  // namespace

GameRun::GameRun(std::string_view label) : folder(label) {
    std::filesystem::create_directories(Data());
}

std::string GameRun::Command(const std::string& arguments, const std::string& environment) const {
    return environment + " " + QUIBBLO_BINARY + " --data " + Data().string() + " " + arguments + " > " +
           (folder / "out.txt").string() + " 2>&1";
}

int GameRun::Run(const std::string& arguments, const std::string& environment) const {
    const int raw = std::system(Command(arguments, environment).c_str());
    // system gives a wait status, not an exit code: on Linux, exit code 3 arrives as 768 and is
    // unpacked to 3 here. If system itself fails, the result is -1 too.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string GameRun::ScriptedArguments(const std::string& script, const std::string& options) const {
    WriteFile(ScriptPath(), script);
    return "--headless --script " + ScriptPath().string() + " --log " + LogPath().string() +
           " --audio-trace " + AudioTracePath().string() + " " + options;
}

int GameRun::Play(const std::string& script, const std::string& options) const {
    return Run(ScriptedArguments(script, options));
}

std::string GameRun::Output() const {
    return folder.Read("out.txt");
}

std::vector<std::string> GameRun::Log() const {
    return ReadLines(LogPath());
}

std::vector<AudioTraceLine> GameRun::AudioTrace() const {
    return ReadAudioTrace(AudioTracePath());
}

void GameRun::StoreInts(const std::map<std::string, int>& ints) const {
    // One GDPR entry of 1 becomes {"int":{"GDPR":1}}. There is no float section, so floats stored
    // before are gone.
    folder.Write(PREFERENCES, nlohmann::json{{"int", ints}}.dump());
}

void GameRun::Store(const std::map<std::string, int>& ints,
                    const std::map<std::string, float>& floats) const {
    folder.Write(PREFERENCES, nlohmann::json{{"int", ints}, {"float", floats}}.dump());
}

void GameRun::StoreReturningPlayer(int age) const {
    StoreInts({{"GDPR", 1}, {"PLAYER_YEAR_OLD", age}});
}

namespace {

// One section of the stored preferences, the values of the wanted kind only.
template <typename T>
std::map<std::string, T> StoredSection(const TempFolder& folder, const char* section) {
    // With exceptions turned off, text that is not JSON parses to a discarded value. That fails
    // is_object below, and the map stays empty.
    const nlohmann::json prefs = nlohmann::json::parse(folder.Read(PREFERENCES), nullptr, false);
    std::map<std::string, T> out;
    // The int section skips 1.5, which get would cut to 1. The float section takes whole numbers
    // as well, so a stored 2 is read as 2.0.
    if (prefs.is_object() && prefs.contains(section) && prefs[section].is_object())
        for (auto it = prefs[section].begin(); it != prefs[section].end(); ++it)
            if (std::is_integral_v<T> ? it->is_number_integer() : it->is_number())
                out[it.key()] = it->template get<T>();
    return out;
}

}  // namespace

std::map<std::string, int> GameRun::StoredInts() const {
    return StoredSection<int>(folder, "int");
}

std::map<std::string, float> GameRun::StoredFloats() const {
    return StoredSection<float>(folder, "float");
}

void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // Index of the next expected line. A line advances it once at most, so a line expected twice
    // must occur twice. Expecting A, B in the lines B, A, C stops at 1 and reports B.
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at])
            ++at;
    EXPECT_EQ(at, expected.size()) << "missing, in order: " << (at < expected.size() ? expected[at] : "");
}

}  // namespace platform::test
