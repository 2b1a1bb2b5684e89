// A mix a grown-up kept with horror in it, played for a child in safe mode by every road the program has:
// "My mixes", --replay, --export and the list's export button. Each plays it without its horror: no horror
// performer is heard, one line says what was left out, the song is the mix without it, and the list marks
// the mix. The rest of the mix plays as it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LoopMeasure.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::test::AudioTraceLine;

constexpr const char* LEFT_OUT =
    "[info] MixPlayer => safe mode is on, so the mix plays without its horror: left out ";

// On stage 2 without safe mode: the ghost (the horror performer, loop icon 20) on character 4, which
// starts the rhythm, and a beat that joins it a loop later; the ghost is muted a while and sent away in its
// second loop, and an ordinary performer takes character 4, to join on the third.
constexpr const char* GHOST_MIX = R"(wait 1.5
tap RecordButton
drag "LoopIcon 20" "IdleGuy 4" 0.2
drag "LoopIcon 1" "IdleGuy 2" 0.2
wait 4
tap "MuteBadge 4"
wait 3
tap "MuteBadge 4"
wait 5
tap "Beatboxer 4"
wait 2
drag "LoopIcon 6" "IdleGuy 4" 0.2
wait 11
tap RecordButton
)";

// Stage 1's horror icon on character 5, then, once the cover of the rebuild is gone, a beat on the horror
// stage, kept from there: the mix opens with the horror performer ("horrorGuy").
constexpr const char* HORROR_STAGE_MIX = R"(wait 1.5
drag "LoopIcon 999" "IdleGuy 5" 0.2
wait 2
tap RecordButton
drag "LoopIcon 1" "IdleGuy 2" 0.2
wait 6
tap RecordButton
)";

class SafeModeMix : public ::testing::Test {
protected:
    /// Keeps a mix as a grown-up playing `script` on stage `stage`; the mix's path.
    fs::path KeepAsAGrownUp(const std::string& script, int stage) {
        game.StoreReturningPlayer(30);
        const std::vector<fs::path> before = Mixes();
        EXPECT_EQ(game.Play(script, "--seed 4 --stage " + std::to_string(stage)), 0) << game.Output();
        for (const fs::path& m : Mixes())
            if (std::find(before.begin(), before.end(), m) == before.end())
                return m;
        ADD_FAILURE() << "no mix was kept\n" << game.Output();
        return {};
    }
    /// The same player's folder, now a child's: safe mode on, as the age gate set it.
    void BecomeAChild() const { game.StoreInts({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 9}, {"SafeMode", 1}}); }

    std::vector<fs::path> Mixes() const {
        std::vector<fs::path> found;
        if (fs::exists(game.Data() / "mixes"))
            for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
                found.push_back(e.path());
        return found;
    }
    fs::path Path(const std::string& name) const { return game.Folder().Path() / name; }
    /// A headless run with the log and the audio trace in the folder.
    int Run(const std::string& args, const std::string& environment = "") const {
        return game.Run("--headless --log " + game.LogPath().string() + " --audio-trace " +
                            game.AudioTracePath().string() + " " + args,
                        std::string(platform::test::GameRun::NO_DEVICES) + " " + environment);
    }
    /// The clips the last run's audio trace started, by their names ("p01_loop1").
    std::vector<std::string> ClipsStarted() const {
        std::vector<std::string> clips;
        for (const AudioTraceLine& t : game.AudioTrace())
            if (t.what == "start")
                clips.push_back(t.clip);
        return clips;
    }
    static bool Heard(const std::vector<std::string>& clips, const std::string& performer) {
        return std::any_of(clips.begin(), clips.end(),
                           [&](const std::string& c) { return c.rfind(performer + "_", 0) == 0; });
    }
    /// The lines of the last run's log that begin with `head`.
    std::vector<std::string> LinesStarting(const std::string& head) const {
        std::vector<std::string> found;
        for (const std::string& line : game.Log())
            if (line.rfind(head, 0) == 0)
                found.push_back(line);
        return found;
    }
    bool Logged(const std::string& text) const {
        const std::vector<std::string> log = game.Log();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    /// The checks every road makes of a ghost mix played in safe mode: the rest of the mix is heard, the
    /// ghost is not, and one line says what was left out.
    void ExpectPlayedWithoutTheGhost() const {
        const std::vector<std::string> clips = ClipsStarted();
        EXPECT_FALSE(Heard(clips, "p20")) << "the horror performer sang";
        EXPECT_TRUE(Heard(clips, "p01"));
        EXPECT_TRUE(Heard(clips, "p06")) << "character 4 is free again once the ghost's part is over";
        EXPECT_FALSE(Logged("Drop Loop 20 to")) << game.Output();
        const std::vector<std::string> said = LinesStarting(LEFT_OUT);
        ASSERT_EQ(said.size(), 1u) << game.Output();
        const std::string what = said[0].substr(std::string(LEFT_OUT).size());
        EXPECT_EQ(
            what.rfind("drop of the horror performer on character 4 at 0:00, mute on character 4 at 0:0", 0),
            0u)
            << what;
        EXPECT_NE(what.find(", stop on character 4 at 0:"), std::string::npos) << what;
        EXPECT_TRUE(Logged("MixPlayer => the mix has played (0 skipped)")) << "left out is not skipped";
    }
    static std::vector<float> Samples(const fs::path& file) {
        int channels = 0, rate = 0;
        return quibblo::tools::LoopMeasure::ReadFile(file.string(), channels, rate);
    }
    /// The mix with its ghost's actions taken out by hand: the drop of icon 20 and what was done to
    /// character 4 before its ordinary drop.
    fs::path WithoutTheGhostByHand(const fs::path& mix) const {
        json doc = json::parse(platform::test::ReadFile(mix));
        json kept = json::array();
        bool ghostGone = false;
        for (const json& a : doc["actions"]) {
            const bool ghostDrop = a["do"] == "drop" && a["icon"] == 20;
            const bool onFour = a.contains("guy") && a["guy"] == 4;
            if (a["do"] == "drop" && onFour && !ghostDrop)
                ghostGone = true;
            if (ghostDrop || (onFour && !ghostGone))
                continue;
            kept.push_back(a);
        }
        EXPECT_EQ(kept.size() + 4, doc["actions"].size()) << "the ghost's drop, mute, unmute and stop";
        doc["actions"] = kept;
        return game.Folder().Write("by_hand.json", doc.dump());
    }

    platform::test::GameRun game{"safemix"};
};

TEST_F(SafeModeMix, AGhostMixReplayedForAChildLeavesTheGhostOutAndSaysSo) {
    const fs::path mix = KeepAsAGrownUp(GHOST_MIX, 2);
    ASSERT_FALSE(mix.empty());
    ASSERT_EQ(Run("--replay " + mix.string()), 0) << game.Output();
    ASSERT_TRUE(Heard(ClipsStarted(), "p20")) << "a grown-up's replay has its ghost";
    EXPECT_TRUE(LinesStarting(LEFT_OUT).empty());

    BecomeAChild();
    ASSERT_EQ(Run("--replay " + mix.string()), 0) << game.Output();
    ExpectPlayedWithoutTheGhost();
}

TEST_F(SafeModeMix, AGhostMixExportedForAChildIsTheSongWithoutTheGhost) {
    const fs::path mix = KeepAsAGrownUp(GHOST_MIX, 2);
    ASSERT_FALSE(mix.empty());
    const fs::path byHand = WithoutTheGhostByHand(mix);
    ASSERT_EQ(Run("--export " + mix.string() + " " + Path("whole.wav").string()), 0) << game.Output();
    ASSERT_EQ(Run("--export " + byHand.string() + " " + Path("expected.wav").string()), 0) << game.Output();
    ASSERT_NE(Samples(Path("whole.wav")), Samples(Path("expected.wav"))) << "the ghost is heard in a song";

    BecomeAChild();
    ASSERT_EQ(Run("--export " + mix.string() + " " + Path("song.wav").string()), 0) << game.Output();
    ExpectPlayedWithoutTheGhost();
    EXPECT_EQ(Samples(Path("song.wav")), Samples(Path("expected.wav"))) << "the song is the mix without it";

    // From "My mixes": the song is made by another run, which keeps none of the player's settings.
    fs::create_directories(Path("music"));
    ASSERT_EQ(game.Run(game.ScriptedArguments(
                           "wait 1\ntap MixesButton\nwait 0.5\ntap ExportButton\nwait 0.5\n", "--seconds 3"),
                       std::string(platform::test::GameRun::NO_DEVICES) +
                           " XDG_MUSIC_DIR=" + Path("music").string()),
              0)
        << game.Output();
    std::vector<fs::path> songs;
    for (const auto& e : fs::directory_iterator(Path("music")))
        songs.push_back(e.path());
    ASSERT_EQ(songs.size(), 1u) << game.Output();
    EXPECT_EQ(Samples(songs[0]), Samples(Path("expected.wav")));
}

TEST_F(SafeModeMix, AGhostMixPlayedFromAChildsListIsMarkedAndPlaysWithoutTheGhost) {
    const fs::path mix = KeepAsAGrownUp(GHOST_MIX, 2);
    ASSERT_FALSE(mix.empty());
    // A script's tap names an object that is shown: the mark is there in safe mode only.
    const std::string look = "wait 1\ntap MixesButton\nwait 0.5\ntap SafeModeMark\n";
    EXPECT_EQ(game.Play(look, "--seconds 2"), 2) << "a grown-up's list marks nothing";
    EXPECT_NE(game.Output().find("SafeModeMark"), std::string::npos) << game.Output();

    BecomeAChild();
    ASSERT_EQ(game.Play(look + "tap PlayButton\nwait 30\n", "--seconds 32"), 0) << game.Output();
    ExpectPlayedWithoutTheGhost();
}

TEST_F(SafeModeMix, AMixThatOpensOnTheHorrorStagePlaysForAChildWithoutHorrorMode) {
    const fs::path mix = KeepAsAGrownUp(HORROR_STAGE_MIX, 1);
    ASSERT_FALSE(mix.empty());
    // Pressed while the horror performer sings: the mix opens with it standing on character 5.
    const json opening = json::parse(platform::test::ReadFile(mix))["start"]["performers"];
    ASSERT_EQ(opening, json::parse(R"([{"guy": 5, "icon": 20, "loop": 1, "muted": false}])"))
        << platform::test::ReadFile(mix);

    BecomeAChild();
    for (const std::string how : {"--replay", "--export"}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(Run(how + " " + mix.string() + (how == "--export" ? " " + Path("song.wav").string() : "")),
                  0)
            << game.Output();
        const std::vector<std::string> clips = ClipsStarted();
        EXPECT_FALSE(Heard(clips, "p20")) << "the horror performer sang";
        EXPECT_TRUE(Heard(clips, "p01"));
        EXPECT_FALSE(Logged("SpawnTheBeatboxerForHorrorMode()"));
        EXPECT_EQ(LinesStarting(LEFT_OUT),
                  std::vector<std::string>{std::string(LEFT_OUT) +
                                           "the horror performer singing on character 5 at its start"});
    }
    // A mix with no horror in it plays as it was made, and says nothing of safe mode.
    const fs::path plain = KeepAsAGrownUp(
        "wait 1.5\ntap RecordButton\ndrag \"LoopIcon 1\" \"IdleGuy 2\" 0.2\n"
        "wait 3\ntap RecordButton\n",
        2);
    BecomeAChild();
    ASSERT_EQ(Run("--replay " + plain.string()), 0) << game.Output();
    EXPECT_TRUE(LinesStarting(LEFT_OUT).empty());
    EXPECT_TRUE(Heard(ClipsStarted(), "p01"));
}

}  // namespace
