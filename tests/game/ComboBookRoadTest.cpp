// Combos as a player collects them: the first find on a stage is kept under the stage's name with a "New
// combo!" ribbon, the combo book on the menu shows it found after a restart and plays its bonus loop on the
// effects, and a replay of a mix that earns a combo finds nothing for the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using platform::test::AudioTraceLine;

const char* const FOUND_KEY = "FoundCombo/Sunset Hills/Rhythm Friends";
const char* const NEW_COMBO_LINE = "[info] BonusCombos => new combo \"Rhythm Friends\" on Sunset Hills";

class ComboBookRoad : public ::testing::Test {
protected:
    ComboBookRoad() {
        game.StoreReturningPlayer();
        // Stage 1's "Rhythm Friends" (icons 1, 2 and 4), recorded and kept as a mix.
        EXPECT_EQ(game.Play("wait 1\ntap RecordButton\ndrag \"LoopIcon 1\" \"IdleGuy 2\" 0.2\nwait 1\n"
                            "drag \"LoopIcon 2\" \"IdleGuy 4\" 0.2\ndrag \"LoopIcon 4\" \"IdleGuy 6\" 0.2\n"
                            "wait 10\ntap RecordButton\nwait 1\n",
                            "--stage 1"),
                  0)
            << game.Output();
    }
    bool Logged(const std::string& line) const {
        const std::vector<std::string> log = game.Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    platform::test::GameRun game{"combobook"};
};

TEST_F(ComboBookRoad, TheFirstFindIsKeptAndTheBookPlaysItsLoopAfterARestart) {
    EXPECT_TRUE(Logged(NEW_COMBO_LINE));
    EXPECT_EQ(game.StoredInts()[FOUND_KEY], 1);

    // The next start: the book's only play button is the found combo's.
    ASSERT_EQ(game.Play("wait 1.5\ntap CombosButton\nwait 0.5\ntap PlayButton\nwait 1\n", "--seconds 3.5"), 0)
        << game.Output();
    EXPECT_TRUE(Logged("[info] ComboBook => plays the bonus loop of \"Rhythm Friends\""));
    const std::vector<AudioTraceLine> trace = game.AudioTrace();
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const AudioTraceLine& t) {
        return t.what == "start" && t.path == "Game/UI/ComboBook" && t.clip == "combo2";
    })) << "the bonus loop of the stage's second combo, from the book";
}

TEST_F(ComboBookRoad, AReplayOfAMixThatEarnsAComboFindsNothing) {
    game.StoreReturningPlayer();  // the find forgotten; the kept mix stays
    ASSERT_EQ(game.Play("wait 1\ntap MixesButton\nwait 0.5\ntap PlayButton\nwait 12\n", "--seconds 14"), 0)
        << game.Output();
    EXPECT_TRUE(Logged("[info] BonusCombos => bonus \"Rhythm Friends\"")) << "the replay earns its bonus";
    EXPECT_FALSE(Logged(NEW_COMBO_LINE));
    EXPECT_EQ(game.StoredInts().count(FOUND_KEY), 0u) << "but the player did not find it";
}

}  // namespace
