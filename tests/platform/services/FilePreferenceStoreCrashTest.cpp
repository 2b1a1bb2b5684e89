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

        if (static_cast<int>(test::TemporariesOf(file).size()) > 0)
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
        // The half-written file of a killed save is gone with the first save after it (the child's first
        // save took the one of the kill before): it never piles up.
        EXPECT_LE(static_cast<int>(test::TemporariesOf(file).size()), 1) << "round " << round;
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

namespace platform {
namespace {

// What a family set once and every start must find again, whoever saved last and however it ended.
constexpr const char* AGE = "PLAYER_YEAR_OLD";
constexpr const char* ANSWERED = "GDPR";
constexpr const char* SAFE_MODE = "SafeMode";
constexpr int SAVES_EACH = 10000;
constexpr int KILLS = 100;

bool KeepsTheFamilysSettings(const PreferenceStore& store) {
    return store.GetInt(AGE, -1) == 7 && store.GetInt(ANSWERED, 0) == 1 && store.GetInt(SAFE_MODE, 0) == 1;
}

// One copy of the game: starts on the folder as the game does, stops at once (status 7) when the start
// lost what the family set, and then saves a changing count again and again, saying each save on the pipe.
// A save refused while the other copy writes takes as long as one made, so that both copies go on saving
// side by side for the whole run.
[[noreturn]] void RunCopy(const fs::path& folder, int savesLeft, long saveMicros, int reportFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    FilePreferenceStore store(folder);
    if (!KeepsTheFamilysSettings(store))
        _exit(7);
    for (int n = 0; n < savesLeft; ++n) {
        store.SetInt("MixMusicCount", n);
        store.SetFloat("MusicVolume", static_cast<float>(n % 100) / 100.0f);
        const char saved = store.TrySave() ? 1 : 2;
        if (saved == 2)
            std::this_thread::sleep_for(std::chrono::microseconds(saveMicros));
        if (write(reportFd, &saved, 1) != 1)
            _exit(4);
    }
    _exit(0);
}

struct Copy {
    pid_t pid = -1;
    int fd = -1;
    int saves = 0;    // asked for
    int written = 0;  // that reached the disk; the others were refused while the other copy wrote
};

void StartCopy(Copy& copy, const fs::path& folder, long saveMicros) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    copy.pid = fork();
    ASSERT_GE(copy.pid, 0);
    if (copy.pid == 0) {
        close(fds[0]);
        RunCopy(folder, SAVES_EACH - copy.saves, saveMicros, fds[1]);
    }
    close(fds[1]);
    copy.fd = fds[0];
    fcntl(copy.fd, F_SETFL, O_NONBLOCK);
}

void Count(Copy& copy) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(copy.fd, buffer, sizeof buffer)) > 0) {
        copy.saves += static_cast<int>(n);
        copy.written += static_cast<int>(std::count(buffer, buffer + n, 1));
    }
}

// Counts what the copy said; the status it ended with once it has (-1 while it runs).
int Drain(Copy& copy, bool wait) {
    Count(copy);
    int status = 0;
    const pid_t ended = waitpid(copy.pid, &status, wait ? 0 : WNOHANG);
    if (ended != copy.pid)
        return -1;
    Count(copy);
    close(copy.fd);
    copy.pid = -1;
    return status;
}

TEST(FilePreferenceStoreCrash, TwoCopiesSavingOnOneFolderAndKilledAtRandomKeepTheFamilysSettings) {
    test::TempFolder folder{"prefs"};
    {
        FilePreferenceStore store(folder.Path());
        store.SetInt(AGE, 7);
        store.SetInt(ANSWERED, 1);
        store.SetInt(SAFE_MODE, 1);
        ASSERT_TRUE(store.TrySave());
    }
    // How long a save takes here, so that the kills are spread over the copies' work whatever the disk.
    const auto started = std::chrono::steady_clock::now();
    {
        FilePreferenceStore store(folder.Path());
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(store.TrySave());
    }
    const long saveMicros = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                   .count() /
               20);
    std::mt19937 rng(25);
    std::uniform_int_distribution<int> which(0, 1);
    // A kill falls at any moment of a copy's life (its start, a save, between two saves), at random
    // pauses that spread the hundred kills over about half of the copies' saves.
    std::uniform_int_distribution<long> pauseMicros(0, saveMicros * SAVES_EACH / KILLS);
    Copy copies[2];
    for (Copy& copy : copies)
        StartCopy(copy, folder.Path(), saveMicros);
    int kills = 0, lostStarts = 0, lostReads = 0;
    // Once the settings are lost every later start loses them too: a handful is enough to say so.
    while ((copies[0].pid > 0 || copies[1].pid > 0) && lostStarts + lostReads < 20) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(rng)));
        Copy& chosen = copies[which(rng)];
        Copy& victim = chosen.pid > 0 ? chosen : copies[&chosen == copies ? 1 : 0];
        if (kills < KILLS && victim.pid > 0) {
            kill(victim.pid, SIGKILL);
            ++kills;
        }
        for (Copy& copy : copies) {
            if (copy.pid <= 0)
                continue;
            const int status = Drain(copy, false);
            if (status < 0)
                continue;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 7)
                ++lostStarts;
            else
                ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0) << "status " << status;
            if (copy.saves < SAVES_EACH)
                StartCopy(copy, folder.Path(), saveMicros);
        }
        // A third start, as a launch from the desktop would make it in the middle of all this.
        if (!KeepsTheFamilysSettings(FilePreferenceStore(folder.Path())))
            ++lostReads;
    }
    for (Copy& copy : copies)
        if (copy.pid > 0) {
            kill(copy.pid, SIGKILL);
            Drain(copy, true);
        }
    EXPECT_EQ(kills, KILLS);
    EXPECT_EQ(lostStarts, 0) << "starts of a copy that found the age, the answer or safe mode gone";
    EXPECT_EQ(lostReads, 0) << "reads between kills that found them gone";
    EXPECT_TRUE(KeepsTheFamilysSettings(FilePreferenceStore(folder.Path())));
    std::printf(
        "%d saves asked by each copy (%d and %d written, a save taking %ld us), %d kills: %d starts and %d "
        "reads lost the settings\n",
        SAVES_EACH, copies[0].written, copies[1].written, saveMicros, kills, lostStarts, lostReads);
    RecordProperty("Kills", kills);
    RecordProperty("SaveMicros", static_cast<int>(saveMicros));
}

}  // namespace
}  // namespace platform
