// Stage packs in the program: the pack author's check; the menu with every broken and hostile pack of
// the table beside good ones (the game runs on and lists the good ones); seven performers of the sample
// pack in step; and our own stage 4 played from a pack, the same to the sample as the stage itself
// under the same script and seed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "packs/BrokenPacks.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path BUILT = QUIBBLO_BUILD_DIR;

Lines ReadLines(const fs::path& path) {
    Lines lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool HasLineStarting(const Lines& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

class PackProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Under the build folder, so that a pack made of the built assets can be hard links to them.
        dir = BUILT / ("pack-test-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // A returning player: the age gate was accepted on an earlier run.
        std::ofstream(dir / "data" / "prefs.json") << R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30}})";
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the game with options (and a script, when given), its output into `out.txt`; its exit status.
    int Run(const std::string& options, const std::string& script = "") {
        std::string command = std::string(QUIBBLO_BINARY) + " " + options;
        if (!script.empty()) {
            std::ofstream(dir / "script.txt") << script;
            command += " --headless --data " + (dir / "data").string() + " --script " +
                       (dir / "script.txt").string() + " --log " + (dir / "log.txt").string();
        }
        command += " > " + (dir / "out.txt").string() + " 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path dir;
};

TEST_F(PackProgramTest, CheckPackPrintsTheReportAndFailsOnAnyError) {
    const fs::path sample = BUILT / "packs/coral-cove";
    EXPECT_EQ(Run("--check-pack " + sample.string()), 0);
    const Lines report = ReadLines(dir / "out.txt");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "Checking " + sample.string());
    EXPECT_EQ(report[1].rfind("8 performers, loops of 10.000 s; its files take ", 0), 0u) << report[1];
    EXPECT_EQ(report[2], sample.string() + ": no errors, no warnings: ready to play");

    packtest::PackFixture broken(dir / "short");
    packtest::WriteLoop(broken.folder / "loops/kick_a.wav", packtest::LOOP_FRAMES * 97 / 100,
                        SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    broken.manifest["mood"] = "sunny";
    broken.WriteManifest();
    EXPECT_EQ(Run("--check-pack " + broken.folder.string()), 1);
    const Lines out = ReadLines(dir / "out.txt");
    EXPECT_TRUE(HasLineStarting(out, "warning: pack.json: mood: unknown field"));
    EXPECT_TRUE(
        HasLineStarting(out, "error: loops/kick_a.wav: performers/0/loops/0: 1.940 s long, 3.0% short"));
    EXPECT_EQ(out.back(), broken.folder.string() + ": 1 error, 1 warning: not playable");

    // A zip of the sample pack's folder, as a player would pass it on.
    packtest::WriteZip(dir / "coral-cove.zip", packtest::EntriesOf(sample, "coral-cove/"));
    EXPECT_EQ(Run("--check-pack " + (dir / "coral-cove.zip").string()), 0)
        << ReadLines(dir / "out.txt").back();
}

TEST_F(PackProgramTest, TheMenuListsTheGoodPacksAndTheGamePlaysOnPastEveryBrokenOne) {
    const fs::path packs = dir / "packs";
    std::vector<std::pair<packtest::BrokenPack, std::string>> cases;  // with the name the log gives
    for (const packtest::BrokenPack& c : packtest::BrokenPacks()) {
        packtest::PackFixture fixture(packs / c.name);
        cases.emplace_back(c, c.make(fixture).filename().string());
    }
    packtest::PackFixture good(packs / "tones");
    packtest::WriteZip(packs / "coral-cove.zip",
                       packtest::EntriesOf(BUILT / "packs/coral-cove", "coral-cove/"));

    // Listed, in name order: coral-cove.zip, loop-1-percent-long, tones, unknown-field. The last page
    // holds the fourth; back a page, the first is Coral Cove.
    const int status = Run("--seed 3 --packs " + packs.string(), R"(wait 1
tap NextPage
wait 0.3
tap NextPage
wait 0.3
tap "PackCard 1"
wait 1.5
drag "LoopIcon 2" "IdleGuy 3" 0.2
wait 2.5
tap ExitButton
wait 0.5
tap PreviousPage
wait 0.3
tap "PackCard 1"
wait 1.5
drag "LoopIcon 7" "IdleGuy 4" 0.2
wait 2
quit
)");
    const Lines log = ReadLines(dir / "log.txt");
    EXPECT_EQ(status, 0) << ReadLines(dir / "out.txt").back();
    for (const auto& [c, label] : cases)
        EXPECT_TRUE(HasLineStarting(log, std::string(c.playable ? "[warning]" : "[error]") +
                                             " Stage packs => " + label + ": " + c.line))
            << c.name;
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.find(": ready to play") != std::string::npos; }),
        4);
    const auto drop = std::find(log.begin(), log.end(), "[info] Drop Loop 2 to  guy 3");
    EXPECT_NE(drop, log.end()) << "the fourth pack's stage took a drop";
    EXPECT_NE(std::find(drop, log.end(), "[info] Drop Loop 7 to  guy 4"), log.end())
        << "and then Coral Cove's";
    for (const std::string& line : log)
        EXPECT_TRUE(line.rfind("[error]", 0) != 0 || line.find("Stage packs => ") != std::string::npos)
            << line;
}

// The starts of an audio trace: sample -> the performers' clips that start there.
std::map<long long, std::vector<std::string>> Starts(const fs::path& trace) {
    std::map<long long, std::vector<std::string>> starts;
    for (const std::string& line : ReadLines(trace)) {
        std::istringstream in(line);
        std::string at, what, who, clip;
        std::getline(in, at, '\t');
        std::getline(in, what, '\t');
        std::getline(in, who, '\t');
        std::getline(in, clip, '\t');
        if (what == "start")
            starts[std::stoll(at)].push_back(clip);
    }
    return starts;
}

TEST_F(PackProgramTest, SevenPerformersOfTheSamplePackSingInStep) {
    std::string script = "wait 1\n";
    const int icons[] = {1, 2, 3, 4, 5, 6, 7};
    for (int guy = 1; guy <= 7; ++guy)
        script += "drag \"LoopIcon " + std::to_string(icons[guy - 1]) + "\" \"IdleGuy " +
                  std::to_string(guy) + "\" 0.2\n";
    script += "wait 45\nquit\n";
    ASSERT_EQ(Run("--seed 7 --packs " + (BUILT / "packs").string() + " --pack 1 --audio-trace " +
                      (dir / "trace.tsv").string(),
                  script),
              0);
    const auto starts = Starts(dir / "trace.tsv");
    ASSERT_FALSE(starts.empty());
    // 16 beats at 96 bpm: 10 s, 480000 samples. Every start falls on a boundary of the first loop's.
    const long long loop = 480000, first = starts.begin()->first;
    std::set<std::string> singers;
    int fullLoops = 0;
    for (const auto& [at, clips] : starts) {
        EXPECT_EQ((at - first) % loop, 0) << "a start off the rhythm clock at sample " << at;
        for (const std::string& clip : clips)
            singers.insert(clip.substr(0, 3));
        fullLoops += clips.size() == 7 ? 1 : 0;
    }
    EXPECT_EQ(singers.size(), 7u);
    EXPECT_GE(fullLoops, 3) << "all seven start together on every loop once they have joined";
}

// Hard links of the built files when the file system takes them, copies otherwise.
void LinkTree(const fs::path& from, const fs::path& to, const std::string& extension = "") {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        if (!e.is_regular_file() || (!extension.empty() && e.path().extension() != extension))
            continue;
        const fs::path target = to / fs::relative(e.path(), from);
        fs::create_directories(target.parent_path());
        std::error_code ec;
        fs::create_hard_link(e.path(), target, ec);
        if (ec)
            fs::copy_file(e.path(), target);
    }
}

TEST_F(PackProgramTest, OurStageFourFromAPackPlaysTheSameToTheSample) {
    const fs::path pack = dir / "packs/disco-city";
    LinkTree(BUILT / "assets/art/stage4", pack / "art", ".png");
    LinkTree(BUILT / "assets/music/stage4", pack / "music", ".flac");
    fs::copy_file(QUIBBLO_SOURCE_DIR "/tests/packs/disco-city.pack.json", pack / "pack.json");

    // A mix of every group: seven join, one is tapped away, one swiped down, then stop-all.
    std::string script = "wait 1\n";
    const std::pair<int, int> drops[] = {{1, 1}, {2, 2}, {6, 3}, {11, 4}, {12, 5}, {16, 6}, {17, 7}};
    for (const auto& [icon, guy] : drops)
        script +=
            "drag \"LoopIcon " + std::to_string(icon) + "\" \"IdleGuy " + std::to_string(guy) + "\" 0.2\n";
    script +=
        "wait 5\ntap \"Beatboxer 3\"\nwait 14\nswipe \"Beatboxer 5\" 0 -120\nwait 6\ntap StopAllLoopButton\n"
        "wait 2\nquit\n";
    auto play = [&](const std::string& how, const std::string& name) {
        return Run("--seed 11 " + how + " --record " + (dir / (name + ".wav")).string() + " --audio-trace " +
                       (dir / (name + ".tsv")).string(),
                   script);
    };
    ASSERT_EQ(play("--stage 4", "stage"), 0);
    ASSERT_EQ(play("--packs " + (dir / "packs").string() + " --pack 1", "pack"), 0);
    EXPECT_TRUE(HasLineStarting(ReadLines(dir / "log.txt"), "[info] Stage packs => disco-city: no errors"));

    std::ifstream a(dir / "stage.wav", std::ios::binary), b(dir / "pack.wav", std::ios::binary);
    const std::string stage((std::istreambuf_iterator<char>(a)), {}),
        fromPack((std::istreambuf_iterator<char>(b)), {});
    EXPECT_GT(stage.size(), 48000u * 4 * 25) << "a recording of about thirty seconds";
    EXPECT_TRUE(stage == fromPack) << "the recordings differ";
    // The traces too, but for the name of the stage's object.
    Lines traceA = ReadLines(dir / "stage.tsv"), traceB = ReadLines(dir / "pack.tsv");
    for (std::string& l : traceA)
        l.replace(l.find("/Stage 4/"), 9, "/Stage/");
    for (std::string& l : traceB)
        l.replace(l.find("/Pack Stage/"), 12, "/Stage/");
    EXPECT_EQ(traceA, traceB);
    EXPECT_EQ(Starts(dir / "stage.tsv").size(), Starts(dir / "pack.tsv").size());
    EXPECT_GE(traceA.size(), 30u);
}

}  // namespace
