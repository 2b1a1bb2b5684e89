// A kept mix shared as a link and opened by the program, as a friend's game opens it: the mix plays to the
// sample as its replay does, from the page's form of the link and from the desktop's; a link that cannot
// be played leaves the menu up with its notice and one log line, and plays and keeps nothing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mix/MixFile.h"
#include "mix/MixLink.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

// Three performers that make the "Rhythm Friends" combo, the bass muted and unmuted, the voice soloed.
constexpr const char* PLAYED_MIX = R"(wait 0.4
tap RecordButton
drag "LoopIcon 1" "IdleGuy 2" 0.2
drag "LoopIcon 2" "IdleGuy 4" 0.2
drag "LoopIcon 4" "IdleGuy 6" 0.2
wait 10
tap "MuteBadge 4"
wait 2
tap "MuteBadge 4"
wait 1
hold "MuteBadge 6" 0.6
wait 2
tap "MuteBadge 6"
wait 1
tap RecordButton
)";

class MixLinkProgram : public ::testing::Test {
protected:
    MixLinkProgram() { game.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", 0.0f}}); }

    int Run(const std::string& args) {
        const int status = game.Run(args);
        output = game.Output();
        return status;
    }
    std::vector<fs::path> Mixes() const {
        std::vector<fs::path> found;
        if (fs::exists(dir / "data" / "mixes"))
            for (const auto& e : fs::directory_iterator(dir / "data" / "mixes"))
                found.push_back(e.path());
        return found;
    }
    /// Keeps the played mix; its file.
    fs::path KeepMix() {
        game.Folder().Write("mix.txt", PLAYED_MIX);
        EXPECT_EQ(Run("--headless --seed 9 --stage 1 --seconds 24 --script " + (dir / "mix.txt").string()), 0)
            << output;
        const std::vector<fs::path> kept = Mixes();
        EXPECT_EQ(kept.size(), 1u) << output;
        return kept.empty() ? fs::path() : kept[0];
    }
    /// The link --share-link prints for the file.
    std::string LinkOf(const fs::path& mix) {
        EXPECT_EQ(Run("--share-link " + mix.string()), 0) << output;
        std::string link = output;
        while (!link.empty() && link.back() == '\n')
            link.pop_back();
        return link.substr(link.rfind('\n') + 1);
    }
    std::size_t Count(const std::string& text) const {
        std::size_t n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++n;
        return n;
    }

    platform::test::GameRun game{"links"};
    const fs::path dir = game.Folder().Path();
    std::string output;
};

TEST_F(MixLinkProgram, AKeptMixsLinkPlaysAsItsReplayToTheSample) {
    const fs::path kept = KeepMix();
    ASSERT_FALSE(kept.empty());
    const std::string link = LinkOf(kept);
    ASSERT_EQ(link.rfind(std::string(quibblo::MixLink::PageAddress()) + "#mix=", 0), 0u) << link;
    EXPECT_LE(link.size(), 600u);
    std::printf("the kept mix's link: %s (%zu characters)\n", link.c_str(), link.size());

    ASSERT_EQ(Run("--headless --replay " + kept.string() + " --record " + (dir / "replay.wav").string()), 0)
        << output;
    const std::string payload = link.substr(link.find("#mix=") + 5);
    for (const std::string& form : {"'" + link + "'", quibblo::MixLink::SchemeForm(payload)}) {
        ASSERT_EQ(Run("--headless --seed 77 --open " + form + " --record " + (dir / "opened.wav").string()),
                  0)
            << output;
        EXPECT_NE(output.find("BonusCombos => bonus \"Rhythm Friends\""), std::string::npos) << output;
        EXPECT_NE(output.find("Shared mix => playing a mix of Sunset Hills"), std::string::npos) << output;
        EXPECT_TRUE(platform::test::ReadFile(dir / "opened.wav") ==
                    platform::test::ReadFile(dir / "replay.wav"))
            << form << ": the shared mix is the kept mix's replay, byte for byte";
    }
    EXPECT_EQ(Mixes(), std::vector<fs::path>{kept}) << "a shared mix is played, not kept";

    // Kept only by the bar's Keep button, once however often it is pressed: the same mix, of its own file.
    ASSERT_EQ(game.Play("wait 3\ntap KeepButton\nwait 0.5\ntap KeepButton\nwait 0.5\n",
                        "--seconds 5 --open '" + link + "'"),
              0)
        << game.Output();
    const std::vector<fs::path> now = Mixes();
    ASSERT_EQ(now.size(), 2u) << game.Output();
    const fs::path copy = now[0] == kept ? now[1] : now[0];
    std::string error;
    const auto original = quibblo::MixFile::Load(kept, std::array<int, 3>{1, 2, 4}, error);
    const auto shared = quibblo::MixFile::Load(copy, std::array<int, 3>{1, 2, 4}, error);
    ASSERT_TRUE(original && shared) << error;
    EXPECT_EQ(shared->actions, original->actions);
    EXPECT_EQ(shared->seed, original->seed);
    EXPECT_FALSE(shared->created.empty());
}

TEST_F(MixLinkProgram, AListenerWhoHearsTheWholeSharedMixCanStillKeepItUntilTheyMakeTheirOwn) {
    const fs::path kept = KeepMix();
    ASSERT_FALSE(kept.empty());
    const std::string link = LinkOf(kept);
    // Heard to its end (some 17 s and the tail), then kept: once, however often the button is pressed.
    ASSERT_EQ(game.Play("wait 21\ntap KeepButton\nwait 0.5\ntap KeepButton\nwait 0.5\n",
                        "--seconds 23 --open '" + link + "'"),
              0)
        << game.Output();
    output = game.Output();
    const std::size_t ended = output.find("MixPlayer => the mix has played");
    const std::size_t keptAt = output.find("Shared mix => kept as ");
    ASSERT_NE(ended, std::string::npos) << output;
    ASSERT_NE(keptAt, std::string::npos) << "the Keep button is gone with the replay's end: " << output;
    EXPECT_LT(ended, keptAt) << output;
    EXPECT_EQ(Count("Shared mix => kept as "), 1u) << output;
    EXPECT_EQ(Mixes().size(), 2u) << output;

    // Make your own puts the shared mix away: the stage is theirs, with no Keep to press (the script's
    // tap finds no such button, which a script says in its exit status), and nothing of it is kept.
    for (const fs::path& mix : Mixes())
        if (mix != kept)
            fs::remove(mix);
    EXPECT_EQ(game.Play("wait 3\ntap PlayOwnButton\nwait 1\ntap KeepButton\nwait 0.5\n",
                        "--seconds 6 --open '" + link + "'"),
              2)
        << game.Output();
    output = game.Output();
    EXPECT_NE(output.find("MixPlayer => the replay ends here"), std::string::npos) << output;
    EXPECT_NE(output.find(":4: no active object named \"KeepButton\""), std::string::npos) << output;
    EXPECT_EQ(output.find("Shared mix => kept as "), std::string::npos) << output;
    EXPECT_EQ(Mixes(), std::vector<fs::path>{kept});
}

TEST_F(MixLinkProgram, TheShareButtonSendsTheMixsLinkAndRefusesAMixTooLongForOne) {
    const fs::path kept = KeepMix();
    ASSERT_FALSE(kept.empty());
    const std::string link = LinkOf(kept);
    constexpr const char* SHARE = "wait 1\ntap MixesButton\nwait 0.5\ntap ShareMixButton\nwait 0.5\n";
    // Headless, the share goes to the log: the line of our own, a line feed, the link.
    ASSERT_EQ(game.Play(SHARE, "--seconds 3"), 0) << game.Output();
    output = game.Output();
    EXPECT_NE(output.find(
                  "[info] Share: Listen to the mix I made on Sunset Hills in Quibblo, and make your own!\\n" +
                  link + "\n"),
              std::string::npos)
        << output;

    // A mix of an hour, a drop every few seconds at any tick: too long for a link, so not shared.
    quibblo::MixFile longest;
    longest.stage = 1;
    longest.stageName = "Sunset Hills";
    longest.created = "2099-01-01T00:00:00Z";
    std::mt19937 random(3);
    std::int64_t tick = 0;
    for (int i = 0; i < 1500; ++i)
        longest.actions.push_back({tick += std::uniform_int_distribution<int>(1, 1100)(random),
                                   quibblo::MixAction::Kind::DROP,
                                   std::uniform_int_distribution<int>(1, 19)(random),
                                   std::uniform_int_distribution<int>(1, 7)(random)});
    longest.actions.push_back({tick + 1, quibblo::MixAction::Kind::END, 0, 0});
    std::string error;
    ASSERT_TRUE(longest.Save(dir / "data" / "mixes" / "2099-01-01_00-00-00_stage1.json", error)) << error;
    ASSERT_EQ(game.Play(SHARE, "--seconds 3 --screenshot-at 2 " + (dir / "too-long.png").string()), 0)
        << game.Output();
    output = game.Output();
    EXPECT_NE(output.find("is not shared: This mix is too long to share as a link ("), std::string::npos)
        << output;
    EXPECT_EQ(output.find("[info] Share: "), std::string::npos) << output;
}

TEST_F(MixLinkProgram, ABadLinkLeavesTheMenuUpWithItsNoticeAndPlaysAndKeepsNothing) {
    const fs::path kept = KeepMix();
    ASSERT_FALSE(kept.empty());
    const std::string link = LinkOf(kept);
    fs::remove(kept);
    struct Case {
        const char* what;
        std::string args;
        const char* logged;
    };
    const Case cases[] = {
        {"cut short", "--open '" + link.substr(0, link.size() - 40) + "'", "it is cut short"},
        {"not base64", "--open 'quibblo:mix=AQE*not*a*mix'", "it is not base64url (character 4"},
        {"a mix from nowhere", "--open 'https://example.org/#mix=AQAGB_ABYAAAAAAAAAA'",
         "it names an unknown stage 3"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(
            Run("--headless --seconds 3 --screenshot-at 2 " + (dir / "menu.png").string() + " " + c.args), 0)
            << output;
        EXPECT_EQ(Count("Cannot open the shared mix: "), 1u) << c.what << ": " << output;
        EXPECT_NE(output.find(std::string("Cannot open the shared mix: ") + c.logged), std::string::npos)
            << c.what << ": " << output;
        EXPECT_EQ(output.find("Shared mix => playing"), std::string::npos) << c.what;
        EXPECT_EQ(output.find("Drop Loop"), std::string::npos) << c.what << ": nothing plays";
        EXPECT_TRUE(Mixes().empty()) << c.what;
    }
}

TEST_F(MixLinkProgram, AFirstVisitAsksTheAgeBeforeTheLinkAndSafeModeRefusesItsHorror) {
    // Stage 4 opened with its ghost's horror: what a grown-up can share and a child's game refuses.
    game.Folder().Write("horror.json",
                        R"({"game": "Quibblo", "version": 2, "stage": 2, "seed": 5, "tickRate": 240,
        "lead": 96, "horrorGuy": 3, "actions": [{"tick": 0, "do": "drop", "icon": 1, "guy": 1},
        {"tick": 2400, "do": "end"}]})");
    const std::string link = LinkOf(dir / "horror.json");
    ASSERT_EQ(Run("--headless --seconds 4 --safe-mode --open '" + link + "'"), 0) << output;
    EXPECT_NE(
        output.find("Cannot open the shared mix: it holds horror (the horror performer it opens with on "
                    "character 3), and safe mode is on"),
        std::string::npos)
        << output;
    EXPECT_EQ(output.find("Shared mix => playing"), std::string::npos);

    // A first start: nothing plays while the age gate waits for an answer.
    game.StoreInts({});
    ASSERT_EQ(Run("--headless --seconds 4 --open '" + link + "'"), 0) << output;
    EXPECT_EQ(output.find("Shared mix => playing"), std::string::npos) << output;
    EXPECT_EQ(output.find("Cannot open the shared mix"), std::string::npos) << output;
}

}  // namespace
