// The preference file on disk: reading it back, its format, damaged files and failed saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "platform/core/Log.h"
#include "platform/files/FolderLock.h"
#include "platform/services/FilePreferenceStore.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Copies the float's bytes into an integer so that a comparison sees the exact representation.
// With == on floats, -0.0f equals 0.0f and a lost sign would pass; here they give 0x80000000 and
// 0. The copy goes through memcpy because reading a float through an integer pointer is undefined
// behaviour.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The writing and the reading loop both build the name from the index, so value i is looked up
// under the name it was stored with: 0 gives "F0", 12 gives "F12".
std::string FloatKey(std::size_t i) {
    return fmt::format("F{0}", i);
}

class FilePreferenceStoreTest : public ::testing::Test {
protected:
    fs::path PrefsPath() const { return folder.Path() / "prefs.json"; }
    fs::path BadPath() const { return folder.Path() / "prefs.json.bad"; }
    /// The names in the folder, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder{"prefs"};
    LogCapture log;
};

TEST_F(FilePreferenceStoreTest, AMissingFileIsAFreshInstallation) {
    FilePreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("GDPR", 0), 0);
    EXPECT_EQ(store.GetFloat("MasterVolume", 1.0f), 1.0f);
    EXPECT_TRUE(log.lines.empty());
    // Reading alone leaves no trace on the disk but the folder's lock.
    EXPECT_EQ(Names(), std::vector<std::string>{"writer.lock"});
    EXPECT_EQ(store.FilePath(), PrefsPath());
}

// Each value saved here differs from the default it is later read with, so a lost value cannot
// pass for a saved one: "SfxVolume" is saved as 0.0 and read with the default 1.0. The inner block
// destroys the first store, which leaves the disk as the way for the values to reach the second.
TEST_F(FilePreferenceStoreTest, SavedValuesComeBackInTheNextRun) {
    {
        FilePreferenceStore store(folder.Path());
        store.SetFloat("MasterVolume", 0.8f);
        store.SetFloat("SfxVolume", 0.0f);
        store.SetFloat("MusicVolume", 0.35f);
        store.SetInt("EnableVibration", 0);
        store.SetInt("GDPR", 1);
        store.SetInt("PLAYER_YEAR_OLD", -7);
        // One name may hold an int and a float at the same time. The second call must not replace
        // the first, as the two reads of "Both" below check.
        store.SetInt("Both", 42);
        store.SetFloat("Both", 4.5f);
        ASSERT_TRUE(store.TrySave());
    }
    FilePreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetFloat("MasterVolume", 1.0f), 0.8f);
    EXPECT_EQ(store.GetFloat("SfxVolume", 1.0f), 0.0f);
    EXPECT_EQ(store.GetFloat("MusicVolume", 1.0f), 0.35f);
    EXPECT_EQ(store.GetInt("EnableVibration", 1), 0);
    EXPECT_EQ(store.GetInt("GDPR", 0), 1);
    EXPECT_EQ(store.GetInt("PLAYER_YEAR_OLD", 18), -7);
    EXPECT_EQ(store.GetInt("Both", 0), 42);
    EXPECT_EQ(store.GetFloat("Both", 0.0f), 4.5f);
    // A float is not converted when its name is asked for as an int. The default -1 tells this
    // apart from a conversion, since 0.8 cut down to an int would give 0.
    EXPECT_EQ(store.GetInt("MasterVolume", -1), -1);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FilePreferenceStoreTest, NothingReachesTheDiskBeforeSave) {
    {
        FilePreferenceStore store(folder.Path());
        store.SetInt("REVIEW", 1);
    }
    // The first store has already been destroyed here, so this also shows that its destructor does
    // not save.
    EXPECT_FALSE(fs::exists(PrefsPath()));
    FilePreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("REVIEW", 0), 0);
}

TEST_F(FilePreferenceStoreTest, TheFileHoldsAnIntSectionAndAFloatSection) {
    FilePreferenceStore store(folder.Path());
    store.SetInt("GDPR", 1);
    store.SetInt("PLAYER_YEAR_OLD", 16);
    store.SetFloat("MasterVolume", 0.5f);
    store.Save();
    EXPECT_EQ(nlohmann::json::parse(test::ReadFile(PrefsPath())),
              nlohmann::json::parse(
                  R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 16}, "float": {"MasterVolume": 0.5}})"));
    // No temporary file is left beside it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"prefs.json", "writer.lock"}));
}

TEST_F(FilePreferenceStoreTest, FloatsAndIntsReadBackBitForBit) {
    std::vector<float> values = {0.1f,
                                 1.0f / 3.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::nextafter(1.0f, 2.0f),
                                 std::nextafter(0.5f, 0.0f)};
    // The fixed seed gives the same values on every run, so a failure can be repeated. Each 32-bit
    // draw is taken as the bit pattern of a float, which covers all magnitudes instead of one
    // range.
    std::mt19937 rng(20240611);
    while (values.size() < 3000) {
        std::uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Patterns with all exponent bits set are infinities or NaNs, which a save leaves out of
        // the file, so they are dropped here. The loop counts accepted values, so exactly 3000 are
        // tested however many draws are dropped.
        if (std::isfinite(f))
            values.push_back(f);
    }
    {
        FilePreferenceStore store(folder.Path());
        for (std::size_t i = 0; i < values.size(); ++i)
            store.SetFloat(FloatKey(i), values[i]);
        // The two ends of the int range must still load. One step further, 2147483648 or
        // -2147483649, makes the whole file count as damaged, as the cases IntTooLarge and
        // IntTooSmall show.
        store.SetInt("Low", std::numeric_limits<int>::min());
        store.SetInt("High", std::numeric_limits<int>::max());
        ASSERT_TRUE(store.TrySave());
    }
    FilePreferenceStore store(folder.Path());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The default is a NaN because no stored value is one: a missing name then cannot match by
        // chance.
        float back = store.GetFloat(FloatKey(i), std::nanf(""));
        EXPECT_EQ(Bits(back), Bits(values[i])) << "value " << values[i] << " read back as " << back;
    }
    EXPECT_EQ(store.GetInt("Low", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetInt("High", 0), std::numeric_limits<int>::max());

    // Written as the float's own shortest text, so a person reading the file sees 0.1, not 0.10000000149.
    auto doc = nlohmann::json::parse(test::ReadFile(PrefsPath()));
    // "F0" holds 0.1f, the first of the values. Had the float been widened to a double before it
    // was written, the file would give about 0.10000000149 here and differ from the double 0.1.
    EXPECT_EQ(doc["float"]["F0"].get<double>(), 0.1);
}

TEST_F(FilePreferenceStoreTest, ANonFiniteFloatIsLeftOutOfTheFileWithAWarning) {
    {
        FilePreferenceStore store(folder.Path());
        store.SetFloat("Broken", std::numeric_limits<float>::infinity());
        store.SetFloat("AlsoBroken", std::nanf(""));
        store.SetFloat("MusicVolume", 0.5f);
        store.SetInt("GDPR", 1);
        // Leaving values out does not make the save fail: it still returns true and writes the
        // others.
        ASSERT_TRUE(store.TrySave());
    }
    auto warnings = log.Texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 2u);
    // The warnings come in the order of the names, not of the SetFloat calls, so "AlsoBroken" is
    // first. The quotes in the searched text matter: without them "Broken" would also be found
    // inside "AlsoBroken".
    EXPECT_NE(warnings[0].find("\"AlsoBroken\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"Broken\""), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find(PrefsPath().string()), std::string::npos) << warnings[1];

    // The rest of the file stays good: it loads without complaint next time.
    log.Clear();
    FilePreferenceStore store(folder.Path());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(BadPath()));
    // The name is absent from the file, so the default comes back. Writing null in its place would
    // not do, since a null in the float section makes the next start reject the whole file (see
    // the case NullInFloat).
    EXPECT_EQ(store.GetFloat("Broken", 2.0f), 2.0f);
    EXPECT_EQ(store.GetFloat("MusicVolume", 1.0f), 0.5f);
    EXPECT_EQ(store.GetInt("GDPR", 0), 1);
}

TEST_F(FilePreferenceStoreTest, AMissingFolderIsMadeOnSave) {
    // Two levels are missing, so the save has to make the parent folder as well as the last one.
    fs::path nested = folder.Path() / "data" / "Quibblo";
    {
        FilePreferenceStore store(nested);
        store.SetInt("MixMusicCount", 9);
        // Neither the constructor nor SetInt makes the folder; it appears with the save.
        EXPECT_FALSE(fs::exists(nested));
        ASSERT_TRUE(store.TrySave());
    }
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.json"));
    FilePreferenceStore store(nested);
    EXPECT_EQ(store.GetInt("MixMusicCount", 0), 9);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FilePreferenceStoreTest, ASaveUnderARegularFileFailsWithAnErrorNamingTheFile) {
    // A plain file where the folder should be stops even root, unlike a read-only folder.
    fs::path blocker = folder.Path() / "blocker";
    test::WriteFile(blocker, "not a folder");
    // Nothing can exist below a regular file, so the store finds no preferences to read and starts
    // as quietly as on a fresh installation. The trouble shows first when it saves.
    FilePreferenceStore store(blocker / "prefs");
    EXPECT_TRUE(log.lines.empty());
    store.SetInt("GDPR", 1);
    EXPECT_FALSE(store.TrySave());
    store.Save();

    auto errors = log.Texts(LogLevel::ERROR);
    // One error comes from TrySave and one from Save: both log the failure, and TrySave also
    // returns it.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors)
        EXPECT_NE(e.find((blocker / "prefs" / "prefs.json").string()), std::string::npos) << e;
    EXPECT_EQ(test::ReadFile(blocker), "not a folder");
    // The value is still there for the rest of the run.
    EXPECT_EQ(store.GetInt("GDPR", 0), 1);
}

TEST_F(FilePreferenceStoreTest, AFailedSaveLeavesTheOldFileInPlace) {
    FilePreferenceStore store(folder.Path());
    store.SetInt("MixMusicCount", 1);
    ASSERT_TRUE(store.TrySave());
    std::string before = test::ReadFile(PrefsPath());

    // A disk that takes no more than a few bytes of a file makes the next save fail before it touches
    // prefs.json.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit full = limit;
    limit.rlim_cur = 8;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    store.SetInt("MixMusicCount", 2);
    const bool saved = store.TrySave();
    setrlimit(RLIMIT_FSIZE, &full);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    auto errors = log.Texts(LogLevel::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(PrefsPath().string()), std::string::npos) << errors[0];
    EXPECT_EQ(test::ReadFile(PrefsPath()), before);
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("MixMusicCount", 0), 1);

    // Once the disk has room the same store saves again, and left nothing of the failed save.
    EXPECT_EQ(Names(), (std::vector<std::string>{"prefs.json", "writer.lock"}));
    EXPECT_TRUE(store.TrySave());
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("MixMusicCount", 0), 2);
}

// The name becomes the last part of the test's name, so it must be unique within its suite and
// made of letters, digits and underscores. The text is a std::string and not a C string because
// one case contains a zero byte, which would end a C string early.
struct FileCase {
    const char* name;
    std::string text;
};

// gtest finds this function by the type of its argument, so it has to stay in the same namespace
// as the struct. Without it, gtest would print the raw bytes of the object when it names a
// parameter.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// Besides the text, each case gives what the two reads must return. Where a name is absent, the
// expected value is the default itself: for "{}" these are -1 and 0.5.
struct GoodFileCase {
    const char* name;
    std::string text;
    int gdpr;      // read with the default -1
    float volume;  // "MasterVolume", read with the default 0.5
};

void PrintTo(const GoodFileCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodPreferenceFile : public FilePreferenceStoreTest,
                           public ::testing::WithParamInterface<GoodFileCase> {};

// Files a person may have written by hand, or that an earlier save left with empty sections.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, GoodPreferenceFile,
    ::testing::Values(GoodFileCase{"Empty", "{}", -1, 0.5f},
                      GoodFileCase{"EmptySections", R"({"int": {}, "float": {}})", -1, 0.5f},
                      GoodFileCase{"IntegerInFloatSection",
                                   R"({"float": {"MasterVolume": 1}, "int": {"GDPR": 1}})", 1, 1.0f},
                      GoodFileCase{"ExponentFloat",
                                   "{\n  \"float\": {\"MasterVolume\": 25e-2},\n  \"int\": {\"GDPR\": 7}\n}",
                                   7, 0.25f},
                      GoodFileCase{"NegativeZeroInt", R"({"int": {"GDPR": -0}})", 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is compared as text after loading, so a load that rewrote it in the store's own layout
// would fail here. The cases also fix how numbers are taken: a whole number 1 is accepted as the
// float 1.0, though the reverse, 3.0 in the int section, is refused among the damaged files. A
// stored -0 reads as 0, which the default -1 sets apart from a missing value.
TEST_P(GoodPreferenceFile, LoadsQuietlyAndStaysInPlace) {
    test::WriteFile(PrefsPath(), GetParam().text);
    FilePreferenceStore store(folder.Path());
    EXPECT_TRUE(log.lines.empty()) << log.Texts().front();
    EXPECT_FALSE(fs::exists(BadPath()));
    EXPECT_EQ(test::ReadFile(PrefsPath()), GetParam().text);
    EXPECT_EQ(store.GetInt("GDPR", -1), GetParam().gdpr);
    EXPECT_EQ(store.GetFloat("MasterVolume", 0.5f), GetParam().volume);
}

class BadPreferenceFile : public FilePreferenceStoreTest, public ::testing::WithParamInterface<FileCase> {};

// Each holds a good "GDPR" beside the fault, where it can: a damaged file must not load half-way.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BadPreferenceFile,
    ::testing::Values(
        FileCase{"EmptyFile", ""}, FileCase{"CutShort", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OL)"},
        FileCase{"NotJson", "GDPR=1\n"}, FileCase{"BinaryJunk", std::string("\xff\xfe\0\x01", 4)},
        FileCase{"ArrayAtTop", R"([{"int": {"GDPR": 1}}])"}, FileCase{"NumberAtTop", "1"},
        FileCase{"StringInInt", R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": "12"}})"},
        FileCase{"FloatInInt", R"({"int": {"GDPR": 1, "MixMusicCount": 0.5}})"},
        FileCase{"WholeFloatInInt", R"({"int": {"GDPR": 1, "MixMusicCount": 3.0}})"},
        FileCase{"IntTooLarge", R"({"int": {"GDPR": 1, "MixMusicCount": 2147483648}})"},
        FileCase{"IntTooSmall", R"({"int": {"GDPR": 1, "MixMusicCount": -2147483649}})"},
        FileCase{"BoolInInt", R"({"int": {"GDPR": true}})"},
        FileCase{"StringInFloat", R"({"int": {"GDPR": 1}, "float": {"MasterVolume": "loud"}})"},
        FileCase{"NullInFloat", R"({"int": {"GDPR": 1}, "float": {"MasterVolume": null}})"},
        FileCase{"FloatTooLarge", R"({"int": {"GDPR": 1}, "float": {"MasterVolume": 1e39}})"},
        FileCase{"SectionNotAnObject", R"({"int": [1, 2], "float": {}})"},
        FileCase{"NestedValue", R"({"int": {"GDPR": {"value": 1}}})"},
        FileCase{"UnknownSection", R"({"int": {"GDPR": 1}, "string": {"Name": "Ann"}})"},
        // Numbers beyond a double: the JSON reader throws a range error, not a parse error.
        FileCase{"FloatBeyondDouble", R"({"int": {"GDPR": 1}, "float": {"MasterVolume": 1e309}})"},
        FileCase{"NegativeFloatBeyondDouble", R"({"int": {"GDPR": 1}, "float": {"MasterVolume": -1e309}})"},
        FileCase{"IntBeyondDouble", R"({"int": {"GDPR": 1, "MixMusicCount": 1e309}})"},
        // Deep enough to overflow the stack of anything that walks it recursively.
        FileCase{"DeeplyNested",
                 R"({"int": {"GDPR": 1, "X": )" + std::string(100000, '[') + std::string(100000, ']') + "}}"},
        FileCase{"HugeValue", R"({"int": {"GDPR": 1, "X": [")" + std::string(500000, 'x') + R"("]}})"},
        FileCase{"HugeUnclosedName", R"({"int": {"GDPR": 1, ")" + std::string(500000, 'x')},
        // Valid, but no preference file is that large: reading it would hold up the start.
        FileCase{"LargerThanAMegabyte", R"({"int": {"GDPR": 1})" + std::string(1100000, ' ') + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(BadPreferenceFile, WarnsStartsOnDefaultsAndKeepsTheFileAside) {
    test::WriteFile(PrefsPath(), GetParam().text);
    std::optional<FilePreferenceStore> store;
    // Read without a throw: the page has no exceptions, and one there would stop it, caught or not.
    const std::size_t throws = test::ThrowsSoFar();
    store.emplace(folder.Path());
    EXPECT_EQ(test::ThrowsSoFar(), throws);

    auto warnings = log.Texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_NE(warnings[0].find(PrefsPath().string()), std::string::npos) << warnings[0];
    // The reason is quoted in short, however large the offending value.
    EXPECT_LT(warnings[0].size(), PrefsPath().string().size() * 2 + 400) << warnings[0].substr(0, 1000);
    EXPECT_EQ(store->GetInt("GDPR", 0), 0);
    EXPECT_EQ(store->GetFloat("MasterVolume", 1.0f), 1.0f);
    EXPECT_FALSE(fs::exists(PrefsPath()));
    EXPECT_EQ(test::ReadFile(BadPath()), GetParam().text);

    // The next save writes a good file and leaves the damaged one where the player can find it.
    store->SetInt("PLAYER_YEAR_OLD", 30);
    ASSERT_TRUE(store->TrySave());
    EXPECT_EQ(test::ReadFile(BadPath()), GetParam().text);
    store.reset();  // the run ends
    log.Clear();
    FilePreferenceStore next(folder.Path());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(next.GetInt("PLAYER_YEAR_OLD", 18), 30);
}

// A folder cannot be read as a file, and it would also block the rename at the end of a save.
// Moving it aside like a damaged file solves both, so the save at the end succeeds.
TEST_F(FilePreferenceStoreTest, AFolderNamedLikeTheFileIsKeptAsideToo) {
    fs::create_directory(PrefsPath());
    FilePreferenceStore store(folder.Path());
    auto warnings = log.Texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(PrefsPath().string()), std::string::npos) << warnings[0];
    EXPECT_TRUE(fs::is_directory(BadPath()));
    store.SetInt("GDPR", 1);
    EXPECT_TRUE(store.TrySave());
}

TEST_F(FilePreferenceStoreTest, EachDamagedFileIsKeptBesideTheOnesBeforeItUpToAHandful) {
    // Age 0 is the newest and has the plain name prefs.json.bad; age 1 is prefs.json.bad.1, and so
    // on up to age 4 as the oldest one kept.
    auto badPath = [&](int age) {
        return age == 0 ? BadPath() : fs::path(BadPath().string() + "." + std::to_string(age));
    };
    constexpr int KEPT = 5;
    // Two rounds more than are kept, so that dropping the oldest is seen twice. After round 7,
    // ages 0 to 4 hold files 7, 6, 5, 4 and 3, and files 1 and 2 are gone.
    for (int n = 1; n <= KEPT + 2; ++n) {
        test::WriteFile(PrefsPath(), fmt::format("damaged file {0}", n));
        FilePreferenceStore store(folder.Path());
        auto warnings = log.Texts(LogLevel::WARNING);
        ASSERT_EQ(warnings.size(), 1u) << "file " << n;
        EXPECT_NE(warnings[0].find(BadPath().string()), std::string::npos) << warnings[0];
        // The capture belongs to the whole test, so it is emptied here for the next round to count
        // its own single warning.
        log.Clear();
        // The newest is always prefs.json.bad; older ones move up by one, the oldest beyond a handful goes.
        for (int age = 0; age < KEPT; ++age) {
            // File n has age 0, so age a holds file n - a. In round 2, age 0 holds file 2, age 1
            // holds file 1, and ages 2 to 4 must not exist yet.
            if (age < n)
                EXPECT_EQ(test::ReadFile(badPath(age)), fmt::format("damaged file {0}", n - age))
                    << "file " << n << ", age " << age;
            else
                EXPECT_FALSE(fs::exists(badPath(age))) << "file " << n << ", age " << age;
        }
        EXPECT_FALSE(fs::exists(badPath(KEPT)));
    }
}

TEST_F(FilePreferenceStoreTest, TemporariesLeftByKilledSavesGoWhenNoWriterHoldsThemAndTheFileIsNewer) {
    test::WriteFile(PrefsPath(), R"({"int": {"GDPR": 1}})");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(PrefsPath(), now - std::chrono::seconds(20));
    // An older one of each kind, the newer one a kill just left, and one another writer still holds.
    const fs::path older = folder.Path() / "prefs.json.tmp",
                   olderOwn = folder.Path() / "prefs.json.0a1b2c3d.tmp";
    const fs::path newer = folder.Path() / "prefs.json.k3xz9q0w.tmp",
                   held = folder.Path() / "prefs.json.zz00zz00.tmp";
    const fs::path notOurs = folder.Path() / "prefs.json.notes.tmp",
                   other = folder.Path() / "other.json.0a1b2c3d.tmp";
    for (const fs::path& temp : {older, olderOwn, notOurs, other, held})
        test::WriteFile(temp, R"({"int": {"GDP)");
    test::WriteFile(newer, R"({"int": {"GDP)");
    for (const fs::path& temp : {older, olderOwn, notOurs, other, held})
        fs::last_write_time(temp, now - std::chrono::seconds(30));
    fs::last_write_time(newer, now - std::chrono::seconds(10));
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    FilePreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("GDPR", 0), 1);
    EXPECT_FALSE(fs::exists(older));
    EXPECT_FALSE(fs::exists(olderOwn));
    EXPECT_TRUE(fs::exists(newer)) << "it may be a save under way";
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(other));
    // The first save makes the file newer than what a kill left.
    EXPECT_TRUE(store.TrySave());
    EXPECT_FALSE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(held));
    close(holder);
    EXPECT_TRUE(log.Texts(LogLevel::WARNING).empty());
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
}

// What a killed save (or two copies sharing one temporary) can leave beside the file, and what the next
// start makes of it: a whole temporary saves the settings of a file that is empty, damaged or missing; a
// leftover is removed only when it is not newer than the file; a damaged file is still kept aside.
struct LeftoverCase {
    const char* name;
    std::optional<std::string> file;  // prefs.json, or none
    std::string temp;                 // the temporary beside it
    bool tempNewer;
    int age;           // what the start finds
    bool tempRemains;  // whether the temporary is still there after the start
    bool badKept;      // whether the file was kept aside as prefs.json.bad
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string WHOLE = R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 9, "SafeMode": 1}})";
const std::string OLDER = R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 8, "SafeMode": 1}})";
const std::string HALF = R"({"int": {"GDPR": 1, "PLAY)";

class LeftoverTemporary : public FilePreferenceStoreTest, public ::testing::WithParamInterface<LeftoverCase> {
protected:
    fs::path TempPath() const { return folder.Path() / "prefs.json.tmp"; }
};

TEST_P(LeftoverTemporary, IsRecoveredRemovedOrLeftAsItsAgeAndWholenessSay) {
    const LeftoverCase& c = GetParam();
    if (c.file)
        test::WriteFile(PrefsPath(), *c.file);
    test::WriteFile(TempPath(), c.temp);
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(TempPath(), now + std::chrono::seconds(c.tempNewer ? 10 : -10));
    if (c.file)
        fs::last_write_time(PrefsPath(), now);
    {
        FilePreferenceStore store(folder.Path());
        EXPECT_EQ(store.GetInt("PLAYER_YEAR_OLD", -1), c.age);
        EXPECT_EQ(store.GetInt("GDPR", 0), c.age < 0 ? 0 : 1);
        EXPECT_EQ(store.GetInt("SafeMode", 0), c.age < 0 ? 0 : 1);
        EXPECT_EQ(fs::exists(TempPath()), c.tempRemains);
        EXPECT_EQ(fs::exists(BadPath()), c.badKept);
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
    }
    // What was recovered is the file now: the start after it finds it without a temporary's help.
    fs::remove(TempPath());
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("PLAYER_YEAR_OLD", -1), c.age);
}

INSTANTIATE_TEST_SUITE_P(
    Start, LeftoverTemporary,
    ::testing::Values(LeftoverCase{"EmptyFileWholeTemporary", "", WHOLE, true, 9, false, false},
                      LeftoverCase{"DamagedFileWholeTemporary", HALF, WHOLE, true, 9, false, true},
                      LeftoverCase{"DamagedFileOlderWholeTemporary", HALF, WHOLE, false, 9, false, true},
                      LeftoverCase{"NoFileWholeTemporary", std::nullopt, WHOLE, true, 9, false, false},
                      LeftoverCase{"WholeFileOlderDamagedTemporary", OLDER, HALF, false, 8, false, false},
                      LeftoverCase{"WholeFileOlderWholeTemporary", OLDER, WHOLE, false, 8, false, false},
                      LeftoverCase{"WholeFileNewerTemporary", OLDER, WHOLE, true, 8, true, false},
                      LeftoverCase{"DamagedFileDamagedTemporary", HALF, HALF, false, -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilePreferenceStoreTest, ATemporaryThatIsALinkIsNeverWrittenThrough) {
    const fs::path elsewhere = folder.Path() / "elsewhere.txt";
    test::WriteFile(elsewhere, "not the game's");
    fs::create_symlink(elsewhere, folder.Path() / "prefs.json.tmp");
    {
        FilePreferenceStore store(folder.Path());
        store.SetInt("PLAYER_YEAR_OLD", 9);
        EXPECT_TRUE(store.TrySave());
    }
    EXPECT_EQ(test::ReadFile(elsewhere), "not the game's");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PrefsPath())));
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("PLAYER_YEAR_OLD", -1), 9);
}

TEST_F(FilePreferenceStoreTest, ASecondStoreOnTheFolderReadsItAndSavesNothingUntilTheFirstLetsGo) {
    test::WriteFile(PrefsPath(), WHOLE);
    auto first = std::make_unique<FilePreferenceStore>(folder.Path());
    EXPECT_FALSE(first->ReadsOnly());
    EXPECT_TRUE(log.lines.empty());

    FilePreferenceStore second(folder.Path());
    EXPECT_TRUE(second.ReadsOnly());
    const auto warnings = log.Texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Another copy of the game is using the data folder " + folder.Path().string()),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(second.GetInt("PLAYER_YEAR_OLD", -1), 9);
    second.SetFloat("MusicVolume", 0.25f);
    log.Clear();
    EXPECT_FALSE(second.TrySave());
    EXPECT_TRUE(log.lines.empty()) << "a refused save is not an error";
    EXPECT_EQ(test::ReadFile(PrefsPath()), WHOLE);

    // The first copy goes on saving; then it ends, and the second takes the folder over at its next save,
    // on the file as the first left it.
    first->SetInt("PLAYER_YEAR_OLD", 10);
    ASSERT_TRUE(first->TrySave());
    first.reset();
    second.SetInt("MixMusicCount", 3);
    EXPECT_TRUE(second.TrySave());
    EXPECT_FALSE(second.ReadsOnly());
    EXPECT_EQ(second.GetInt("PLAYER_YEAR_OLD", -1), 10);
    FilePreferenceStore third(folder.Path());
    EXPECT_TRUE(third.ReadsOnly());
    EXPECT_EQ(third.GetInt("PLAYER_YEAR_OLD", -1), 10);
    EXPECT_EQ(third.GetInt("SafeMode", 0), 1);
    EXPECT_EQ(third.GetInt("MixMusicCount", 0), 3);
    EXPECT_EQ(third.GetFloat("MusicVolume", 1.0f), 0.25f);
}

TEST_F(FilePreferenceStoreTest, AReaderRecoversADamagedFileInMemoryAndMovesNothing) {
    test::WriteFile(PrefsPath(), HALF);
    const fs::path temp = folder.Path() / "prefs.json.0a1b2c3d.tmp";
    test::WriteFile(temp, WHOLE);
    FolderLock other(folder.Path());
    ASSERT_TRUE(other.Take());
    FilePreferenceStore store(folder.Path());
    EXPECT_TRUE(store.ReadsOnly());
    EXPECT_EQ(store.GetInt("PLAYER_YEAR_OLD", -1), 9);
    EXPECT_EQ(test::ReadFile(PrefsPath()), HALF);
    EXPECT_EQ(test::ReadFile(temp), WHOLE);
    EXPECT_FALSE(fs::exists(BadPath()));
}

// Runs `scenario` as an unprivileged user, in a child process when the tests run as root (root reads any
// file), and hands back what it wrote to `out`.
std::string RunUnprivileged(const std::function<std::string()>& scenario) {
    if (geteuid() != 0)
        return scenario();
    // The pipe has to exist before the fork so that both processes hold its ends. The child works
    // on a copy of the memory, so nothing it changes there, captured log lines included, reaches
    // the parent; the returned text is the way back.
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string out = "cannot drop root";
        // The group must be changed first: once setuid has given up root, the process may no
        // longer change its group.
        if (setgid(65534) == 0 && setuid(65534) == 0)
            out = scenario();
        ssize_t written = write(fds[1], out.data(), out.size());
        // Leaves without unwinding, so the child neither goes on to run the remaining tests nor
        // runs the destructors of its copy of the fixture, which refer to the same folder as the
        // parent's.
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    // The parent has to close its own writing end, or the read loop below would never see the end
    // of the data and would wait forever.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting for the child. The other way round, a text larger than the
    // pipe's buffer would leave the child stuck in write and the parent stuck in waitpid.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return out;
}

TEST_F(FilePreferenceStoreTest, AFileThatCannotBeReadIsLeftAloneAndNotSavedOver) {
    const std::string good = R"({"int": {"GDPR": 1, "MixMusicCount": 12}})";
    test::WriteFile(PrefsPath(), good);
    // The folder is opened to everyone so that the unprivileged user can enter it and could rename
    // or replace files there. What keeps prefs.json in place is then the store's own decision and
    // not the folder's permissions.
    fs::permissions(folder.Path(), fs::perms::all);
    fs::permissions(PrefsPath(), fs::perms::none);
    std::string seen = RunUnprivileged([&] {
        // The scenario captures its own log, because after a fork the fixture's capture in the
        // parent does not receive these lines.
        LogCapture childLog;
        FilePreferenceStore store(folder.Path());
        std::string out = fmt::format("GDPR={0}\n", store.GetInt("GDPR", 0));
        store.SetInt("MixMusicCount", 13);
        out += fmt::format("saved={0}\n", store.TrySave());
        // A second attempt, made to show that refused saves add no log lines: the count below must
        // still be 1.
        store.Save();
        out += fmt::format("lines={0}\n", childLog.lines.size());
        for (const LogLine& line : childLog.lines)
            out += fmt::format("{0}: {1}\n", LogLevelName(line.level), line.text);
        return out;
    });
    // Gives the owner access again, so that the check of the content below works when the tests do
    // not run as root.
    fs::permissions(PrefsPath(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_NE(seen.find("GDPR=0\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("saved=false\n"), std::string::npos) << seen;
    // One warning, naming the file and saying that this run's settings will not be kept.
    EXPECT_NE(seen.find("lines=1\nwarning: "), std::string::npos) << seen;
    // The path and the wording are searched in the same text that carried the log lines back from
    // the scenario.
    EXPECT_NE(seen.find(PrefsPath().string()), std::string::npos) << seen;
    EXPECT_NE(seen.find("will not be kept"), std::string::npos) << seen;
    EXPECT_EQ(test::ReadFile(PrefsPath()), good);
    // A file that cannot be read is not treated as damaged: it may be perfectly good, so it is not
    // moved aside.
    EXPECT_FALSE(fs::exists(BadPath()));
    EXPECT_FALSE(fs::exists(folder.Path() / "prefs.json.tmp"));
}

TEST(FilePreferenceStoreDefaultFolder, IsTheGamesFolderInTheUsersDataFolder) {
    test::TempFolder dataHome{"data-home"};
    // Has to be set before DefaultFolder is called, so that the result lies in the temporary
    // folder and not in the real data folder of whoever runs the tests.
    test::ScopedEnv env("XDG_DATA_HOME", dataHome.Path().string());
    std::string folder = FilePreferenceStore::DefaultFolder("Maker", "Game");
    // The result ends with a slash, which a path joined from its parts would not have, so it is
    // added to the expected text.
    EXPECT_EQ(folder, (dataHome.Path() / "Maker" / "Game").string() + "/");
    // Nothing in the test makes this folder, so DefaultFolder itself creates it, both levels
    // included.
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace platform
