// What a start keeps for the next about its stage packs: a start with unchanged packs checks none of them
// again (and its log says so), a changed file has its pack checked again, a zip is unpacked once, and
// what earlier runs left half-made goes, but never what a running copy holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "packs/BrokenPacks.h"
#include "packs/PackLibrary.h"
#include "platform/files/WorkFolder.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

namespace {

namespace fs = std::filesystem;
using packtest::PackFixture;

int Count(const std::vector<std::string>& lines, const std::string& piece) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(piece) != std::string::npos;
    }));
}

// The folders directly below `folder` whose names begin with `start`.
std::vector<fs::path> FoldersStarting(const fs::path& folder, const std::string& start) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_directory() && e.path().filename().string().rfind(start, 0) == 0)
            found.push_back(e.path());
    return found;
}

class PackCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackFixture tones(packs / "tones");
        PackFixture zipped(packs / "zipped");
        zipped.Zip("zipped/");
        PackFixture mono(packs / "mono");
        packtest::WriteLoop(mono.folder / "loops/hum_b.flac", packtest::LOOP_FRAMES,
                            SF_FORMAT_FLAC | SF_FORMAT_PCM_16, packtest::RATE, 1);
        PackFixture broken(packs / "short");
        packtest::WriteLoop(broken.folder / "loops/kick_a.wav", packtest::LOOP_FRAMES * 97 / 100,
                            SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }

    /// A start: every pack of packs/ added by a new library on the cache; what it logged.
    std::vector<std::string> Start(std::size_t expectListed = 3) {
        platform::LogCapture log;
        quibblo::PackLibrary library(packtest::RATE, cache);
        library.AddFolder(packs);
        EXPECT_EQ(library.Count(), expectListed);
        for (std::size_t i = 0; i < library.Count(); ++i)
            for (const auto& performer : library.Pack(i).performers)
                for (const auto& loop : performer.loops) {
                    EXPECT_TRUE(fs::is_regular_file(loop.file)) << loop.file;
                    EXPECT_GE(loop.mouth.size(), 120u);
                }
        errors = log.Texts(platform::LogLevel::ERROR);
        return log.Texts();
    }

    std::vector<std::string> errors;  // the last start's

    platform::test::TempFolder temp{"pack-cache"};
    const fs::path packs = temp / "packs";
    const fs::path cache = temp / "cache";
};

TEST_F(PackCacheTest, ASecondStartChecksNoUnchangedPackAgainAndAChangedOneIsCheckedAgain) {
    const auto first = Start();
    EXPECT_EQ(Count(first, "not checked again"), 0);
    EXPECT_EQ(Count(first, ": 4 pack(s), 4 checked, 0 unchanged since their last check"), 1);

    const auto second = Start();
    for (const char* pack : {"tones", "zipped.zip", "mono", "short"})
        EXPECT_EQ(Count(second, std::string("Stage packs => ") + pack +
                                    ": unchanged since its last check, not checked again"),
                  1)
            << pack;
    EXPECT_EQ(Count(second, ": 4 pack(s), 0 checked, 4 unchanged since their last check"), 1);
    // The stored reports are logged again: the broken pack stays named, and unlisted.
    EXPECT_EQ(Count(second, "Stage packs => short: loops/kick_a.wav: performers/0/loops/0: 1.940 s long"), 1);
    EXPECT_EQ(Count(second, "Stage packs => short: 1 error"), 1);

    // A file written again (another size) has its pack checked again, and only its pack.
    packtest::WriteLoop(packs / "tones/loops/hum_b.flac", packtest::LOOP_FRAMES + 10,
                        SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // One of the same size, written later.
    const fs::path monoLoop = packs / "mono/loops/kick_a.wav";
    packtest::WriteLoop(monoLoop, packtest::LOOP_FRAMES, SF_FORMAT_WAV | SF_FORMAT_PCM_16, packtest::RATE, 1);
    fs::last_write_time(monoLoop, fs::last_write_time(monoLoop) + std::chrono::seconds(2));
    const auto third = Start();
    EXPECT_EQ(Count(third, ": 4 pack(s), 2 checked, 2 unchanged since their last check"), 1);
    EXPECT_EQ(Count(third, "Stage packs => tones: unchanged"), 0);
    EXPECT_EQ(Count(third, "Stage packs => mono: unchanged"), 0);
    EXPECT_EQ(Count(third, "Stage packs => zipped.zip: unchanged"), 1);

    // The zip was unpacked once, under its digest; one folder of copies for the mono pack, the copies its
    // earlier checks made gone; nothing half-made left.
    const auto zips = FoldersStarting(cache / "packs/zips", "");
    ASSERT_EQ(zips.size(), 1u);
    EXPECT_EQ(zips[0].filename().string().size(), 64u);
    std::vector<fs::path> copies;
    for (const fs::path& f : FoldersStarting(cache / "packs/checks", ""))
        if (f.filename().string().rfind("checking-", 0) != 0)
            copies.push_back(f);
    EXPECT_EQ(copies.size(), 1u) << "the mono pack's copies, stereo at the mixer's rate";
    EXPECT_TRUE(FoldersStarting(cache / "packs/checks", "checking-").empty());
}

TEST_F(PackCacheTest, AStoredCheckWhoseCopiesOrUnpackedZipAreGoneIsMadeAgain) {
    Start();
    // Someone clears part of the cache: the mono pack's copies, and the zip's unpacked files.
    for (const fs::path& f : FoldersStarting(cache / "packs/checks", ""))
        fs::remove_all(f);
    for (const fs::path& f : FoldersStarting(cache / "packs/zips", ""))
        fs::remove_all(f / "zipped/loops");
    const auto again = Start();
    EXPECT_EQ(Count(again, "Stage packs => mono: unchanged"), 0);
    EXPECT_EQ(Count(again, "Stage packs => zipped.zip: unchanged"), 0);
    EXPECT_EQ(Count(again, "Stage packs => tones: unchanged"), 1);
    EXPECT_EQ(Count(errors, "Stage packs => short: "), static_cast<int>(errors.size()))
        << "only the broken pack's lines";
}

// A stored check is read from the player's storage: one of the wrong shape is none, and its pack is checked
// again, without a throw (the page has no exceptions, and one there stops it, caught or not).
TEST_F(PackCacheTest, AStoredCheckOfTheWrongShapeIsCheckedAgainWithoutAThrow) {
    struct Case {
        const char* what;
        const char* pointer;
        nlohmann::json value;
    };
    const Case cases[] = {
        {"a version that is text", "/version", "1"},
        {"a path that is a number", "/path", 5},
        {"a report line whose error is a word", "/report",
         nlohmann::json::parse(R"([{"error": "yes", "text": "x"}])")},
        {"a pack whose label is a number", "/pack/label", 7},
        {"a performer's loops that are an object", "/pack/performers/0/loops",
         nlohmann::json::parse(R"({"a": 1, "b": 2})")},
        {"a sample rate that is a word", "/pack/sampleRate", "fast"},
        {"a record that is a list of its own", "/report", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache);
        Start();
        for (const fs::directory_entry& e : fs::directory_iterator(cache / "packs/checks")) {
            const fs::path& record = e.path();
            if (record.extension() != ".json")
                continue;
            nlohmann::json j = nlohmann::json::parse(platform::test::ReadFile(record));
            j[nlohmann::json::json_pointer(c.pointer)] = c.value;
            platform::test::WriteFile(record, j.dump());
        }
        const std::size_t throws = platform::test::ThrowsSoFar();
        const auto again = Start();
        EXPECT_EQ(platform::test::ThrowsSoFar(), throws);
        EXPECT_EQ(Count(again, ": 4 pack(s), 4 checked, 0 unchanged since their last check"), 1);
    }
}

TEST_F(PackCacheTest, TwoCopiesOfAZipShareTheirUnpackedFilesAndAChangedOneTakesNothingFromTheOther) {
    fs::copy_file(packs / "zipped.zip", packs / "zipped-too.zip");
    Start(4);
    EXPECT_EQ(FoldersStarting(cache / "packs/zips", "").size(), 1u);
    // The second copy changes: the first, unchanged, still plays from the files they shared (Start looks).
    PackFixture changed(temp / "changed");
    changed.manifest["name"] = "Changed";
    changed.WriteManifest();
    fs::remove(packs / "zipped-too.zip");
    fs::rename(changed.Zip("zipped/"), packs / "zipped-too.zip");
    const auto again = Start(4);
    EXPECT_EQ(Count(again, "Stage packs => zipped.zip: unchanged"), 1);
    EXPECT_EQ(Count(again, "Stage packs => zipped-too.zip: unchanged"), 0);
    EXPECT_EQ(FoldersStarting(cache / "packs/zips", "").size(), 2u);
}

TEST(WorkFolders, AStartRemovesTheOnesEarlierRunsLeftAndNoneARunningCopyHolds) {
    platform::test::TempFolder temp{"work-folders"};
    const platform::test::ScopedEnv tmp("TMPDIR", temp.Path().string());
    // A run killed with its folder: the lock file there, held by no one.
    const fs::path killed = temp / "quibblo-packs-k1Lled";
    fs::create_directories(killed / "unpacked/loops");
    std::ofstream(killed / platform::WorkFolder::LOCK_FILE);
    // One from before folders were locked, two days old; one as old but of another name; a fresh one.
    const fs::path old = temp / "quibblo-packs-0ldOne", other = temp / "quibblo-other-0ldOne",
                   fresh = temp / "quibblo-packs-fre5h1";
    for (const fs::path& f : {old, other, fresh})
        fs::create_directories(f);
    for (const fs::path& f : {old, other})
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(48));
    {
        // A running copy's folder, and its cache's half-made unpacking.
        platform::WorkFolder running("quibblo-packs");
        ASSERT_FALSE(running.Path().empty());
        const fs::path cache = temp / "cache";
        fs::create_directories(cache / "packs/zips/unpacking-h4lfdn");
        std::ofstream(cache / "packs/zips/unpacking-h4lfdn" / platform::WorkFolder::LOCK_FILE);

        platform::LogCapture log;
        quibblo::PackLibrary library(packtest::RATE, cache);
        EXPECT_FALSE(fs::exists(killed));
        EXPECT_FALSE(fs::exists(old));
        EXPECT_TRUE(fs::exists(other));
        EXPECT_TRUE(fs::exists(fresh)) << "it may be a copy between making its folder and locking it";
        EXPECT_TRUE(fs::exists(running.Path()));
        EXPECT_FALSE(fs::exists(cache / "packs/zips/unpacking-h4lfdn"));
        EXPECT_EQ(Count(log.Texts(), "removed 2 unpacked zip folder(s) that earlier runs left"), 1);
        // With a cache, the library makes no folder of its own in the temporary folder.
        EXPECT_EQ(FoldersStarting(temp.Path(), "quibblo-packs-").size(), 2u);
    }
    // Without one, a folder of its own, locked, and gone with the library.
    {
        quibblo::PackLibrary library(packtest::RATE);
        const auto made = FoldersStarting(temp.Path(), "quibblo-packs-");
        ASSERT_EQ(made.size(), 2u);  // its own and the fresh one
        EXPECT_EQ(platform::WorkFolder::RemoveLeftovers("quibblo-packs"), 0) << "its lock is held";
    }
    EXPECT_EQ(FoldersStarting(temp.Path(), "quibblo-packs-").size(), 1u);
}

}  // namespace
