// Stage packs in the program: the pack author's check; the menu with every broken and hostile pack of
// the table beside good ones (the game runs on and lists the good ones); seven performers of the sample
// pack in step; and our own stage 4 played from a pack, the same to the sample as the stage itself
// under the same script and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "packs/BrokenPacks.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path BUILT = QUIBBLO_BUILD_DIR;

using platform::test::ReadLines;

bool HasLineStarting(const Lines& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

class PackProgramTest : public ::testing::Test {
protected:
    // The effects are silent, so that the trace holds the loops alone (no touch sounds).
    void SetUp() override { run.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", 0.0f}}); }

    platform::test::GameRun run{"packs"};
    const fs::path& dir = run.Folder().Path();
    /// What the last run printed, a line each.
    Lines Output() const { return ReadLines(dir / "out.txt"); }
};

TEST_F(PackProgramTest, CheckPackPrintsTheReportAndFailsOnAnyError) {
    const fs::path sample = BUILT / "packs/coral-cove";
    EXPECT_EQ(run.Run("--check-pack " + sample.string()), 0);
    const Lines report = Output();
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "Checking " + sample.string());
    EXPECT_EQ(report[1].rfind("8 performers, loops of 10.000 s; its files take ", 0), 0u) << report[1];
    EXPECT_EQ(report[2], sample.string() + ": no errors, no warnings: ready to play");

    packtest::PackFixture broken(dir / "short");
    packtest::WriteLoop(broken.folder / "loops/kick_a.wav", packtest::LOOP_FRAMES * 97 / 100,
                        SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    broken.manifest["mood"] = "sunny";
    broken.WriteManifest();
    EXPECT_EQ(run.Run("--check-pack " + broken.folder.string()), 1);
    const Lines out = Output();
    EXPECT_TRUE(HasLineStarting(out, "warning: pack.json: mood: unknown field"));
    EXPECT_TRUE(
        HasLineStarting(out, "error: loops/kick_a.wav: performers/0/loops/0: 1.940 s long, 3.0% short"));
    EXPECT_EQ(out.back(), broken.folder.string() + ": 1 error, 1 warning: not playable");

    // A mistyped path, and a file that is no pack.
    const std::pair<std::string, std::string> notPacks[] = {
        {(dir / "coral-cov").string(), "error: coral-cov: is not there"},
        {(dir / "out.txt").string(), "error: out.txt: is neither a pack's folder nor a .zip of one"}};
    for (const auto& [path, line] : notPacks) {
        EXPECT_EQ(run.Run("--check-pack " + path), 1) << path;
        EXPECT_TRUE(HasLineStarting(Output(), line)) << path;
    }

    // A zip of the sample pack's folder, as a player would pass it on.
    packtest::WriteZip(dir / "coral-cove.zip", packtest::EntriesOf(sample, "coral-cove/"));
    EXPECT_EQ(run.Run("--check-pack " + (dir / "coral-cove.zip").string()), 0) << Output().back();
}

TEST_F(PackProgramTest, PacksOfTheDataFolderComeFirstThenThoseOfEachPacksOption) {
    packtest::PackFixture mine(run.Data() / "packs/mine");
    mine.manifest["name"] = "Mine";
    mine.WriteManifest();
    packtest::PackFixture theirs(dir / "given/theirs");
    // The second listed pack plays: a drop onto its stage is taken.
    ASSERT_EQ(run.Play("wait 1.5\ndrag \"LoopIcon 2\" \"IdleGuy 1\" 0.2\nwait 1\nquit\n",
                       "--packs " + (dir / "given").string() + " --pack 2"),
              0)
        << Output().back();
    platform::test::ExpectInOrder(run.Log(),
                                  {"[info] Stage packs => mine: no errors, no warnings: ready to play",
                                   "[info] Stage packs => theirs: no errors, no warnings: ready to play",
                                   "[info] Drop Loop 2 to  guy 1"});

    // A --packs folder that is not there is named; the user's own packs/ may well be missing.
    fs::remove_all(run.Data() / "packs");
    EXPECT_EQ(run.Play("wait 0.5\nquit\n", "--packs " + (dir / "nowhere").string()), 0);
    const Lines log = run.Log();
    EXPECT_TRUE(
        HasLineStarting(log, "[error] Stage packs => " + (dir / "nowhere").string() + " is not a folder"));
    EXPECT_FALSE(HasLineStarting(log, "[error] Stage packs => " + (run.Data() / "packs").string()));
}

// The sample pack comes with the game: offered with no --packs (found beside the asset folder, as in an
// install inside it), and once only when the player has a copy of it in their data folder.
TEST_F(PackProgramTest, TheSamplePackIsOfferedWithoutPacksAndOnceWhenTheDataFolderHasACopy) {
    const std::string play = "wait 1.5\ndrag \"LoopIcon 2\" \"IdleGuy 1\" 0.2\nwait 1\nquit\n";
    ASSERT_EQ(run.Play(play, "--pack 1"), 0) << Output().back();
    platform::test::ExpectInOrder(run.Log(),
                                  {"[info] Stage packs => coral-cove: no errors, no warnings: ready to play",
                                   "[info] Drop Loop 2 to  guy 1"});

    struct Case {
        const char* how;
        std::string options;
        const char* listed;  // the one pack listed
    };
    fs::create_directories(run.Data() / "packs");
    fs::copy(BUILT / "packs/coral-cove", run.Data() / "packs/my-coral-cove", fs::copy_options::recursive);
    for (const Case& c : {Case{"a copy in the data folder", "--pack 1", "my-coral-cove"},
                          Case{"its own folder given", "--packs " + (BUILT / "packs").string() + " --pack 1",
                               "coral-cove"}}) {
        SCOPED_TRACE(c.how);
        if (c.listed == std::string("coral-cove"))
            fs::remove_all(run.Data() / "packs");
        ASSERT_EQ(run.Play(play, c.options), 0) << Output().back();
        const Lines log = run.Log();
        EXPECT_EQ(std::count_if(
                      log.begin(), log.end(),
                      [](const std::string& l) { return l.find(": ready to play") != std::string::npos; }),
                  1);
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "[info] Stage packs => coral-cove: comes with the game and is listed already"),
                  1);
        EXPECT_TRUE(HasLineStarting(log, std::string("[info] Stage packs => ") + c.listed + ": "));
        EXPECT_NE(std::find(log.begin(), log.end(), "[info] Drop Loop 2 to  guy 1"), log.end());
    }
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
    const int status = run.Play(R"(wait 1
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
)",
                                "--seed 3 --packs " + packs.string());
    const Lines log = run.Log();
    EXPECT_EQ(status, 0) << Output().back();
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

// The starts of the last run's audio trace: sample -> the performers' clips that start there.
std::map<long long, std::vector<std::string>> Starts(
    const std::vector<platform::test::AudioTraceLine>& trace) {
    std::map<long long, std::vector<std::string>> starts;
    for (const platform::test::AudioTraceLine& l : trace)
        if (l.what == "start")
            starts[l.sample].push_back(l.clip);
    return starts;
}

TEST_F(PackProgramTest, SevenPerformersOfTheSamplePackSingInStep) {
    std::string script = "wait 1\n";
    const int icons[] = {1, 2, 3, 4, 5, 6, 7};
    for (int guy = 1; guy <= 7; ++guy)
        script += "drag \"LoopIcon " + std::to_string(icons[guy - 1]) + "\" \"IdleGuy " +
                  std::to_string(guy) + "\" 0.2\n";
    script += "wait 45\nquit\n";
    ASSERT_EQ(run.Play(script, "--seed 7 --packs " + (BUILT / "packs").string() + " --pack 1"), 0);
    const auto starts = Starts(run.AudioTrace());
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
    std::vector<platform::test::AudioTraceLine> traces[2];
    auto play = [&](const std::string& how, const std::string& name, auto& trace) {
        const int status =
            run.Play(script, "--seed 11 " + how + " --record " + (dir / (name + ".wav")).string());
        trace = run.AudioTrace();
        return status;
    };
    ASSERT_EQ(play("--stage 4", "stage", traces[0]), 0);
    ASSERT_EQ(play("--packs " + (dir / "packs").string() + " --pack 1", "pack", traces[1]), 0);
    EXPECT_TRUE(HasLineStarting(run.Log(), "[info] Stage packs => disco-city: no errors"));

    const std::string stage = platform::test::ReadFile(dir / "stage.wav");
    const std::string fromPack = platform::test::ReadFile(dir / "pack.wav");
    EXPECT_GT(stage.size(), 48000u * 4 * 25) << "a recording of about thirty seconds";
    EXPECT_TRUE(stage == fromPack) << "the recordings differ";
    // The traces too, but for the name of the stage's object.
    ASSERT_EQ(traces[0].size(), traces[1].size());
    EXPECT_GE(traces[0].size(), 30u);
    for (std::size_t i = 0; i < traces[0].size(); ++i) {
        const platform::test::AudioTraceLine &a = traces[0][i], &b = traces[1][i];
        EXPECT_EQ(std::tie(a.sample, a.what, a.clip), std::tie(b.sample, b.what, b.clip)) << i;
        EXPECT_EQ(a.path.substr(a.path.find("/Guys/")), b.path.substr(b.path.find("/Guys/"))) << i;
    }
}

// The RMS in dB of every sample of a recording, and of the difference of two.
double Decibels(const std::vector<float>& a, const std::vector<float>* minus = nullptr) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double v = a[i] - (minus ? (*minus)[i] : 0.0f);
        sum += v * v;
    }
    return 10 * std::log10(sum / static_cast<double>(a.size()) + 1e-30);
}

TEST_F(PackProgramTest, AMonoLoopIsHeardAsItsStereoCopyAtTheSameSpeedAndLevel) {
    // The same pack twice: a performer's first loop a mono FLAC in one, in the other its stereo copy as
    // the mixer's centre puts it (each side at -3 dB).
    const auto tone = [](long i, int) {
        return static_cast<float>(0.5 * std::sin(2 * M_PI * 330.0 * i / packtest::RATE) *
                                  (0.6 + 0.4 * ((i / 4800) % 2)));
    };
    packtest::PackFixture mono(dir / "mono/pack"), stereo(dir / "stereo/pack");
    ASSERT_TRUE(platform::test::WriteSound((mono.folder / "loops/kick_a.flac").string(),
                                           SF_FORMAT_FLAC | SF_FORMAT_PCM_24, packtest::RATE, 1,
                                           packtest::LOOP_FRAMES, tone));
    ASSERT_TRUE(platform::test::WriteSound(
        (stereo.folder / "loops/kick_a.flac").string(), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, packtest::RATE, 2,
        packtest::LOOP_FRAMES, [&](long i, int c) { return tone(i, c) * 0.70710678f; }));
    for (packtest::PackFixture* p : {&mono, &stereo}) {
        p->manifest["performers"][0]["loops"][0] = "loops/kick_a.flac";
        p->WriteManifest();
    }
    const std::string script = "wait 1\ndrag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\nwait 7\nquit\n";
    std::vector<float> heard[2];
    for (int k = 0; k < 2; ++k) {
        const fs::path packs = dir / (k == 0 ? "mono" : "stereo");
        const fs::path wav = dir / (k == 0 ? "mono.wav" : "stereo.wav");
        ASSERT_EQ(
            run.Play(script, "--seed 5 --packs " + packs.string() + " --pack 1 --record " + wav.string()), 0);
        EXPECT_TRUE(
            HasLineStarting(run.Log(), "[info] Stage packs => pack: no errors, no warnings: ready to play"));
        heard[k] = platform::test::ReadSound(wav.string());
    }
    ASSERT_EQ(heard[0].size(), heard[1].size()) << "as long";
    ASSERT_GT(heard[0].size(), 2u * 48000 * 7);
    const double level = Decibels(heard[1]);
    EXPECT_GT(level, -30.0) << "the loop is heard";
    EXPECT_NEAR(Decibels(heard[0]), level, 0.5);
    // At the same speed, on the same samples: what differs is far below what is heard.
    EXPECT_LT(Decibels(heard[0], &heard[1]), level - 60.0);

    // Mono packs in every format in packs/, each played: listed, and (in the sanitizer build) no report.
    const std::pair<const char*, int> formats[] = {{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                                   {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                   {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
    for (const auto& [file, format] : formats) {
        packtest::PackFixture p(run.Data() / "packs" / file);
        for (int k = 0; k < 2; ++k) {
            const std::string loop = "loops/" + std::to_string(k) + "_" + file;
            packtest::WriteLoop(p.folder / loop, packtest::LOOP_FRAMES, format, packtest::RATE, 1);
            p.manifest["performers"][0]["loops"][k] = loop;
        }
        p.WriteManifest();
    }
    for (const char* pack : {"1", "2", "3"}) {
        EXPECT_EQ(run.Play("wait 1\ndrag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\nwait 5\nquit\n",
                           std::string("--pack ") + pack),
                  0)
            << run.Output();
        EXPECT_EQ(run.Output().find("Sanitizer"), std::string::npos) << run.Output();
        EXPECT_TRUE(HasLineStarting(run.Log(), "[info] Drop Loop 1 to  guy 1")) << pack;
    }
    const Lines log = run.Log();
    for (const auto& [file, format] : formats)
        EXPECT_TRUE(HasLineStarting(log, std::string("[info] Stage packs => ") + file)) << file;
}

TEST_F(PackProgramTest, ASecondStartChecksNoUnchangedPackAndNoStartLeavesAnUnpackFolderBehind) {
    packtest::PackFixture folder(run.Data() / "packs/tones");
    packtest::PackFixture zipped(run.Data() / "packs/zipped");
    zipped.Zip("zipped/");
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const std::string environment =
        std::string("TMPDIR=") + tmp.string() + " " + platform::test::GameRun::NO_DEVICES;
    const std::string arguments = run.ScriptedArguments("wait 0.5\nquit\n", "");
    ASSERT_EQ(run.Run(arguments, environment), 0);
    EXPECT_TRUE(HasLineStarting(run.Log(), "[info] Stage packs => " + (run.Data() / "packs").string() +
                                               ": 2 pack(s), 2 checked, 0 unchanged since their last check"));

    // Killed at a few moments of a long run, from its start to after its packs are listed.
    const std::string longRun = run.ScriptedArguments("wait 2990\nquit\n", "--seconds 3000");
    for (const char* after : {"0.05", "0.15", "0.3", "0.6"})
        EXPECT_EQ(run.Run(longRun, environment + " timeout -s KILL " + after), 128 + SIGKILL) << after;

    ASSERT_EQ(run.Run(run.ScriptedArguments("wait 0.5\nquit\n", ""), environment), 0);
    const Lines log = run.Log();
    for (const char* pack : {"tones", "zipped.zip"})
        EXPECT_TRUE(HasLineStarting(log, std::string("[info] Stage packs => ") + pack +
                                             ": unchanged since its last check, not checked again"))
            << pack;
    EXPECT_TRUE(HasLineStarting(log, "[info] Stage packs => " + (run.Data() / "packs").string() +
                                         ": 2 pack(s), 0 checked, 2 unchanged since their last check"));
    // Nothing in the temporary folder, and in the cache only the zip, unpacked once.
    EXPECT_TRUE(fs::is_empty(tmp));
    std::vector<std::string> zips;
    for (const fs::directory_entry& e : fs::directory_iterator(run.Data() / "cache/packs/zips"))
        zips.push_back(e.path().filename().string());
    ASSERT_EQ(zips.size(), 1u);
    EXPECT_EQ(zips[0].size(), 64u) << zips[0];
    for (const fs::directory_entry& e : fs::directory_iterator(run.Data() / "cache/packs/checks"))
        EXPECT_EQ(e.path().filename().string().rfind("checking-", 0), std::string::npos) << e.path();
}

}  // namespace

namespace {

// A pack's stage records as ours do: its mix names the pack by id and version, plays again while the pack
// is installed, and is listed as needing it when it is not.
TEST_F(PackProgramTest, APackStageRecordsAMixThatNamesThePackAndPlaysItAgain) {
    // A pack of the player's own (the sample pack under another folder's name, so that the one that comes
    // with the game is not it): its mixes name it "lagoon".
    const fs::path own = dir / "own";
    fs::create_directories(own);
    fs::copy(BUILT / "packs/coral-cove", own / "lagoon", fs::copy_options::recursive);
    const std::string packs = "--packs " + own.string();
    ASSERT_EQ(run.Play(R"(wait 1
drag "LoopIcon 1" "IdleGuy 1" 0.2
drag "LoopIcon 3" "IdleGuy 2" 0.2
wait 3
tap RecordButton
wait 5
tap RecordButton
)",
                       packs + " --pack 1 --seconds 11"),
              0)
        << run.Output();
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(run.Data() / "mixes"))
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << run.Output();
    const nlohmann::json mix = nlohmann::json::parse(platform::test::ReadFile(kept[0]));
    EXPECT_EQ(mix["stage"], 0);
    EXPECT_EQ(mix["stageName"], "Coral Cove");
    EXPECT_EQ(mix["pack"]["id"], "lagoon");
    EXPECT_EQ(mix["pack"]["version"].get<std::string>().size(), 16u);
    EXPECT_EQ(mix["start"]["performers"].size(), 2u) << "recorded from the press, both singing";

    ASSERT_EQ(run.Run(packs + " --headless --replay " + kept[0].string() + " --log " +
                      run.LogPath().string() + " --audio-trace " + run.AudioTracePath().string()),
              0);
    const Lines log = run.Log();
    EXPECT_TRUE(HasLineStarting(log, "[info] MixPlayer => the mix has played (0 skipped)")) << run.Output();
    const auto trace = run.AudioTrace();
    // The first performer sings from where it was; the second was waiting for a loop that the mix ends
    // before.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const auto& l) {
                                return l.what == "start" && l.path.find("Beatboxer 1") != std::string::npos;
                            }),
              1)
        << "the pack's performer sings";

    // From "My mixes": its play button is there while the pack is, and the row says what it needs when not.
    const std::string play = "wait 1\ntap MixesButton\nwait 0.5\ntap PlayButton\nwait 2\n";
    EXPECT_EQ(run.Play(play, packs + " --seconds 4"), 0) << run.Output();
    EXPECT_TRUE(HasLineStarting(run.Log(), "[info] MixPlayer => playing a mix of 0:05"));
    EXPECT_EQ(run.Play(play, "--seconds 4"), 2) << "no play button without the pack";
    EXPECT_NE(run.Output().find("PlayButton"), std::string::npos) << run.Output();
    EXPECT_EQ(run.Run("--headless --replay " + kept[0].string() + " --log " + run.LogPath().string()), 0);
    EXPECT_TRUE(HasLineStarting(
        run.Log(), "[error] GameManager => the mix is of the stage pack \"lagoon\", which is not installed"));
}

}  // namespace
