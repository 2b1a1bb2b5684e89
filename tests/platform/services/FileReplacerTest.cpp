// Putting a whole file under a name: temporaries of their own, never through a link, a new name never
// taken twice, and only our own leftovers recognised.
#include "platform/services/FileReplacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Drives FileReplacer against real files in a temporary folder, except in the last table, whose
// paths are only taken apart. WriteNew must refuse a taken name and say so through its flag, while
// CreateTemp hands out an open stream together with the path it chose. TargetOf, InUse and
// RemoveLeftovers then work from those paths, and both streams are closed before the leftovers are
// counted.
TEST(FileReplacer, WriteNewNeverReplacesWhatStandsUnderTheNameAndLeavesNothingBehind) {
    test::TempFolder dir{"replacer"};
    const fs::path elsewhere = dir.Write("elsewhere.txt", "not the game's");
    const fs::path file = dir.Write("mix.json", "first");
    // The link leads to a file that exists, so a write that followed it would show up as changed
    // text in elsewhere.txt.
    fs::create_symlink(elsewhere, dir / "link.json");
    for (const fs::path& taken : {file, dir / "link.json"}) {
        // Starts as the opposite of the expected answer, so the call itself has to set it; the
        // successful write below starts from true for the same reason.
        bool wasTaken = false;
        std::string reason;
        EXPECT_FALSE(FileReplacer::WriteNew(taken, "second", wasTaken, reason));
        EXPECT_TRUE(wasTaken) << reason;
        EXPECT_TRUE(test::TemporariesOf(taken).empty());
    }
    EXPECT_EQ(dir.Read("mix.json"), "first");
    EXPECT_EQ(dir.Read("elsewhere.txt"), "not the game's");

    bool wasTaken = true;
    std::string reason;
    EXPECT_TRUE(FileReplacer::WriteNew(dir / "new.json", "third", wasTaken, reason)) << reason;
    EXPECT_FALSE(wasTaken);
    EXPECT_EQ(dir.Read("new.json"), "third");
    EXPECT_TRUE(test::TemporariesOf(dir / "new.json").empty());
}

TEST(FileReplacer, TwoTemporariesBesideOneNameNeverShareAFile) {
    test::TempFolder dir{"replacer"};
    fs::path a, b;
    std::string reason;
    std::FILE* first = FileReplacer::CreateTemp(dir / "prefs.json", a, reason);
    // Asked for while the first stream is still open, so both temporaries exist at once and need
    // different names.
    std::FILE* second = FileReplacer::CreateTemp(dir / "prefs.json", b, reason);
    ASSERT_TRUE(first && second) << reason;
    EXPECT_NE(a, b);
    EXPECT_EQ(FileReplacer::TargetOf(a), dir / "prefs.json");
    EXPECT_TRUE(FileReplacer::InUse(a)) << "held by its writer while open";
    std::fclose(first);
    std::fclose(second);
    EXPECT_FALSE(FileReplacer::InUse(a));
    EXPECT_EQ(FileReplacer::RemoveLeftovers(dir / "prefs.json", false), 2);
}

TEST(FileReplacer, OnlyOurOwnTemporariesAreRecognised) {
    const struct {
        const char* name;
        std::optional<std::string> target;
    } cases[] = {
        {"prefs.json.k3xz9q0w.tmp", "prefs.json"},
        {"prefs.json.tmp", "prefs.json"},  // an earlier version's
        {"Quibblo - Hills.wav.0a1b2c3d.tmp", "Quibblo - Hills.wav"},
        {"prefs.json.K3XZ9Q0W.tmp", "prefs.json.K3XZ9Q0W"},  // not a token of ours: a name of its own
        {"prefs.json", std::nullopt},
        {".tmp", std::nullopt},
        {"prefs.json.tmp.bak", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> target = FileReplacer::TargetOf(fs::path("/data") / c.name);
        // Must come before the dereference below: once both sides agree on having a value, a found
        // target means that c.target holds one too.
        ASSERT_EQ(target.has_value(), c.target.has_value());
        if (target) {
            EXPECT_EQ(*target, fs::path("/data") / *c.target);
        }
    }
}

}  // namespace
}  // namespace platform
