// A path from outside, named below a folder, opened only while it stays inside that folder: by its
// spelling, and once every link is followed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/SafePath.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SafePath;

// Checks how a path given from outside is judged against a folder. SafePath::Problem looks at the
// spelling alone, while SafePath::Resolve also goes to the disk, follows links and checks that the
// result is of the wanted kind. Both answer with a text that is empty when the path is taken. The
// second test builds a small tree with links that stay inside, lead out or lead nowhere.
struct Spelling {
    const char* path;
    const char* problem;  // empty: taken
};

TEST(SafePathTest, ASpellingThatClimbsOutIsRefused) {
    const Spelling cases[] = {
        {"music/loop.flac", ""},
        {"./music//loop.flac", ""},
        {"music/..loop.flac", ""},
        {"", "is empty"},
        {"/etc/passwd", "is an absolute path"},
        {"../x.flac", "climbs out of its folder with \"..\""},
        {"music/../../x.flac", "climbs out of its folder with \"..\""},
        {"music/..", "climbs out of its folder with \"..\""},
        {"..", "climbs out of its folder with \"..\""},
        {"music\\..\\x.flac", "holds a backslash (paths use \"/\")"},
        {"C:/x.flac", "names a drive"},
        {"music/\x01loop.flac", "holds a control character"},
    };
    // Only a whole part spelled ".." counts as climbing, so "..loop.flac" is a plain name.
    // "music/.." is refused even though it would lead no further than the folder itself.
    for (const Spelling& c : cases)
        EXPECT_EQ(SafePath::Problem(c.path), c.problem) << c.path;
    // One character over the limit, in a path with no other fault, so the length alone is what
    // gets it refused.
    EXPECT_EQ(SafePath::Problem(std::string(SafePath::MAX_LENGTH + 1, 'a')),
              "is longer than 1024 characters");
}

TEST(SafePathTest, ALinkIsFollowedAndMustStayInside) {
    platform::test::TempFolder temp{"files"};
    const fs::path pack = temp.Path() / "pack";
    fs::create_directories(pack / "music");
    // A sibling of the pack, so a link to it leaves the pack but stays in the temporary folder.
    fs::create_directories(temp.Path() / "elsewhere");
    std::ofstream(pack / "music/loop.flac") << "x";
    std::ofstream(temp.Path() / "elsewhere/secret.txt") << "x";
    // A relative target is read from the folder that holds the link, so this leads to
    // music/loop.flac.
    fs::create_symlink("loop.flac", pack / "music/alias.flac");
    fs::create_symlink(temp.Path() / "elsewhere/secret.txt", pack / "music/out.flac");
    // With a linked folder the last part of "outside/secret.txt" is an ordinary file, so the links
    // along the way have to be followed too.
    fs::create_directory_symlink(temp.Path() / "elsewhere", pack / "outside");
    fs::create_symlink("nowhere.flac", pack / "music/dangling.flac");

    struct Case {
        const char* path;
        SafePath::Kind kind;
        const char* problem;
    };
    const Case cases[] = {
        {"music/loop.flac", SafePath::Kind::FILE, ""},
        {"music/alias.flac", SafePath::Kind::FILE, ""},
        {"music", SafePath::Kind::FOLDER, ""},
        {"music/out.flac", SafePath::Kind::FILE, "is a link that leads out of its folder"},
        {"outside/secret.txt", SafePath::Kind::FILE, "is a link that leads out of its folder"},
        {"outside", SafePath::Kind::FOLDER, "is a link that leads out of its folder"},
        {"music/dangling.flac", SafePath::Kind::FILE, "is a link that leads nowhere"},
        {"music/none.flac", SafePath::Kind::FILE, "does not exist"},
        {"music", SafePath::Kind::FILE, "is not a file"},
        {"music/loop.flac", SafePath::Kind::FOLDER, "is not a folder"},
        {"../elsewhere/secret.txt", SafePath::Kind::FILE, "climbs out of its folder with \"..\""},
    };
    for (const Case& c : cases) {
        fs::path found;
        EXPECT_EQ(SafePath::Resolve(pack, c.path, c.kind, found), c.problem) << c.path;
        if (std::string(c.problem).empty()) {
            // A search from the end limited to position 0 is a test for a prefix. The folder is
            // made canonical first because the found path has its links resolved, and the
            // temporary folder may itself lie behind a link.
            EXPECT_EQ(found.string().rfind(fs::canonical(pack).string(), 0), 0u) << found;
        }
    }
    fs::path found;
    EXPECT_EQ(SafePath::Resolve(pack, "music/alias.flac", SafePath::Kind::FILE, found), "");
    EXPECT_EQ(found, fs::canonical(pack / "music/loop.flac")) << "what is opened is the link's target";
}

}  // namespace
