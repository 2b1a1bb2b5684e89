// The record button records from its press: a mix begun while performers sing opens with them as they
// were, and its replay is the live run from the press on, sample for sample; a mix file of the first
// format, which began with the mix's first drop, still plays as the run it was made in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Two performers placed at once; the record button pressed about 15 s later, the second one muted
// 4 s after that, then the stop-all and the end of the recording.
constexpr const char* PRESSED_LATE = R"(wait 0.4
drag "LoopIcon 1" "IdleGuy 1" 0.2
drag "LoopIcon 11" "IdleGuy 2" 0.2
wait 14.4
tap RecordButton
wait 4
tap "MuteBadge 2"
wait 4
tap StopAllLoopButton
wait 1
tap RecordButton
)";

class RecordFromPress : public ::testing::Test {
protected:
    // The live run's touch sounds (the record button's own) are not the mix's: they are left out of both.
    RecordFromPress() { game.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", 0.0f}}); }

    int Run(const std::string& args) {
        const int status = game.Run(args);
        output = game.Output();
        return status;
    }
    std::vector<fs::path> Mixes() const {
        std::vector<fs::path> found;
        if (fs::exists(game.Data() / "mixes"))
            for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
                found.push_back(e.path());
        return found;
    }
    static std::vector<float> Samples(const fs::path& file) {
        int channels = 0, rate = 0;
        return quibblo::tools::LoopMeasure::ReadFile(file.string(), channels, rate);
    }
    /// The samples of the voices started in a trace, in order.
    static std::vector<long long> Starts(const fs::path& trace) {
        std::vector<long long> out;
        for (const auto& line : platform::test::ReadAudioTrace(trace))
            if (line.what == "start")
                out.push_back(line.sample);
        return out;
    }

    /// Plays `script` live and the mix it kept again; the live run's samples from the press on and the
    /// replay's from its first heard tick, the same length. The press is found from the traces: the
    /// replay's first voices are the performers picked up where they were, and its next start is the loop
    /// boundary that followed the press in the live run.
    struct FromThePress {
        std::vector<float> live, replay;
        double pressSeconds = 0;
        json mix;
    };
    FromThePress PlayLiveAndAgain(const std::string& script) {
        FromThePress out;
        const fs::path file = game.Folder().Write("press.txt", script);
        EXPECT_EQ(Run("--headless --seed 5 --stage 1 --seconds 26 --script " + file.string() + " --record " +
                      (dir / "live.wav").string() + " --audio-trace " + (dir / "live.tsv").string()),
                  0)
            << output;
        const std::vector<fs::path> kept = Mixes();
        if (kept.size() != 1) {
            ADD_FAILURE() << "kept " << kept.size() << " mixes\n" << output;
            return out;
        }
        out.mix = json::parse(platform::test::ReadFile(kept[0]));
        fs::rename(kept[0], dir / "kept.json");
        EXPECT_EQ(Run("--headless --seed 9 --replay " + (dir / "kept.json").string() + " --record " +
                      (dir / "replay.wav").string() + " --audio-trace " + (dir / "replay.tsv").string()),
                  0)
            << output;
        const std::vector<long long> replayStarts = Starts(dir / "replay.tsv");
        const std::vector<long long> liveStarts = Starts(dir / "live.tsv");
        const auto replayNext = std::find_if(replayStarts.begin(), replayStarts.end(),
                                             [&](long long s) { return s > replayStarts.front(); });
        const auto liveNext =
            std::find_if(liveStarts.begin(), liveStarts.end(), [](long long s) { return s > 15 * 48000LL; });
        if (replayNext == replayStarts.end() || liveNext == liveStarts.end()) {
            ADD_FAILURE() << "no loop boundary after the press";
            return out;
        }
        const long long first = replayStarts.front();
        const long long press = first + (*liveNext - *replayNext);
        out.pressSeconds = static_cast<double>(press) / 48000;
        std::vector<float> live = Samples(dir / "live.wav");
        std::vector<float> replay = Samples(dir / "replay.wav");
        const auto from = static_cast<std::size_t>(first) * 2;
        const auto liveFrom = static_cast<std::size_t>(press) * 2;
        if (replay.size() <= from || live.size() < liveFrom + (replay.size() - from)) {
            ADD_FAILURE() << "the runs are too short";
            return out;
        }
        out.replay.assign(replay.begin() + static_cast<std::ptrdiff_t>(from), replay.end());
        out.live.assign(live.begin() + static_cast<std::ptrdiff_t>(liveFrom),
                        live.begin() + static_cast<std::ptrdiff_t>(liveFrom + out.replay.size()));
        return out;
    }

    platform::test::GameRun game{"press"};
    const fs::path dir = game.Folder().Path();
    std::string output;
};

TEST_F(RecordFromPress, AMixPressedFifteenSecondsInIsTheLiveRunFromThePressOnToTheSample) {
    const FromThePress run = PlayLiveAndAgain(PRESSED_LATE);
    ASSERT_FALSE(run.replay.empty());
    EXPECT_EQ(run.mix["version"], 2);
    // Both sing at the press, each its own loop: the second joined a loop after the first.
    EXPECT_EQ(run.mix["start"]["performers"],
              json::parse(R"([{"guy": 1, "icon": 1, "loop": 2, "muted": false},
                              {"guy": 2, "icon": 11, "loop": 1, "muted": false}])"));
    std::vector<std::string> did;
    for (const json& a : run.mix["actions"])
        did.push_back(a["do"].get<std::string>());
    EXPECT_EQ(did, (std::vector<std::string>{"mute", "stop", "stop", "end"}))
        << "the drops before the press are not the recording's";
    EXPECT_NEAR(run.mix["actions"][0]["tick"].get<double>() / 240.0, 4.0, 0.05) << "counted from the press";
    EXPECT_NEAR(run.pressSeconds, 15.25, 0.1) << "where the button was pressed";

    ASSERT_GT(run.replay.size(), 48000u * 2 * 8) << "the replay lasts the recording";
    const auto mismatch = std::mismatch(run.replay.begin(), run.replay.end(), run.live.begin());
    EXPECT_EQ(mismatch.first, run.replay.end())
        << "first difference at frame " << (mismatch.first - run.replay.begin()) / 2 << " from the press";
    // Not silence equal to silence: the press caught the loops mid-way, loud.
    EXPECT_GT(*std::max_element(run.replay.begin(), run.replay.begin() + 4800), 0.01f);
}

// Three performers of a combo, the bonus loop playing with them and one of them soloed at the press. The
// mixer adds its voices in the order they began, which a rebuilt stage cannot repeat: with more than two
// voices sounding the sums (and the limiter after them) differ in their last bits, never more.
TEST_F(RecordFromPress, ABonusAndASoloAtThePressPlayOnFromWhereTheyWere) {
    const FromThePress run = PlayLiveAndAgain(R"(wait 0.4
drag "LoopIcon 1" "IdleGuy 2" 0.2
drag "LoopIcon 2" "IdleGuy 4" 0.2
drag "LoopIcon 4" "IdleGuy 6" 0.2
wait 14
hold "MuteBadge 4" 0.6
tap RecordButton
wait 3
tap "MuteBadge 4"
wait 4
tap StopAllLoopButton
wait 1
tap RecordButton
)");
    ASSERT_FALSE(run.replay.empty());
    EXPECT_EQ(run.mix["start"]["solo"], 4);
    EXPECT_EQ(run.mix["start"]["bonus"], 2) << "Rhythm Friends, the stage's second combo";
    EXPECT_NE(output.find("BonusCombos => the bonus \"Rhythm Friends\" plays on"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("BonusCombos => bonus \"Rhythm Friends\""), std::string::npos)
        << "no second celebration: it was playing";
    float worst = 0;
    for (std::size_t i = 0; i < run.replay.size(); ++i)
        worst = std::max(worst, std::fabs(run.replay[i] - run.live[i]));
    EXPECT_LE(worst, 16.0f / 32768) << "a loop out of place differs by far more";
    EXPECT_GT(*std::max_element(run.replay.begin(), run.replay.begin() + 4800), 0.01f);
}

TEST_F(RecordFromPress, AMixFileOfTheFirstFormatStillPlaysAsTheRunItWasMadeIn) {
    // Kept by the game before recordings began at the press: from the first drop, with no "start".
    const fs::path old = QUIBBLO_SOURCE_DIR "/tests/mix/version1-mix.json";
    const fs::path script = game.Folder().Write("press.txt", PRESSED_LATE);
    ASSERT_EQ(Run("--headless --seed 5 --stage 1 --seconds 26 --script " + script.string() + " --record " +
                  (dir / "live.wav").string()),
              0)
        << output;
    ASSERT_EQ(Run("--headless --seed 1 --seconds 26 --replay " + old.string() + " --record " +
                  (dir / "replay.wav").string()),
              0)
        << output;
    EXPECT_EQ(platform::test::ReadFile(dir / "replay.wav"), platform::test::ReadFile(dir / "live.wav"))
        << "byte for byte";
}

}  // namespace
