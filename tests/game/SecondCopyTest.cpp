// A second copy of the game on the data folder the first one writes: it plays, reads what the first
// stored, says on the menu that nothing is saved, and keeps nothing, neither settings nor mixes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/FolderLock.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using platform::test::GameRun;

// A recording on stage 1 with one performer in it: a copy that keeps mixes keeps it.
constexpr const char* ONE_PERFORMER_MIX = R"(wait 0.4
tap RecordButton
wait 0.3
drag "LoopIcon 1" "IdleGuy 1" 0.2
wait 3
tap RecordButton
)";

bool Said(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class SecondCopy : public ::testing::Test {
protected:
    SecondCopy() {
        game.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 9}, {"SafeMode", 1}}, {{"MusicVolume", 0.5f}});
    }
    ~SecondCopy() override { EndFirst(); }

    // The first copy: in a window on SDL's dummy drivers, so that it plays in real time for as long as
    // the test needs; true once it holds the data folder.
    bool StartFirst() {
        first = fork();
        if (first == 0) {
            const std::string out = (game.Folder() / "first.txt").string();
            FILE* f = std::freopen(out.c_str(), "w", stdout);
            if (f)
                dup2(fileno(f), STDERR_FILENO);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            execl(QUIBBLO_BINARY, QUIBBLO_BINARY, "--data", game.Data().c_str(), "--seconds", "120", nullptr);
            _exit(127);
        }
        // Its window is up once its preferences were read; a look at the lock before that would take it.
        for (int i = 0; i < 200 && game.Folder().Read("first.txt").find("GameWindow =>") == std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::FolderLock lock(game.Data());
        return !lock.Take() && lock.TakenElsewhere();
    }
    void EndFirst() {
        if (first > 0) {
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
        }
        first = -1;
    }
    fs::path Prefs() const { return game.Data() / "prefs.json"; }

    GameRun game{"secondcopy"};
    pid_t first = -1;
};

TEST_F(SecondCopy, SaysOnTheMenuThatNothingIsSavedAndKeepsNoSettingAndNoMix) {
    ASSERT_TRUE(StartFirst()) << game.Folder().Read("first.txt");
    const std::string stored = platform::test::ReadFile(Prefs());
    const fs::file_time_type storedAt = fs::last_write_time(Prefs());

    // The menu of the second copy, with its notice (a tap finds only an object that is shown).
    ASSERT_EQ(
        game.Play("wait 1\ntap OpenTwiceNotice\nscreenshot " + (game.Folder() / "menu.png").string() + "\n",
                  "--seconds 2"),
        0)
        << game.Output();
    EXPECT_TRUE(
        Said(game.Log(), "Another copy of the game is using the data folder " + game.Data().string()));

    // A mix played and recorded on stage 1: the age and safe mode the first stored hold here too, and
    // nothing is kept.
    ASSERT_EQ(game.Play(ONE_PERFORMER_MIX, "--stage 1 --seconds 8"), 0) << game.Output();
    const std::vector<std::string> log = game.Log();
    EXPECT_TRUE(Said(log, "MixRecorder => another copy of the game keeps the mixes: this one is not kept"));
    EXPECT_FALSE(Said(log, "MixRecorder => kept the mix"));
    EXPECT_FALSE(Said(log, "Could not save"));
    EXPECT_FALSE(fs::exists(game.Data() / "mixes"));
    EXPECT_EQ(platform::test::ReadFile(Prefs()), stored);
    EXPECT_EQ(fs::last_write_time(Prefs()), storedAt);

    // Alone on the folder, the same copy shows no notice and keeps its mix.
    EndFirst();
    EXPECT_NE(game.Play("wait 1\ntap OpenTwiceNotice\n", "--seconds 2"), 0) << "no notice when alone";
    ASSERT_EQ(game.Play(ONE_PERFORMER_MIX, "--stage 1 --seconds 8"), 0) << game.Output();
    EXPECT_TRUE(Said(game.Log(), "MixRecorder => kept the mix"));
    EXPECT_EQ(game.StoredInts()["PLAYER_YEAR_OLD"], 9);
    EXPECT_EQ(game.StoredInts()["SafeMode"], 1);
}

// The mixes the first copy keeps are not the second's to delete or rename.
TEST_F(SecondCopy, DeletesAndRenamesNoMixOfTheFirstCopys) {
    ASSERT_EQ(game.Play(ONE_PERFORMER_MIX, "--stage 1 --seconds 8"), 0) << game.Output();
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << game.Output();
    const std::string mix = platform::test::ReadFile(kept[0]);
    ASSERT_TRUE(StartFirst()) << game.Folder().Read("first.txt");

    ASSERT_EQ(game.Play("wait 1\ntap MixesButton\nwait 0.5\ntap RenameButton\nwait 0.2\ntap KeyB\ntap OkKey\n"
                        "wait 0.5\ntap DeleteButton\nwait 6\n",
                        "--seconds 9"),
              0)
        << game.Output();
    EXPECT_TRUE(
        Said(game.Log(), "MixListPanel => another copy of the game keeps the mixes: this one changes none"));
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
        after.push_back(e.path());
    EXPECT_EQ(after, kept) << "the mix is where it was";
    EXPECT_EQ(platform::test::ReadFile(kept[0]), mix) << "and as it was";
}

}  // namespace
