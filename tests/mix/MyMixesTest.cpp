// "My mixes" tidied: a deleted mix leaves the list at once, comes back by Undo within its seconds, and is
// gone from the folder after them, or when the game quits meanwhile; a killed game's leftover goes too. A
// mix is renamed with the list's own letters, and the name is cleaned as any from outside.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "mix/MixFile.h"
#include "mix/MixLibrary.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quibblo::MixLibrary;

class MyMixes : public ::testing::Test {
protected:
    MyMixes() {
        game.StoreReturningPlayer();
        EXPECT_EQ(game.Play("wait 0.4\ntap RecordButton\ndrag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\nwait 3\n"
                            "tap RecordButton\n",
                            "--stage 1 --seconds 5"),
                  0)
            << game.Output();
        mix = Files().empty() ? fs::path() : Files().front();
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
            found.push_back(e.path());
        return found;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : game.Log())
            if (l.rfind(line, 0) == 0)
                return true;
        return false;
    }

    platform::test::GameRun game{"mymixes"};
    fs::path mix;
    static constexpr const char* OPEN = "wait 1\ntap MixesButton\nwait 0.5\n";
};

TEST_F(MyMixes, ADeletedMixComesBackByUndoAndIsGoneAfterItsSeconds) {
    ASSERT_FALSE(mix.empty());
    // Deleted and undone: the row is back (its play button can be pressed) and the file is where it was.
    ASSERT_EQ(game.Play(std::string(OPEN) +
                            "tap DeleteButton\nwait 0.5\ntap UndoButton\nwait 0.5\ntap PlayButton\n",
                        "--seconds 4"),
              0)
        << game.Output();
    EXPECT_TRUE(Logged("[info] MixListPanel => the mix " + mix.string() + " is back"));
    EXPECT_EQ(Files(), std::vector<fs::path>{mix});

    // Deleted: at once off the list (no play button to press), and the file set aside, not yet gone.
    EXPECT_EQ(game.Play(std::string(OPEN) + "tap DeleteButton\nwait 0.5\ntap PlayButton\n", "--seconds 8"),
              2);
    EXPECT_NE(game.Output().find("PlayButton"), std::string::npos) << game.Output();
    EXPECT_FALSE(Logged("[info] MixListPanel => the mix " + mix.string() + " is back"));
    EXPECT_EQ(Files(), std::vector<fs::path>{}) << "the run ended within the seconds: the deletion holds";

    // Kept again, deleted, and the undo's seconds let pass: gone.
    fs::copy_file(QUIBBLO_SOURCE_DIR "/tests/mix/version1-mix.json", mix);
    ASSERT_EQ(game.Play(std::string(OPEN) + "tap DeleteButton\nwait 6\ntap UndoButton\n", "--seconds 9"), 2)
        << "no undo after its seconds";
    EXPECT_TRUE(Logged("[info] MixListPanel => the mix " + mix.string() + " is gone"));
    EXPECT_EQ(Files(), std::vector<fs::path>{});
}

TEST_F(MyMixes, AMixIsRenamedWithTheFieldsOwnLettersAndKeepsPlaying) {
    ASSERT_FALSE(mix.empty());
    const std::string typing =
        "tap RenameButton\nwait 0.2\ntap KeyB\ntap KeyE\ntap KeyA\ntap KeyC\ntap KeyH\n"
        "tap SpaceKey\ntap SpaceKey\ntap KeyJ\ntap KeyA\ntap KeyM\ntap KeyX\ntap EraseKey\n";
    // Cancelled: the file is as it was.
    const std::string before = platform::test::ReadFile(mix);
    ASSERT_EQ(game.Play(std::string(OPEN) + typing + "tap CancelKey\nwait 0.2\n", "--seconds 4"), 0)
        << game.Output();
    EXPECT_EQ(platform::test::ReadFile(mix), before);

    ASSERT_EQ(game.Play(std::string(OPEN) + typing + "tap OkKey\nwait 0.2\ntap PlayButton\nwait 1\n",
                        "--seconds 5"),
              0)
        << game.Output();
    EXPECT_TRUE(Logged("[info] MixListPanel => the mix " + mix.string() + " is named \"Beach Jam\""));
    EXPECT_TRUE(Logged("[info] MixPlayer => playing a mix of 0:03 on stage 1")) << "it plays as before";
    std::string error;
    const auto renamed = quibblo::MixFile::Load(mix, std::array<int, 3>{1, 2, 4}, error);
    ASSERT_TRUE(renamed) << error;
    EXPECT_EQ(renamed->name, "Beach Jam");
    EXPECT_EQ(MixLibrary::Title(*renamed), "Beach Jam");

    // A name from a file, or given through the library, is one line that reads one way, and not too long.
    const auto cleaned = MixLibrary::Rename(mix, "Line\nbreak\u202e" + std::string(80, 'x'), error);
    ASSERT_TRUE(cleaned) << error;
    EXPECT_EQ(cleaned->find('\n'), std::string::npos);
    EXPECT_LE(cleaned->size(), quibblo::MixFile::MAX_NAME);
    EXPECT_EQ(quibblo::MixFile::Load(mix, std::array<int, 3>{1, 2, 4}, error)->name, *cleaned);
}

TEST(MixLibrarySetAside, AMixSetAsideIsOffTheListUntilRestoredAndLeftoversAreForgotten) {
    platform::test::TempFolder folder{"setaside"};
    const fs::path a = folder.Write("a.json", "{}"), b = folder.Write("b.json", "{}");
    std::string error;
    const auto aside = MixLibrary::SetAside(a, error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(aside->filename(), "a.json.deleted");
    EXPECT_EQ(MixLibrary::List(folder.Path()).size(), 1u);
    ASSERT_TRUE(MixLibrary::Restore(*aside, error)) << error;
    EXPECT_EQ(MixLibrary::List(folder.Path()).size(), 2u);

    // A file now under the name is kept, and the restore says why it cannot.
    const auto again = MixLibrary::SetAside(a, error);
    ASSERT_TRUE(again);
    folder.Write("a.json", "{\"new\": 1}");
    EXPECT_FALSE(MixLibrary::Restore(*again, error));
    EXPECT_NE(error.find("is there already"), std::string::npos) << error;
    EXPECT_EQ(folder.Read("a.json"), "{\"new\": 1}");

    const auto other = MixLibrary::SetAside(b, error);
    ASSERT_TRUE(other);
    const fs::path song = folder.Write("song.deleted", "not a mix");
    MixLibrary::ForgetSetAside(folder.Path(), *other);
    EXPECT_FALSE(fs::exists(*again));
    EXPECT_TRUE(fs::exists(*other)) << "the one still offered for undo stays";
    EXPECT_TRUE(fs::exists(song)) << "only mixes set aside go";
    EXPECT_FALSE(MixLibrary::SetAside(folder.Path() / "missing.json", error));
    EXPECT_NE(error.find("Cannot delete the mix"), std::string::npos);
}

}  // namespace
