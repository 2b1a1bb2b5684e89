// A mix made, kept, played again and exported, as the program does it: the replay is the original run to
// the sample, the songs are the replay's samples, mute and solo are heard where they were pressed, and a
// bad mix file or an unwritable song stops the run with its reason and leaves nothing behind.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LoopMeasure.h"
#include "mix/MixFile.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The mix a player makes on stage 1: three performers, the bass muted and unmuted, the voice soloed for
// a while, then a tap, the stop-all button and the end of the recording.
constexpr const char* PLAYED_MIX = R"(wait 0.4
tap RecordButton
wait 0.3
drag "LoopIcon 1" "IdleGuy 1" 0.2
drag "LoopIcon 11" "IdleGuy 2" 0.2
drag "LoopIcon 16" "IdleGuy 3" 0.2
wait 3
tap "MuteBadge 2"
wait 3
tap "MuteBadge 2"
wait 2
hold "MuteBadge 3" 0.6
wait 3
tap "MuteBadge 3"
wait 2
tap "Beatboxer 1"
wait 2
tap StopAllLoopButton
wait 1
tap RecordButton
)";

class MixProgram : public ::testing::Test {
protected:
    // A returning player: the age gate was accepted on an earlier run. The effects are silent: the
    // touch sounds of the live run are no part of the mix its replay rebuilds.
    MixProgram() { game.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", 0.0f}}); }

    fs::path Write(const std::string& name, const std::string& text) {
        return game.Folder().Write(name, text);
    }
    static std::string Read(const fs::path& path) { return platform::test::ReadFile(path); }
    /// Runs the program on the data folder, `environment` added to its own; its exit status, what it
    /// printed in `output`.
    int Run(const std::string& args, const std::string& environment = "") {
        const int status =
            game.Run(args, std::string(platform::test::GameRun::NO_DEVICES) + " " + environment);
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
    static std::vector<float> Samples(const fs::path& file) {
        int channels = 0, rate = 0;
        return quibblo::tools::LoopMeasure::ReadFile(file.string(), channels, rate);
    }
    static std::string Tag(const fs::path& file, int kind) {
        SF_INFO info{};
        SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
        const char* value = f ? sf_get_string(f, kind) : nullptr;
        std::string out = value ? value : "";
        if (f)
            sf_close(f);
        return out;
    }

    platform::test::GameRun game{"mixes"};
    const fs::path dir = game.Folder().Path();
    std::string output;
};

TEST_F(MixProgram, ARecordedMixPlaysBackToTheSampleAndExportsAsThoseSamples) {
    Write("mix.txt", PLAYED_MIX);
    ASSERT_EQ(Run("--headless --seed 3 --stage 1 --seconds 28 --script " + (dir / "mix.txt").string() +
                  " --record " + (dir / "played.wav").string()),
              0)
        << output;
    const std::vector<fs::path> kept = Mixes();
    ASSERT_EQ(kept.size(), 1u) << output;
    const json mix = json::parse(Read(kept[0]));
    std::vector<std::string> did;
    for (const json& a : mix["actions"])
        did.push_back(a["do"].get<std::string>() +
                      (a.contains("guy") ? " " + std::to_string(a["guy"].get<int>()) : ""));
    EXPECT_EQ(did, (std::vector<std::string>{"drop 1", "drop 2", "drop 3", "mute 2", "unmute 2", "solo 3",
                                             "unsolo", "stop 1", "stop 3", "stop 2", "end"}));
    EXPECT_EQ(mix["stage"], 1);
    EXPECT_EQ(mix["stageName"], "Sunset Hills");

    // Another seed for the program: the mix brings its own for the stage.
    ASSERT_EQ(Run("--headless --seed 77 --seconds 28 --replay " + kept[0].string() + " --record " +
                  (dir / "replayed.wav").string()),
              0)
        << output;
    EXPECT_EQ(Read(dir / "played.wav"), Read(dir / "replayed.wav"))
        << "the replay is the original, byte for byte";

    // Without a length of its own a replay lasts as long as the mix, and so does the song.
    ASSERT_EQ(Run("--headless --replay " + kept[0].string() + " --record " + (dir / "whole.wav").string()),
              0);
    const std::vector<float> whole = Samples(dir / "whole.wav");
    const std::vector<float> played = Samples(dir / "played.wav");
    ASSERT_LT(whole.size(), played.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), played.begin()))
        << "the mix's part of the original run";
    for (const char* song : {"song.wav", "song.flac", "song.ogg"}) {
        SCOPED_TRACE(song);
        ASSERT_EQ(Run("--export " + kept[0].string() + " " + (dir / song).string()), 0) << output;
        EXPECT_TRUE(platform::test::TemporariesOf(dir / song).empty());
        EXPECT_EQ(Tag(dir / song, SF_STR_TITLE), "Sunset Hills");
        EXPECT_EQ(Tag(dir / song, SF_STR_ARTIST), "Quibblo");
    }
    EXPECT_EQ(Samples(dir / "song.wav"), whole);
    EXPECT_EQ(Samples(dir / "song.flac"), whole) << "FLAC is lossless";
    const std::vector<float> ogg = Samples(dir / "song.ogg");
    ASSERT_EQ(ogg.size(), whole.size());
    using quibblo::tools::LoopMeasure;
    EXPECT_NEAR(LoopMeasure::Measure(ogg, 2, 48000).integratedLufs,
                LoopMeasure::Measure(whole, 2, 48000).integratedLufs, 0.5);
    EXPECT_TRUE(Mixes().size() == 1) << "playing and exporting a mix keeps no new one";
}

// A mix that earns a bonus is kept, listed in "My mixes" and made into a song from there: the song is the
// mix's replay, sample for sample, bonus loop and all.
TEST_F(MixProgram, AKeptMixWithABonusBecomesASongFromTheMenuThatIsItsReplay) {
    Write("combo.txt", R"(wait 0.4
tap RecordButton
drag "LoopIcon 1" "IdleGuy 2" 0.2
drag "LoopIcon 2" "IdleGuy 4" 0.2
drag "LoopIcon 4" "IdleGuy 6" 0.2
wait 14
tap RecordButton
)");
    ASSERT_EQ(Run("--headless --seed 9 --stage 1 --seconds 16 --script " + (dir / "combo.txt").string()), 0)
        << output;
    EXPECT_NE(output.find("BonusCombos => bonus \"Rhythm Friends\""), std::string::npos) << output;
    const std::vector<fs::path> kept = Mixes();
    ASSERT_EQ(kept.size(), 1u) << output;
    ASSERT_EQ(Run("--headless --replay " + kept[0].string() + " --record " + (dir / "replay.wav").string()),
              0)
        << output;
    EXPECT_NE(output.find("BonusCombos => bonus \"Rhythm Friends\""), std::string::npos)
        << "the replay earns the same bonus";

    Write("menu.txt", R"(wait 1
tap MixesButton
wait 0.5
tap ExportButton
wait 0.5
)");
    fs::create_directories(dir / "music");
    ASSERT_EQ(Run("--headless --seconds 3 --script " + (dir / "menu.txt").string(),
                  "XDG_MUSIC_DIR=" + (dir / "music").string()),
              0)
        << output;
    std::vector<fs::path> songs;
    for (const auto& e : fs::directory_iterator(dir / "music"))
        songs.push_back(e.path());
    ASSERT_EQ(songs.size(), 1u) << output;
    EXPECT_EQ(songs[0].extension(), ".wav");
    EXPECT_NE(output.find("MixListPanel => the song is ready: " + songs[0].string()), std::string::npos)
        << output;
    EXPECT_EQ(Tag(songs[0], SF_STR_TITLE), "Sunset Hills");
    EXPECT_EQ(Samples(songs[0]), Samples(dir / "replay.wav"));
}

// A mix written by hand so that every moment is known: three performers are dropped at once, so that the
// first starts the rhythm and the other two join it a loop (2304 ticks) later; then the bass (character 2)
// is muted for 3 s, and the voice (character 3) soloed for 3 s, over the next loop boundary.
class MuteAndSolo : public MixProgram {
protected:
    static constexpr int DROP = 10, MUTE = 3000, UNMUTE = 3720, SOLO = 4440, UNSOLO = 5160, END = 5600;

    /// The mix with only the performers on these characters, dropped at `drop`.
    fs::path MixOf(const std::string& name, const std::vector<int>& guys, bool muteAndSolo, int drop = DROP) {
        json actions = json::array();
        // Quiet enough together that the limiter never acts: what is left of a mix is then exactly the
        // performers heard.
        const int icons[] = {0, 6, 11, 16};
        for (int guy : guys)
            actions.push_back({{"tick", drop}, {"do", "drop"}, {"icon", icons[guy]}, {"guy", guy}});
        if (muteAndSolo) {
            actions.push_back({{"tick", MUTE}, {"do", "mute"}, {"guy", 2}});
            actions.push_back({{"tick", UNMUTE}, {"do", "unmute"}, {"guy", 2}});
            actions.push_back({{"tick", SOLO}, {"do", "solo"}, {"guy", 3}});
            actions.push_back({{"tick", UNSOLO}, {"do", "unsolo"}});
        }
        actions.push_back({{"tick", END}, {"do", "end"}});
        const json mix = {{"game", "Quibblo"}, {"version", 1}, {"stage", 1},        {"seed", 5},
                          {"tickRate", 240},   {"lead", 240},  {"actions", actions}};
        return Write(name, mix.dump());
    }
    std::vector<float> Render(const fs::path& mix, const std::string& name) {
        EXPECT_EQ(Run("--headless --replay " + mix.string() + " --record " + (dir / name).string() +
                      " --audio-trace " + (dir / (name + ".tsv")).string()),
                  0)
            << output;
        return Samples(dir / name);
    }
    /// The sample on which the first loop began, from the audio trace.
    long long FirstStart(const std::string& name) {
        std::ifstream trace(dir / (name + ".tsv"));
        std::string line;
        std::getline(trace, line);
        return std::stoll(line);
    }
};

TEST_F(MuteAndSolo, TheVoiceGoesWithinTwentyMillisecondsOfTheTapWithoutAStep) {
    const std::vector<float> mix = Render(MixOf("mix.json", {1, 2, 3}, true), "mix.wav");
    const std::vector<float> withoutBass = Render(MixOf("no_bass.json", {1, 3}, false), "no_bass.wav");
    // Alone, the voice starts the rhythm itself: dropped a loop later, it starts when it joined the others.
    const std::vector<float> voiceOnly = Render(MixOf("voice.json", {3}, false, DROP + 2304), "voice.wav");
    ASSERT_EQ(mix.size(), withoutBass.size());
    // A tick is 200 samples; each performer's first loop starts the tick after its drop.
    const long long start = FirstStart("mix.wav");
    auto sampleOf = [&](int tick) { return start + (tick - DROP - 1) * 200LL; };
    const long long ramp = 960;  // 20 ms
    auto sameFrom = [&](const std::vector<float>& other, long long from, long long to) {
        for (long long i = 2 * from; i < 2 * to; ++i)
            if (mix[static_cast<std::size_t>(i)] != other[static_cast<std::size_t>(i)])
                return i / 2;
        return to;
    };
    // Muted: from 20 ms after the tap on, the mix is the mix without the bass, to the sample; before the
    // tap it is not.
    EXPECT_EQ(sameFrom(withoutBass, sampleOf(MUTE) + ramp, sampleOf(UNMUTE)), sampleOf(UNMUTE));
    EXPECT_LT(sameFrom(withoutBass, sampleOf(MUTE) - 48000, sampleOf(MUTE)), sampleOf(MUTE));
    EXPECT_LT(sameFrom(withoutBass, sampleOf(UNMUTE) + ramp, sampleOf(SOLO)), sampleOf(SOLO)) << "back again";
    // Soloed: only the voice is heard, 20 ms after the long press ended.
    EXPECT_EQ(sameFrom(voiceOnly, sampleOf(SOLO) + ramp, sampleOf(UNSOLO)), sampleOf(UNSOLO));

    // The ramp itself steps no more than the music does around it.
    auto largestStep = [&](long long from, long long to) {
        float most = 0;
        for (long long i = from; i < to; ++i)
            for (int c = 0; c < 2; ++c)
                most = std::max(most, std::fabs(mix[static_cast<std::size_t>(2 * i + c)] -
                                                mix[static_cast<std::size_t>(2 * (i - 1) + c)]));
        return most;
    };
    for (int tick : {MUTE, UNMUTE, SOLO, UNSOLO}) {
        SCOPED_TRACE(tick);
        const long long at = sampleOf(tick);
        EXPECT_LE(largestStep(at, at + ramp), largestStep(at - 4800, at) * 1.05f + 1e-4f);
    }
}

struct BadFile {
    const char* what;
    std::string text;
    const char* reason;
};

TEST_F(MixProgram, ABadMixFileStopsTheRunWithItsReasonBeforeAnythingPlaysOrIsWritten) {
    const std::string head =
        R"({"game": "Quibblo", "version": 1, "stage": 1, "seed": 5, "tickRate": 240, "lead": 10, )";
    const BadFile bad[] = {
        {"not JSON", "{\"game\": \"Quibblo\",", "it is not JSON"},
        {"an unknown stage", R"({"game": "Quibblo", "version": 1, "stage": 7, "seed": 5, "tickRate": 240,
                                 "lead": 10, "actions": [{"tick": 0, "do": "end"}]})",
         "it names an unknown stage 7 (the stages are 1, 2 and 4)"},
        {"actions out of order", head + R"("actions": [{"tick": 50, "do": "drop", "icon": 1, "guy": 1},
                                {"tick": 20, "do": "stop", "guy": 1}, {"tick": 60, "do": "end"}]})",
         "its actions are out of order: action 2 at tick 20 comes after tick 50"},
        {"the far future", head + R"("actions": [{"tick": 9000000000, "do": "end"}]})",
         "action 1 is timed in the far future (tick 9000000000; a mix lasts at most an hour)"},
        {"huge", std::string(quibblo::MixFile::MAX_FILE_BYTES + 10, '['),
         "it is 1.0 MB; a mix file is at most 1 MB"},
    };
    const std::string prefs = Read(dir / "data" / "prefs.json");
    for (const BadFile& b : bad) {
        SCOPED_TRACE(b.what);
        const fs::path file = Write("bad.json", b.text);
        const std::string said = "Cannot play the mix " + file.string() + ": " + b.reason;
        EXPECT_EQ(Run("--headless --replay " + file.string() + " --record " + (dir / "r.wav").string()), 1);
        EXPECT_NE(output.find(said), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir / "r.wav")) << "nothing played";
        EXPECT_EQ(Run("--export " + file.string() + " " + (dir / "song.wav").string()), 1);
        EXPECT_NE(output.find(said), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir / "song.wav"));
        EXPECT_TRUE(platform::test::TemporariesOf(dir / "song.wav").empty());
    }
    EXPECT_EQ(Read(dir / "data" / "prefs.json"), prefs) << "nothing else is lost";
    EXPECT_TRUE(Mixes().empty());
}

TEST_F(MixProgram, ASongThatCannotBeWrittenLeavesNothingUnderItsName) {
    const fs::path mix = Write("mix.json", R"({"game": "Quibblo", "version": 1, "stage": 4, "seed": 5,
        "tickRate": 240, "lead": 10, "actions": [{"tick": 0, "do": "drop", "icon": 1, "guy": 1},
        {"tick": 4800, "do": "end"}]})");
    // A folder that is not there, and a "folder" that is a file.
    Write("file", "");
    for (const fs::path& song : {dir / "missing" / "song.wav", dir / "file" / "song.flac"}) {
        EXPECT_EQ(Run("--export " + mix.string() + " " + song.string()), 1);
        EXPECT_NE(output.find("Cannot export to " + song.string() + ": cannot create " + song.string() + "."),
                  std::string::npos)
            << output;
    }
    EXPECT_EQ(Run("--export " + mix.string() + " " + (dir / "song.mp3").string()), 1);
    EXPECT_NE(output.find("is not a song file: name it .wav, .flac or .ogg"), std::string::npos) << output;

    // A disk that fills up half way: the shell lets the program write 200 kB and no more.
    EXPECT_EQ(
        Run("--export " + mix.string() + " " + (dir / "song.wav").string(), "trap '' XFSZ; ulimit -f 200;"),
        3);
    EXPECT_NE(output.find("Cannot export to " + (dir / "song.wav").string() + ": cannot write"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(dir / "song.wav"));
    EXPECT_TRUE(platform::test::TemporariesOf(dir / "song.wav").empty());
}

TEST_F(MixProgram, AMixFromAStageThatChangedPlaysWhatItCanAndSaysWhatItSkipped) {
    const fs::path mix = Write("mix.json", R"({"game": "Quibblo", "version": 1, "stage": 1, "seed": 5,
        "tickRate": 240, "lead": 10, "actions": [
        {"tick": 0, "do": "drop", "icon": 1, "guy": 1}, {"tick": 0, "do": "drop", "icon": 23, "guy": 2},
        {"tick": 0, "do": "drop", "icon": 12, "guy": 9}, {"tick": 240, "do": "drop", "icon": 11, "guy": 1},
        {"tick": 480, "do": "mute", "guy": 6}, {"tick": 480, "do": "drop", "icon": 16, "guy": 3},
        {"tick": 2400, "do": "end"}]})");
    ASSERT_EQ(Run("--headless --replay " + mix.string() + " --log " + (dir / "log.txt").string() +
                  " --audio-trace " + (dir / "trace.tsv").string()),
              0)
        << output;
    const std::string log = Read(dir / "log.txt");
    for (const char* skipped : {
             "[warning] MixPlayer => skipped the drop at 0:00: the stage has no loop icon 23",
             "[warning] MixPlayer => skipped the drop at 0:00: the stage has no character 9",
             "[warning] MixPlayer => skipped the drop at 0:01: character 1 is taken",
             "[warning] MixPlayer => skipped the mute at 0:02: no performer stands on character 6",
             "[info] MixPlayer => the mix has played (4 skipped)",
         })
        EXPECT_NE(log.find(skipped), std::string::npos) << skipped;
    const std::string trace = Read(dir / "trace.tsv");
    EXPECT_NE(trace.find("Beatboxer 1\tp01_loop1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Beatboxer 3\tp16_loop1"), std::string::npos) << "what could be played, played";
}

}  // namespace
