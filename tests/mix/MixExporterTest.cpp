// Making a song in another run of the program: its progress comes in as it renders, a song that cannot be
// written fails with the run's own reason, and a render ended half-way leaves nothing behind.
#include "mix/MixExporter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

#include <string>

#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quibblo::MixExporter;
using State = MixExporter::State;

// A minute of two performers on stage 1.
const char* MINUTE = R"({"game": "Quibblo", "version": 1, "stage": 1, "stageName": "Sunset Hills", "seed": 5,
  "tickRate": 240, "lead": 240, "created": "2025-06-01T12:30:05Z", "actions": [
  {"tick": 10, "do": "drop", "icon": 1, "guy": 1}, {"tick": 10, "do": "drop", "icon": 16, "guy": 2},
  {"tick": 14400, "do": "end"}]})";

// The members are built from top to bottom: the folder must exist before the mix is written into
// it. They go in reverse, so the exporter is destroyed before the folder it renders into.
class MixExporterTest : public ::testing::Test {
protected:
    MixExporterTest() { exporter.program = QUIBBLO_BINARY; }
    platform::test::TempFolder dir{"exporter"};
    // The mix ends at tick 14400, and 14400 / 240 ticks a second is 60 seconds of song, which
    // leaves time to see the progress between its two ends.
    fs::path mix = dir.Write("mix.json", MINUTE);
    MixExporter exporter;
};

// The test drives the exporter as a frame loop would: Start returns while the render is still
// running, and Update is called until the state moves on.
TEST_F(MixExporterTest, FollowsTheRenderToItsSong) {
    ASSERT_TRUE(exporter.Start(mix, dir / "song.wav", QUIBBLO_BUILD_DIR "/assets")) << exporter.Error();
    EXPECT_EQ(exporter.GetState(), State::RENDERING);
    double seen = 0;
    bool between = false;
    while (exporter.GetState() == State::RENDERING) {
        exporter.Update();
        // Once true it stays true. Both ends are left out because 0 and 1 could be seen without
        // one report arriving during the render.
        between = between || (exporter.Progress() > 0 && exporter.Progress() < 1);
        EXPECT_GE(exporter.Progress(), seen) << "progress never goes back";
        seen = exporter.Progress();
    }
    // The loop ends on a failure too, so the state is checked here and the run's own words are
    // printed with it.
    EXPECT_EQ(exporter.GetState(), State::DONE) << exporter.Error();
    EXPECT_TRUE(between) << "the progress came in as it rendered";
    EXPECT_DOUBLE_EQ(exporter.Progress(), 1.0);
    EXPECT_TRUE(fs::is_regular_file(dir / "song.wav"));
}

// One exporter goes through three starts, so it also has to be usable again after a failure and
// after a cancel. A song that cannot be written still starts, and the run reports it later; a
// program that cannot be run makes Start itself return false.
TEST_F(MixExporterTest, FailsWithTheReasonOrEndsHalfWayLeavingNothing) {
    ASSERT_TRUE(exporter.Start(mix, dir / "no" / "such" / "song.wav", QUIBBLO_BUILD_DIR "/assets"));
    // With true, one call must see the run to its end: the final state is expected straight after
    // it, with no loop.
    exporter.Update(true);
    EXPECT_EQ(exporter.GetState(), State::FAILED);
    EXPECT_NE(exporter.Error().find("Cannot export to " + (dir / "no" / "such" / "song.wav").string()),
              std::string::npos)
        << exporter.Error();

    ASSERT_TRUE(exporter.Start(mix, dir / "song.wav", QUIBBLO_BUILD_DIR "/assets"));
    // Waits for some progress so that the cancel meets a render under way. The state is tested as
    // well, or a run that failed early would keep the loop going for ever.
    while (exporter.GetState() == State::RENDERING && exporter.Progress() <= 0)
        exporter.Update();
    exporter.Cancel();
    // A cancel is not a failure: the state goes back to IDLE, and both the song and its temporary
    // must be gone.
    EXPECT_EQ(exporter.GetState(), State::IDLE);
    EXPECT_FALSE(fs::exists(dir / "song.wav"));
    EXPECT_TRUE(platform::test::TemporariesOf(dir / "song.wav").empty());

    exporter.program = (dir / "not-a-program").string();
    EXPECT_FALSE(exporter.Start(mix, dir / "song.wav", ""));
    EXPECT_EQ(exporter.GetState(), State::FAILED);
    EXPECT_NE(exporter.Error().find("cannot start"), std::string::npos) << exporter.Error();
}

// The link sits at the song's name plus ".tmp". If the render opened that path for writing, its
// bytes would land in elsewhere.txt.
TEST_F(MixExporterTest, ATemporaryThatIsALinkIsNeverWrittenThrough) {
    const fs::path elsewhere = dir.Write("elsewhere.txt", "not the game's");
    fs::create_symlink(elsewhere, dir / "song.wav.tmp");
    ASSERT_TRUE(exporter.Start(mix, dir / "song.wav", QUIBBLO_BUILD_DIR "/assets")) << exporter.Error();
    exporter.Update(true);
    EXPECT_EQ(exporter.GetState(), State::DONE) << exporter.Error();
    EXPECT_EQ(dir.Read("elsewhere.txt"), "not the game's");
    // symlink_status looks at the entry itself. A plain is_regular_file on the path would follow a
    // link and accept one that leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "song.wav")));
    EXPECT_TRUE(fs::is_symlink(dir / "song.wav.tmp")) << "not ours to remove either";
}

// Runs `--export MIX SONG --progress` and kills it with SIGKILL once it has made some of the song, as a
// kill of the game or of the render would; true when it was killed half way.
bool KillExportHalfWay(const fs::path& mix, const fs::path& song) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        // The child's standard output becomes the pipe, which is how its progress lines reach the
        // loop below.
        dup2(fds[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(fds[0]);
        // Set before execl, which hands the environment on. SDL's dummy driver lets the render run
        // on a machine with no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(QUIBBLO_BINARY, QUIBBLO_BINARY, "--assets", QUIBBLO_BUILD_DIR "/assets", "--export",
              mix.c_str(), song.c_str(), "--progress", nullptr);
        // Reached when execl fails. _exit skips the exit handlers inherited from the test program,
        // and this ordinary exit makes the function return false.
        _exit(127);
    }
    // The parent must drop its own write end, or read would never see the end of the output and
    // the loop would hang if the child stopped early.
    close(fds[1]);
    std::string said;
    char c;
    // Reads byte by byte to stop as soon as the text is there: "progress 0.12" matches once its
    // "1" has arrived. At the end of the output read returns 0 and the loop ends.
    while (said.find("progress 0.1") == std::string::npos && read(fds[0], &c, 1) == 1)
        said += c;
    // SIGKILL cannot be caught, so the render gets no chance to tidy up after itself.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // A render that finished or failed before the kill has exited normally, which gives false and
    // stops the calling test at its ASSERT.
    return WIFSIGNALED(status);
}

TEST_F(MixExporterTest, WhatKilledRendersLeftGoesWithTheNextStartOrTheNextExportToTheSameSong) {
    // A song of the game's in the music folder, and one the player named elsewhere.
    const fs::path music = dir / "Music";
    fs::create_directories(music);
    const fs::path song = music / "Quibblo - Sunset Hills - 2025-06-01 12-30.wav";
    const fs::path named = dir / "mine.flac";
    ASSERT_TRUE(KillExportHalfWay(mix, song));
    ASSERT_TRUE(KillExportHalfWay(mix, named));
    ASSERT_EQ(platform::test::TemporariesOf(song).size(), 1u) << "the kill left half a song";
    ASSERT_EQ(platform::test::TemporariesOf(named).size(), 1u);

    platform::test::GameRun game("exporter");
    game.StoreReturningPlayer();
    // XDG_MUSIC_DIR makes the test's folder the music folder of this short run, so its start finds
    // the killed render's temporary there.
    ASSERT_EQ(game.Run("--headless --seconds 0.5 --log " + game.LogPath().string(),
                       std::string(platform::test::GameRun::NO_DEVICES) + " XDG_MUSIC_DIR=" + music.string()),
              0)
        << game.Output();
    EXPECT_TRUE(platform::test::TemporariesOf(song).empty());
    EXPECT_FALSE(fs::exists(song));
    EXPECT_EQ(platform::test::TemporariesOf(named).size(), 1u)
        << "not in the music folder, not the game's name";

    // Exporting to the same name clears what the kill left beside it, though that name is the
    // player's own.
    exporter.Start(mix, named, QUIBBLO_BUILD_DIR "/assets");
    exporter.Update(true);
    EXPECT_EQ(exporter.GetState(), State::DONE) << exporter.Error();
    EXPECT_TRUE(platform::test::TemporariesOf(named).empty());
}

TEST(MixExporterLeftovers, OnlyUnheldTemporariesOfTheGamesSongsNoNewerThanTheSongGo) {
    platform::test::TempFolder music("music");
    const auto now = fs::file_time_type::clock::now();
    const std::vector<std::pair<std::string, bool>> files = {
        {"Quibblo - Sunset Hills - 2025-06-01 12-30.wav.0a1b2c3d.tmp", false},
        {"Quibblo - Sunset Hills - 2025-06-01 12-30 (2).ogg.tmp", false},     // an earlier version's name
        {"Quibblo - Disco City - 2025-06-01 12-30.flac.zz00zz00.tmp", true},  // a render still writes it
        {"Quibblo - Moonlit Graves.wav.k3xz9q0w.tmp", true},                  // newer than its song
        {"My song.wav.0a1b2c3d.tmp", true},                                   // not the game's song
        {"Quibblo - notes.txt.0a1b2c3d.tmp", true},                           // not a song
        {"Quibblo - Moonlit Graves.wav", true},
    };
    // Each file is aged by 20 seconds after it is written, since writing sets its time to the
    // present. Song and temporary then have equal ages, until one temporary is made newer below.
    for (const auto& [name, stays] : files) {
        music.Write(name, "RIFF");
        fs::last_write_time(music / name, now - std::chrono::seconds(20));
    }
    fs::last_write_time(music / "Quibblo - Moonlit Graves.wav.k3xz9q0w.tmp", now);
    const fs::path held = music / "Quibblo - Disco City - 2025-06-01 12-30.flac.zz00zz00.tmp";
    // A read-only descriptor is enough for flock. The lock belongs to this opening of the file, so
    // another opening conflicts with it even within the same process.
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // The two are the first rows of the table, whose flag is false.
    EXPECT_EQ(MixExporter::RemoveLeftovers(music.Path()), 2);
    // Closing the descriptor releases the lock, so it has to stay open until the removal has been
    // counted.
    close(holder);
    for (const auto& [name, stays] : files)
        EXPECT_EQ(fs::exists(music / name), stays) << name;
}

}  // namespace
