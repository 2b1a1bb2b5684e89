// The program from its start, headless, driven by scripts: the menu, a stage picked and played, the way
// back, the review prompt with each review stand-in, and the horror switch, checked through the log, the
// stored preferences and the audio trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class GameRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("quibblo-road-" + std::to_string(::getpid()) + "-" + info->name());
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the game headless on a script; its log lines.
    Lines Play(const std::string& script, const std::string& options = "") {
        std::ofstream(dir / "script.txt") << script;
        const fs::path log = dir / "log.txt";
        std::string command = std::string(QUIBBLO_BINARY) + " --headless --seed 5 --data " +
                              (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                              " --log " + log.string() + " " + options + " > " + (dir / "out.txt").string() +
                              " 2>&1";
        int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
        Lines lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    /// The stored ints of prefs.json.
    std::map<std::string, int> StoredInts() const {
        std::ifstream in(dir / "data" / "prefs.json");
        nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
        std::map<std::string, int> out;
        if (prefs.is_object() && prefs.contains("int"))
            for (auto it = prefs["int"].begin(); it != prefs["int"].end(); ++it)
                out[it.key()] = it->get<int>();
        return out;
    }
    void Store(int mixes) const {
        std::ofstream(dir / "data" / "prefs.json") << R"({"int": {"MixMusicCount": )" << mixes << "}}";
    }
    /// The lines of `expected` that are in `lines`, in order; the first one missing is reported.
    static void ExpectInOrder(const Lines& lines, const Lines& expected) {
        std::size_t at = 0;
        for (const std::string& line : lines)
            if (at < expected.size() && line == expected[at])
                ++at;
        EXPECT_EQ(at, expected.size()) << "missing, in order: " << (at < expected.size() ? expected[at] : "");
    }
    static std::size_t Count(const Lines& lines, const std::string& line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    fs::path dir;
};

const char* ROAD = R"(wait 1
tap Stage1Button
wait 1.5
drag "LoopIcon 1" "IdleGuy 2"
wait 0.5
drag "LoopIcon 6" "IdleGuy 5"
wait 2
tap StopAllLoopButton
wait 1.5
tap ExitButton
wait 1
tap Stage4Button
wait 1.5
quit
)";

TEST_F(GameRoadTest, FromTheMenuToAMixAndBackThenAnotherStage) {
    Lines log = Play(ROAD);
    ExpectInOrder(log, {
                           "[info] GameManager => RequestInAppReview()",
                           "[info] Drop Loop 1 to  guy 2",
                           "[info] Drop Loop 6 to  guy 5",
                           "[info] GameManager => StopAllLoops(2)",
                           "[info] GameManager => HandleAllLoopsStopedEvent",
                           "[info] GameManager => StopAllLoops(0)",
                           "[info] GameManager => RequestInAppReview()",
                       });
    EXPECT_EQ(Count(log, "[info] GameManager => HandleAllLoopsStopedEvent"), 1u)
        << "leaving an empty stage is no mix";
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << line;
    EXPECT_EQ(StoredInts().count("MixMusicCount"), 0u) << "no ads manager: no mix is counted";
}

// The review prompt in each mode of the review stand-in: its lines, and the keys stored for good.
struct ReviewRoad {
    const char* service;
    const char* answer;
    bool storePage;
};

TEST_F(GameRoadTest, TheReviewPromptWithEachReviewService) {
    const ReviewRoad roads[] = {
        {"none", "LikeButton", true},          {"ok", "LikeButton", false},
        {"request-fails", "LikeButton", true}, {"launch-fails", "LikeButton", true},
        {"ok", "DislikeButton", false},
    };
    for (const ReviewRoad& road : roads) {
        SCOPED_TRACE(std::string(road.service) + " " + road.answer);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        Store(10);
        Lines log = Play(std::string(R"(wait 1
tap Stage1Button
wait 1
drag "LoopIcon 1" "IdleGuy 3"
wait 1
tap StopAllLoopButton
wait 1
tap )") + road.answer + R"(
wait 1.5
drag "LoopIcon 2" "IdleGuy 4"
wait 1
tap StopAllLoopButton
wait 1
quit
)",
                         std::string("--review-service ") + road.service);
        EXPECT_EQ(Count(log, "[info] GameManger => Show Review Panel"), 1u) << "once answered, never again";
        const bool liked = std::string(road.answer) == "LikeButton";
        EXPECT_EQ(Count(log, "[info] GameManager => LaunchTheInAppReview()"), liked ? 1u : 0u);
        EXPECT_EQ(Count(log, "[info] Open URL: market://details?id=com.Tessarine.Quibblo"),
                  road.storePage ? 1u : 0u);
        auto stored = StoredInts();
        EXPECT_EQ(stored["REVIEW"], 1);
        EXPECT_EQ(stored["MixMusicCount"], 10);
    }
}

// The horror icon dropped on character 5 of stage 1 while two performers sing: they stop, the horror
// stage stands a fifth of a second later and its horror performer sings on the rhythm clock.
TEST_F(GameRoadTest, TheHorrorIconTakesStageOneToTheHorrorStageInTime) {
    const fs::path trace = dir / "trace.tsv";
    Lines log = Play(R"(wait 1
tap Stage1Button
wait 1.5
drag "LoopIcon 1" "IdleGuy 2"
wait 0.5
drag "LoopIcon 11" "IdleGuy 6"
wait 2
drag "LoopIcon 999" "IdleGuy 5"
wait 13
quit
)",
                     "--audio-trace " + trace.string());
    ExpectInOrder(log, {
                           "[info] Drop Loop 999 to  guy 5",
                           "[info] ChangeStage(2) with selected Idle GUY 5",
                           "[info] GameManager => StopAllLoops(2)",
                           "[info] GameManager => HandleAllLoopsStopedEvent",
                           "[info] GameManager => RequestInAppReview()",
                           "[info] Stage => SpawnTheBeatboxerForHorrorMode()",
                           "[info] GameManager => HandleBeatboxerReadyToPerform()",
                       });
    // The horror performer's loops start on the loop boundaries of stage 2's clock: 80 beats a minute,
    // 16 beats a loop, 12 s or 576000 samples at 48 kHz.
    std::vector<long long> starts;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string sample, what, path, clip;
        std::getline(fields, sample, '\t');
        std::getline(fields, what, '\t');
        std::getline(fields, path, '\t');
        std::getline(fields, clip, '\t');
        if (what == "start" && clip.rfind("p20_loop", 0) == 0)
            starts.push_back(std::stoll(sample));
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1] - starts[0], 576000);
}

}  // namespace
