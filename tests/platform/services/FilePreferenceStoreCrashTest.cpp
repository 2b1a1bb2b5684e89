// A save killed at any moment must leave a whole preference file: the one before or the one after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/FilePreferenceStore.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr int KEYS = 200;

// Every save of generation g writes all keys with values that only g gives, so a file mixing two saves,
// or holding part of one, shows at once.
int IntOf(int generation, int key) {
    return generation * 1000 + key;
}
float FloatOf(int generation, int key) {
    return static_cast<float>(generation) + static_cast<float>(key) / 7.0f;
}

std::string CountKey(int key) {
    return fmt::format("Count{0}", key);
}
std::string LevelKey(int key) {
    return fmt::format("Level{0}", key);
}

void WriteGeneration(PreferenceStore& store, int generation) {
    for (int k = 0; k < KEYS; ++k) {
        store.SetInt(CountKey(k), IntOf(generation, k));
        store.SetFloat(LevelKey(k), FloatOf(generation, k));
    }
}

// The generation the file holds, or a description of what is wrong with it.
std::optional<int> ReadGeneration(const fs::path& file, std::string& problem) {
    std::string text = test::ReadFile(file);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problem = fmt::format("does not parse ({0} bytes)", text.size());
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("int") || !doc.contains("float") || doc["int"].size() != KEYS ||
        doc["float"].size() != KEYS) {
        problem = "has the wrong shape";
        return std::nullopt;
    }
    int generation = doc["int"].value("Count0", -1) / 1000;
    for (int k = 0; k < KEYS; ++k) {
        const auto& i = doc["int"][CountKey(k)];
        const auto& f = doc["float"][LevelKey(k)];
        if (!i.is_number_integer() || i.get<int>() != IntOf(generation, k) || !f.is_number() ||
            static_cast<float>(f.get<double>()) != FloatOf(generation, k)) {
            problem = fmt::format("mixes generations at key {0}", k);
            return std::nullopt;
        }
    }
    return generation;
}

// Starts as the game does, on the file the last kill left, then moves the levels and saves, again and
// again, until it is killed, telling the parent through the pipe after each save that has fully reached
// the disk.
[[noreturn]] void RunSavingChild(const fs::path& folder, int firstGeneration, int reportFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    FilePreferenceStore store(folder);
    if (store.GetInt(CountKey(0), -1) != IntOf(firstGeneration - 1, 0))
        _exit(6);
    // A bound on the loop in case the parent is gone before it could kill us.
    for (int generation = firstGeneration; generation < firstGeneration + 100000; ++generation) {
        WriteGeneration(store, generation);
        if (!store.TrySave())
            _exit(3);
        if (write(reportFd, &generation, sizeof generation) != sizeof generation)
            _exit(4);
    }
    _exit(5);
}

TEST(FilePreferenceStoreCrash, AKillDuringSavesAlwaysLeavesTheLastOrTheNextWholeFile) {
    test::TempFolder folder{"prefs"};
    fs::path file = folder.Path() / "prefs.json";
    {
        FilePreferenceStore store(folder.Path());
        WriteGeneration(store, 0);
        ASSERT_TRUE(store.TrySave());
    }

    // How long one save takes here, so that the kills can be spread over a few saves whatever the disk.
    auto started = std::chrono::steady_clock::now();
    {
        FilePreferenceStore store(folder.Path());
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(store.TrySave());
    }
    const auto saveMicros = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                   .count() /
               20);

    std::mt19937 rng(7);
    // A kill falls at any moment of the three saves after the first one that was reported.
    std::uniform_int_distribution<long> extraMicros(0, 3 * saveMicros);
    int fileGeneration = 0;
    // How the kills fell, for the test report: inside a write (the temporary file is there), after a
    // rename before its report, or elsewhere (between two saves, while the next one was being prepared).
    int killsInsideAWrite = 0;
    int killsAfterARename = 0;
    constexpr int ROUNDS = 1000;
    for (int round = 0; round < ROUNDS; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunSavingChild(folder.Path(), fileGeneration + 1, fds[1]);
        }
        close(fds[1]);

        // Wait for one finished save, then kill at a random moment of the ones that follow.
        pollfd p{fds[0], POLLIN, 0};
        bool reported = poll(&p, 1, 20000) == 1;
        if (reported)
            std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        int lastReported = fileGeneration;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        int g;
        while (read(fds[0], &g, sizeof g) == sizeof g)
            lastReported = g;
        close(fds[0]);
        ASSERT_TRUE(reported) << "round " << round << ": the child never finished a save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself with status " << WEXITSTATUS(status);

        if (fs::exists(folder.Path() / "prefs.json.tmp"))
            ++killsInsideAWrite;
        std::string problem;
        std::optional<int> generation = ReadGeneration(file, problem);
        ASSERT_TRUE(generation) << "round " << round << ": prefs.json " << problem;
        // The last save that was reported is on disk; the one in flight may have made it too.
        EXPECT_GE(*generation, lastReported) << "round " << round;
        EXPECT_LE(*generation, lastReported + 1) << "round " << round;
        if (*generation == lastReported + 1)
            ++killsAfterARename;
        fileGeneration = *generation;

        // What the game would see on its next start: the same file, loaded without complaint.
        LogCapture log;
        FilePreferenceStore store(folder.Path());
        ASSERT_TRUE(log.lines.empty()) << log.Texts().front();
        EXPECT_EQ(store.GetInt(CountKey(KEYS - 1), -1), IntOf(fileGeneration, KEYS - 1));
        EXPECT_EQ(store.GetFloat(LevelKey(KEYS - 1), -1), FloatOf(fileGeneration, KEYS - 1));
        // The half-written file of a killed save is gone with the first start after it.
        EXPECT_FALSE(fs::exists(folder.Path() / "prefs.json.tmp")) << "round " << round;
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "prefs.json.bad"));
    RecordProperty("Kills", ROUNDS);
    RecordProperty("KillsInsideAWrite", killsInsideAWrite);
    RecordProperty("KillsAfterARename", killsAfterARename);
    RecordProperty("SaveMicros", static_cast<int>(saveMicros));
    std::printf(
        "%d kills, a save taking %ld us: %d inside a write, %d after a rename before its report, "
        "%d elsewhere\n",
        ROUNDS, saveMicros, killsInsideAWrite, killsAfterARename,
        ROUNDS - killsInsideAWrite - killsAfterARename);
}

}  // namespace
}  // namespace platform
