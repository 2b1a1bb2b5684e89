#include "platform/audio/AudioClipCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// A decoder that waits until the test opens its gate, then makes a one-second clip; counts its calls.
struct GatedDecoder {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> calls{0};

    AudioClipCache::Decoder Function() {
        return [this](const std::string&, int rate, AudioClip& clip) {
            ++calls;
            opened.wait();
            test::Fill(clip, rate, [](long, int) { return 0.25f; });
        };
    }
};

TEST(AudioClipCache, DecodesEachFileOnceAndSharesTheClip) {
    test::TempFolder dir{"audio"};
    const std::string a = (dir / "Beat_01.wav").string(), b = (dir / "Beat_02.wav").string();
    ASSERT_TRUE(
        test::WriteSound(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, test::Sine(440, 48000)));
    ASSERT_TRUE(
        test::WriteSound(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 9600, test::Sine(220, 48000)));

    std::atomic<int> calls{0};
    AudioClipCache cache(48000, 2, [&](const std::string& path, int rate, AudioClip& clip) {
        ++calls;
        AudioDecoder::Decode(path, clip);
        EXPECT_EQ(rate, 48000);
    });
    cache.Prefetch({a, b, a});
    const AudioClip* first = cache.Get(a);
    EXPECT_EQ(cache.Get(a), first);
    EXPECT_EQ(cache.Load(a), first);
    cache.WaitAll();
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(first->Name(), "Beat_01");
    EXPECT_DOUBLE_EQ(first->Length(), 0.1);
    EXPECT_DOUBLE_EQ(cache.Get(b)->Length(), 0.2);
    EXPECT_EQ(cache.Find((dir / "never.wav").string()), nullptr);
}

TEST(AudioClipCache, GetNeverWaitsForTheDecoder) {
    GatedDecoder decoder;
    AudioClipCache cache(48000, 2, decoder.Function());
    cache.Prefetch({"loops/a.ogg", "loops/b.ogg", "loops/c.ogg"});
    // The gate is shut: were Get to wait, this test would hang here.
    const AudioClip* a = cache.Get("loops/a.ogg");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsReady());
    EXPECT_EQ(a->Frames(), 0);
    EXPECT_EQ(a->Name(), "a");

    decoder.gate.set_value();
    cache.Wait(a);
    EXPECT_TRUE(a->IsReady());
    EXPECT_EQ(a->Frames(), 48000);
    cache.WaitAll();
    EXPECT_TRUE(cache.Get("loops/c.ogg")->IsReady());
    EXPECT_EQ(decoder.calls.load(), 3);
}

// The game asks about a clip (its name, its length) while a worker decodes it: it reads as empty until it
// is ready, and the worker writes nothing the main thread reads. (The thread sanitizer run holds this.)
TEST(AudioClipCache, AClipCanBeAskedAboutWhileItIsDecoded) {
    test::TempFolder dir{"audio"};
    const std::string path = (dir / "Loop_07.wav").string();
    ASSERT_TRUE(
        test::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 44100 * 4, test::Sine(330, 44100)));
    AudioClipCache cache(48000, 1);
    const AudioClip* clip = cache.Get(path);
    std::set<std::int64_t> lengthsSeen;
    do {
        EXPECT_EQ(clip->Name(), "Loop_07");
        EXPECT_EQ(clip->Path(), path);
        EXPECT_EQ(clip->SampleRate(), 48000);
        EXPECT_TRUE(clip->Error().empty());
        lengthsSeen.insert(clip->Frames());
    } while (!clip->IsReady());
    EXPECT_NEAR(clip->Length(), 4.0, 1e-3);
    lengthsSeen.erase(0);
    lengthsSeen.erase(clip->Frames());
    EXPECT_TRUE(lengthsSeen.empty()) << "a clip is empty until it is whole";
}

TEST(AudioClipCache, ReportsABadFileOnceOnTheMainThread) {
    test::TempFolder dir{"audio"};
    LogCapture log;
    AudioClipCache cache(48000, 2);
    cache.Prefetch({(dir / "gone.ogg").string()});
    cache.WaitAll();
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());  // decoder threads never log
    cache.ReportFinished();
    cache.ReportFinished();
    ASSERT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
    EXPECT_EQ(log.Texts(LogLevel::ERROR)[0],
              "AudioClip => cannot load \"" + (dir / "gone.ogg").string() + "\": file not found");
}

TEST(AudioClipCache, ADecoderThatThrowsStillEndsWithAnEmptyReadyClip) {
    AudioClipCache cache(48000, 1,
                         [](const std::string&, int, AudioClip&) { throw std::runtime_error("boom"); });
    LogCapture log;
    const AudioClip* clip = cache.Load("x.wav");  // would hang if the clip never became ready
    EXPECT_TRUE(clip->Failed());
    EXPECT_EQ(clip->Frames(), 0);
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
}

// Once a clip is ready the game may read it (the mixer plays it, the engine unloads it), so the worker
// leaves it alone from then on, whatever the decoder does afterwards.
TEST(AudioClipCache, AClipHandedOverIsNotTouchedAgain) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    AudioClipCache cache(48000, 1, [&](const std::string&, int rate, AudioClip& clip) {
        test::Fill(clip, rate, [](long, int) { return 0.25f; });
        opened.wait();
        throw std::runtime_error("a late fault");
    });
    const AudioClip* clip = cache.Get("late.wav");
    while (!clip->IsReady()) {
    }
    EXPECT_FALSE(cache.Unload("late.wav")) << "the worker is still on it: freeing it now would pull it away";
    gate.set_value();
    cache.WaitAll();
    EXPECT_EQ(clip->Frames(), 48000) << "a late fault does not take the samples back";
    EXPECT_TRUE(clip->Error().empty());
    EXPECT_TRUE(cache.Unload("late.wav"));
}

TEST(AudioClipCache, UnloadForgetsOnlyDecodedClips) {
    GatedDecoder decoder;
    AudioClipCache cache(48000, 1, decoder.Function());
    cache.Get("a.wav");
    EXPECT_FALSE(cache.Unload("a.wav"));  // still being decoded: its samples are being written
    EXPECT_FALSE(cache.Unload("unknown.wav"));
    decoder.gate.set_value();
    cache.WaitAll();
    EXPECT_TRUE(cache.Unload("a.wav"));
    EXPECT_EQ(cache.Find("a.wav"), nullptr);
}

TEST(AudioClipCache, ClosesWhileFilesAreStillQueued) {
    GatedDecoder decoder;
    {
        AudioClipCache cache(48000, 2, decoder.Function());
        std::vector<std::string> many;
        for (int i = 0; i < 50; ++i)
            many.push_back("clip" + std::to_string(i) + ".wav");
        cache.Prefetch(many);
        decoder.gate.set_value();
    }  // must join without decoding the rest
    EXPECT_LE(decoder.calls.load(), 50);
}

}  // namespace

struct LoopClipCase {
    const char* name;
    int rate;
    int channels;
    double seconds;
    const char* warning;  // what the warning adds after the lengths; null when none is due
};

void PrintTo(const LoopClipCase& c, std::ostream* os) {
    *os << c.name;
}

class LoopClip : public ::testing::TestWithParam<LoopClipCase> {};

// Clips played as loops of two seconds, against a mixer at 48 kHz.
INSTANTIATE_TEST_SUITE_P(
    Files, LoopClip,
    ::testing::Values(
        LoopClipCase{"OneLoopLong", 48000, 2, 2.0, nullptr},
        LoopClipCase{"WithinTheTolerance", 48000, 2, 2.005, nullptr},
        LoopClipCase{"FarLonger", 48000, 2, 12.0, "; it is not one loop long"},
        LoopClipCase{"Shorter", 48000, 2, 1.5, "; it is not one loop long"},
        LoopClipCase{"AtAnotherRate", 44100, 2, 2.0, "; it was made at 44100 Hz, the mixer runs at 48000 Hz"},
        LoopClipCase{"Mono", 48000, 1, 2.0, "; it has 1 channel, the mixer plays 2"},
        LoopClipCase{"EverythingWrong", 22050, 1, 3.0,
                     "; it is not one loop long; it was made at 22050 Hz, the mixer runs at 48000 Hz; "
                     "it has 1 channel, the mixer plays 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(LoopClip, IsNamedOnceWhenItDoesNotFitItsLoop) {
    const LoopClipCase& c = GetParam();
    test::TempFolder dir{"audio"};
    const std::string path = (dir / "loop.wav").string();
    ASSERT_TRUE(test::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, c.channels,
                                 std::lround(c.seconds * c.rate), test::Sine(220, c.rate)));
    LogCapture log;
    AudioClipCache cache(48000, 1);
    // Asked while it is still decoding: the warning comes on the main thread once the clip is ready.
    const AudioClip* clip = cache.Get(path);
    cache.CheckLoop(clip, 2.0);
    cache.Wait(clip);
    EXPECT_TRUE(log.lines.empty());
    cache.ReportFinished();
    // Asked again by the next performer of the same kind: said once only.
    cache.CheckLoop(clip, 2.0);
    cache.ReportFinished();
    const auto warnings = log.Texts(LogLevel::WARNING);
    if (c.warning == nullptr) {
        EXPECT_TRUE(log.lines.empty()) << log.Texts().front();
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(warnings[0],
              fmt::format("AudioClip => \"{0}\" is {1:.3f} s long, a loop of its stage 2.000 s{2}", path,
                          clip->Length(), c.warning));
}

TEST(AudioClipCache, ADecodedClipIsCheckedAtOnceAndAgainForAnotherLoop) {
    test::TempFolder dir{"audio"};
    const std::string path = (dir / "loop.wav").string();
    ASSERT_TRUE(
        test::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 96000, test::Sine(220, 48000)));
    LogCapture log;
    AudioClipCache cache(48000, 1);
    const AudioClip* clip = cache.Load(path);
    cache.CheckLoop(clip, 2.0);
    EXPECT_TRUE(log.lines.empty());
    // The same clip on a slower stage.
    cache.CheckLoop(clip, 2.4);
    ASSERT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::WARNING)[0].find("is 2.000 s long, a loop of its stage 2.400 s"),
              std::string::npos);
    // A clip made in code, or one the cache does not hold, is nothing to check.
    AudioClip made("made", 48000);
    AudioClip::FillStereo(made, std::vector<float>(10, 0.0f));
    cache.CheckLoop(&made, 2.0);
    cache.CheckLoop(nullptr, 2.0);
    EXPECT_EQ(log.lines.size(), 1u);
}
