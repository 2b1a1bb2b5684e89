// Reading a zip from outside: the entries of a sound one come out as they went in, and a hostile one
// is refused whole before anything is written, or stopped as soon as it gives more than it declared.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "packs/PackFixture.h"
#include "platform/files/ZipArchive.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using packtest::ZipEntry;
using platform::ZipArchive;

// Builds small zips with the pack fixture's writer and gives their bytes to ZipArchive::FromBytes,
// which returns null and fills an error when it refuses one. Names, links, duplicates and declared
// sizes are judged there, before any unpacking. Zips that pass go on to ExtractTo or Read, where
// the bytes really inflated are held against the declared size and the limit. One test changes the
// declared sizes in a finished zip to reach that second stage.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ZipArchiveTest : public ::testing::Test {
protected:
    platform::test::TempFolder temp{"files"};
    std::string error;

    // Each call uses the same path, so tests work on the returned bytes and not on the file.
    std::string Zip(const std::vector<ZipEntry>& entries) {
        const fs::path path = temp.Path() / "test.zip";
        packtest::WriteZip(path, entries);
        return ReadAll(path);
    }
};

TEST_F(ZipArchiveTest, ASoundZipUnpacksAsItWasPacked) {
    const std::string loop(300000, 'L');
    auto zip =
        ZipArchive::FromBytes(Zip({{"pack.json", "{}"}, {"music/", ""}, {"music/a.flac", loop}}), {}, error);
    ASSERT_NE(zip, nullptr) << error;
    // Entries keep the order they were packed in and folders count as entries: 1 is "music/", 2 is
    // the flac.
    ASSERT_EQ(zip->Entries().size(), 3u);
    EXPECT_TRUE(zip->Entries()[1].folder);
    EXPECT_EQ(zip->Entries()[2].size, loop.size());
    ASSERT_TRUE(zip->ExtractTo(temp.Path() / "out", error)) << error;
    EXPECT_EQ(ReadAll(temp.Path() / "out/pack.json"), "{}");
    EXPECT_EQ(ReadAll(temp.Path() / "out/music/a.flac"), loop);
}

TEST_F(ZipArchiveTest, AHostileZipIsRefusedWhole) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        ZipArchive::Limits limits;
        // Compared in full, so the wording and the quoted entry name are part of what the test
        // holds fixed.
        const char* error;
    };
    ZipArchive::Limits few;
    few.entries = 2;
    ZipArchive::Limits small;
    small.unpackedBytes = 1000;
    // The third field of an entry makes it a link, with the text as its target. "a.txt" and
    // "a.txt/" collide although one is a file and the other a folder. With the limit at 1000, the
    // entry of 100000 zeros is refused on its size, before it is read.
    const Case cases[] = {
        {"a climbing name",
         {{"pack.json", "{}"}, {"../../evil.sh", "x"}},
         {},
         R"("../../evil.sh": climbs out of its folder with "..")"},
        {"an absolute name", {{"/etc/cron.d/evil", "x"}}, {}, R"("/etc/cron.d/evil": is an absolute path)"},
        {"a backslash", {{"..\\evil", "x"}}, {}, R"("..\evil": holds a backslash (paths use "/"))"},
        {"a link", {{"music/out.flac", "/etc/passwd", true}}, {}, R"("music/out.flac": is a link)"},
        {"a name twice", {{"a.txt", "1"}, {"a.txt/", ""}}, {}, R"("a.txt/": is in the zip twice)"},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, few, "holds more than 2 entries"},
        {"a bomb",
         {{"a.wav", std::string(100000, '\0')}},
         small,
         R"("a.wav": the zip unpacks to more than 1000 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a message left by the one before cannot pass for this
        // one's.
        error.clear();
        EXPECT_EQ(ZipArchive::FromBytes(Zip(c.entries), c.limits, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
    // Starts with a local header's signature but has no central directory. Only the start of the
    // message is compared.
    EXPECT_EQ(ZipArchive::FromBytes("PK\x03\x04 not really", {}, error), nullptr);
    EXPECT_EQ(error.rfind("is not a readable zip: ", 0), 0u) << error;
    ZipArchive::Limits tiny;
    // This limit is on the zip itself, not on what it unpacks to: the entry holds one byte, but a
    // zip's end record alone takes 22.
    tiny.archiveBytes = 10;
    EXPECT_EQ(ZipArchive::FromBytes(Zip({{"a", "1"}}), tiny, error), nullptr);
    EXPECT_EQ(error, "is larger than 10 bytes");
}

// Spellings that a file system reads as one path are one entry: a second one under another spelling would
// be written over the first when the zip is unpacked, after the first had been checked.
TEST_F(ZipArchiveTest, TwoSpellingsOfOnePathAreOneEntryTwice) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* error;
    };
    const ZipEntry bg{"backgrounds/bg1.svg", "<svg/>"};
    // The error quotes the later entry as it was spelt, so with the order turned round it is the
    // plain name that is reported. For a file inside a file it is the lower one that is named,
    // whichever came first: "music/a.flac" is packed before "./music" and still gets the blame.
    const Case cases[] = {
        {"a \".\" part",
         {bg, {"backgrounds/./bg1.svg", "x"}},
         R"("backgrounds/./bg1.svg": is in the zip twice)"},
        {"a doubled slash",
         {bg, {"backgrounds//bg1.svg", "x"}},
         R"("backgrounds//bg1.svg": is in the zip twice)"},
        {"a leading \"./\"",
         {bg, {"./backgrounds/bg1.svg", "x"}},
         R"("./backgrounds/bg1.svg": is in the zip twice)"},
        {"a trailing \"/.\"",
         {bg, {"backgrounds/bg1.svg/.", "x"}},
         R"("backgrounds/bg1.svg/.": is in the zip twice)"},
        {"the other way round",
         {{"backgrounds/.//bg1.svg", "x"}, bg},
         R"("backgrounds/bg1.svg": is in the zip twice)"},
        {"a folder spelt twice", {{"music/", ""}, {"./music//", ""}}, R"("./music//": is in the zip twice)"},
        {"a file and a folder", {{"music", "x"}, {"music/./", ""}}, R"("music/./": is in the zip twice)"},
        {"a file below a file",
         {{"music", "x"}, {"music/a.flac", "y"}},
         R"("music/a.flac": lies inside "music", which is a file)"},
        {"a file above a file",
         {{"music/a.flac", "y"}, {"./music", "x"}},
         R"("music/a.flac": lies inside "./music", which is a file)"},
        {"a file that names no file", {{".", "x"}}, R"(".": names no file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_EQ(ZipArchive::FromBytes(Zip(c.entries), {}, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ZipArchiveTest, AnOddButSoundSpellingUnpacksWhereItPoints) {
    // "./" is the target folder itself and is accepted as a folder entry, while a file named "."
    // is refused in the test above.
    auto zip = ZipArchive::FromBytes(
        Zip({{"./", ""}, {"./pack.json", "{}"}, {"music//", ""}, {"music/./a.flac", "L"}}), {}, error);
    ASSERT_NE(zip, nullptr) << error;
    EXPECT_EQ(zip->Entries()[3].name, "music/./a.flac") << "the name as stored, for the lines that quote it";
    EXPECT_EQ(zip->Entries()[3].path, "music/a.flac");
    ASSERT_TRUE(zip->ExtractTo(temp.Path() / "out", error)) << error;
    EXPECT_EQ(ReadAll(temp.Path() / "out/pack.json"), "{}");
    EXPECT_EQ(ReadAll(temp.Path() / "out/music/a.flac"), "L");
}

// Sets the uncompressed size that both the entry's local header and the central directory declare.
void Understate(std::string& zip, std::uint32_t size) {
    // Tries each offset for a header's signature instead of parsing the zip. The uncompressed size
    // lies 22 bytes into a local header and 24 into a central one, so the furthest write ends at
    // 28, inside the 30 that the loop keeps free.
    for (std::size_t at = 0; at + 30 < zip.size(); ++at) {
        if (zip.compare(at, 4, "PK\x03\x04") == 0)
            std::memcpy(&zip[at + 22], &size, 4);
        else if (zip.compare(at, 4, "PK\x01\x02") == 0)
            std::memcpy(&zip[at + 24], &size, 4);
    }
}

TEST_F(ZipArchiveTest, AnEntryThatGivesMoreThanItDeclaresIsStopped) {
    std::string bytes = Zip({{"quiet.wav", std::string(1 << 20, '\0')}});
    // The entry really holds 1048576 bytes and now declares 1000, so FromBytes finds nothing to
    // refuse and only inflating it shows the difference.
    Understate(bytes, 1000);
    auto zip = ZipArchive::FromBytes(bytes, {}, error);
    ASSERT_NE(zip, nullptr) << "its directory looks harmless: " << error;
    EXPECT_EQ(zip->Entries()[0].size, 1000u);
    std::string out;
    EXPECT_FALSE(zip->Read(0, out, error));
    EXPECT_EQ(error, R"("quiet.wav": holds more than the zip's directory says)");
    // A stopped read hands out nothing, not even the first 1000 bytes.
    EXPECT_TRUE(out.empty());
}

TEST_F(ZipArchiveTest, TheLimitCountsWhatEveryReadInflates) {
    ZipArchive::Limits limits;
    // The reads add up in the archive: 2 MB and then 1 MB reach the limit of 3 exactly, which is
    // allowed, and reading "a" again would make 5. The declared total of 3 MB also passes in
    // FromBytes.
    limits.unpackedBytes = 3u << 20;
    auto zip = ZipArchive::FromBytes(
        Zip({{"a", std::string(2u << 20, 'a')}, {"b", std::string(1u << 20, 'b')}}), limits, error);
    ASSERT_NE(zip, nullptr) << error;
    std::string out;
    EXPECT_TRUE(zip->Read(0, out, error));
    EXPECT_TRUE(zip->Read(1, out, error));
    EXPECT_FALSE(zip->Read(0, out, error)) << "read again, it would pass the limit";
    EXPECT_EQ(error, R"("a": the zip unpacks to more than 3 MB)");
}

}  // namespace
