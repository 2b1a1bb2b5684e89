// The singing mouth: envelopes read from their files, and a mouth that follows two real audio sources
// through an offline sound engine, with synthetic envelopes whose loud parts are known.
#include "stage/MouthSync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Image.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

namespace {

using quibblo::Envelope;
using quibblo::MouthSync;

// frames values at 60 a second: `loud` frames from `from` on are 1, the others 0.
std::string EnvelopeJson(int frames, int from, int loud) {
    std::string values;
    for (int k = 0; k < frames; ++k) {
        if (k)
            values += ",";
        values += (k >= from && k < from + loud) ? "1.0" : "0.0";
    }
    return R"({"frameRate":60,"sampleRate":48000,"loopSamples":)" + std::to_string(frames * 800) +
           R"(,"values":[)" + values + "]}";
}

TEST(Envelope, ValueAtIsTheFrameThatHoldsTheMoment) {
    auto e = Envelope::Parse(R"({"frameRate":60,"sampleRate":48000,"values":[0.1,0.2,0.3]})", "e.env.json");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->loopSamples, 3 * 800);  // from the values when the file does not say
    struct Case {
        double seconds;
        float value;
    };
    const Case cases[] = {
        {-0.001, 0.0f},           // not heard yet
        {0.0, 0.1f},              // frame 0 covers [0, 1/60)
        {1.0 / 60 - 1e-4, 0.1f},  //
        {1.0 / 60 + 1e-6, 0.2f},  // frame 1
        {2.5 / 60, 0.3f},         // the last frame
        {3.0 / 60 + 1e-6, 0.0f},  // the loop has ended
        {10.0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(e->ValueAt(c.seconds), c.value) << "at " << c.seconds << " s";
}

TEST(Envelope, ValuesAreKeptInsideZeroToOne) {
    auto e = Envelope::Parse(R"({"frameRate":60,"values":[-0.5,0.5,1.5]})", "e.env.json");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->values, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

// A stage's envelopes come with its download: each bad one is said, with the reason the JSON reader gives,
// and read without a throw (the page has no exceptions, and one there stops it, caught or not).
TEST(Envelope, ABadFileIsReportedWithItsNameAndGivesNoEnvelope) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"not json", "[json.exception.parse_error.101] parse error at line 1, column 2"},
        {"[1, 2]", "expected an object at the top"},
        {R"({"values":[0.1]})", "[json.exception.out_of_range.403] key 'frameRate' not found"},
        {R"({"frameRate":"sixty","values":[0.1]})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"frameRate":0,"values":[0.1]})", "frameRate must be above 0"},
        {R"({"frameRate":60,"sampleRate":"48k","values":[0.1]})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"frameRate":60})", "[json.exception.out_of_range.403] key 'values' not found"},
        {R"({"frameRate":60,"values":"loud"})", "values must be an array of numbers"},
        {R"({"frameRate":60,"values":[0.1,"x"]})", "values must be an array of numbers"},
        {R"({"frameRate":60,"sampleRate":-1,"values":[0.1]})", "sampleRate must be above 0"},
        {R"({"frameRate":60,"values":[0.1],"loopSamples":[4]})",
         "[json.exception.type_error.302] type must be number, but is array"},
        {R"({"frameRate":60,"values":[0.1],"loopSamples":-4})", "loopSamples must not be negative"},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        const std::size_t throws = platform::test::ThrowsSoFar();
        EXPECT_EQ(Envelope::Parse(c.text, "music/bad.env.json"), nullptr) << c.text;
        EXPECT_EQ(platform::test::ThrowsSoFar(), throws) << c.text;
        auto errors = log.Texts(platform::LogLevel::ERROR);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].rfind("Envelope => cannot read \"music/bad.env.json\": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST(Envelope, LoadsAsAnAssetByPath) {
    const platform::test::TempFolder dir("mouth");
    dir.Write("music/p01_loop1.env.json", EnvelopeJson(6, 2, 2));
    platform::LogCapture log;
    platform::Assets assets(dir.Path().string());
    const Envelope* e = assets.Load<Envelope>("music/p01_loop1.env.json");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->values.size(), 6u);
    EXPECT_EQ(e->loopSamples, 6 * 800);
    EXPECT_EQ(assets.Load<Envelope>("music/missing.env.json"), nullptr);
    EXPECT_EQ(log.Texts(platform::LogLevel::ERROR).size(), 1u);
}

// A performer's mouth with two sources playing clips of one second through an offline engine whose
// latency is 0.1 s: what the game starts on a tick is heard 0.1 s later.
class MouthFollowsItsLoops : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 240.0f;
    static constexpr int LATENCY = 4800;

    platform::AudioClip clip1{"loop1", 48000};
    platform::AudioClip clip2{"loop2", 48000};
    // Loop 1 is loud over [0.5, 0.75) s, loop 2 over [0, 0.25) s.
    std::unique_ptr<Envelope> envelope1 = Envelope::Parse(EnvelopeJson(60, 30, 15), "loop1.env.json");
    std::unique_ptr<Envelope> envelope2 = Envelope::Parse(EnvelopeJson(60, 0, 15), "loop2.env.json");
    std::unique_ptr<platform::AudioEngine> engine;
    platform::World world;

    platform::AudioSource* source1 = nullptr;
    platform::AudioSource* source2 = nullptr;
    platform::Image* open = nullptr;
    platform::Image* closed = nullptr;
    MouthSync* mouth = nullptr;

    MouthFollowsItsLoops() {
        platform::AudioEngineSettings s;
        s.offline = true;
        s.latencySamples = LATENCY;
        engine = std::make_unique<platform::AudioEngine>(s);
        world.SetService<platform::AudioEngine>(engine.get());
        world.AddSystem(engine.get());
        platform::AudioClip::FillStereo(clip1, std::vector<float>(2 * 48000, 0.1f));
        platform::AudioClip::FillStereo(clip2, std::vector<float>(2 * 48000, 0.1f));

        platform::GameObject* performer = world.CreateGameObject("Beatboxer");
        source1 = performer->AddComponent<platform::AudioSource>();
        source2 = performer->AddComponent<platform::AudioSource>();
        for (auto [source, clip] : {std::pair{source1, &clip1}, std::pair{source2, &clip2}}) {
            source->playOnAwake = false;
            source->clip = clip;
        }
        platform::GameObject* m = world.CreateGameObject("Mouth", performer);
        open = world.CreateGameObject("Open", m)->AddComponent<platform::Image>();
        closed = world.CreateGameObject("Closed", m)->AddComponent<platform::Image>();
        m->SetActive(false);
        mouth = m->AddComponent<MouthSync>();
        mouth->envelope_1 = envelope1.get();
        mouth->envelope_2 = envelope2.get();
        mouth->audioSource_1 = source1;
        mouth->audioSource_2 = source2;
        mouth->mouthOpen = open;
        mouth->mouthClosed = closed;
        m->SetActive(true);
        world.Tick(DT);
    }

    bool ShowsOpen() const { return open->IsEnabled() && !closed->IsEnabled(); }
    bool ShowsClosed() const { return !open->IsEnabled() && closed->IsEnabled(); }

    /// Ticks until the mouth's open look changes or `limit` ticks have passed; the ticks taken.
    int TicksUntilChange(int limit) {
        const bool was = mouth->IsOpen();
        for (int i = 1; i <= limit; ++i) {
            world.Tick(DT);
            EXPECT_TRUE(mouth->IsOpen() ? ShowsOpen() : ShowsClosed());
            if (mouth->IsOpen() != was)
                return i;
        }
        return limit + 1;
    }
};

TEST_F(MouthFollowsItsLoops, StaysClosedWhileNothingPlays) {
    EXPECT_TRUE(ShowsClosed());
    EXPECT_EQ(TicksUntilChange(480), 481);
    EXPECT_FLOAT_EQ(mouth->Loudness(), 0);
}

TEST_F(MouthFollowsItsLoops, OpensAndClosesWithTheLoudPartOfLoopOneAsItIsHeard) {
    source1->Play();
    // Heard from 0.1 s after the start; its loud part is 0.5 to 0.75 s into the clip.
    const int opening = TicksUntilChange(480);
    EXPECT_NEAR(opening, (0.5 + 0.1) * 240 + 1, 1);
    EXPECT_GT(mouth->Loudness(), mouth->threshold);
    const int closing = TicksUntilChange(480);
    EXPECT_NEAR(closing, 0.25 * 240, 1);
    EXPECT_EQ(TicksUntilChange(240), 241);
}

TEST_F(MouthFollowsItsLoops, FollowsLoopTwoWithItsOwnEnvelope) {
    source2->Play();
    const int opening = TicksUntilChange(480);
    EXPECT_NEAR(opening, 0.1 * 240 + 1, 1);
    const int closing = TicksUntilChange(480);
    EXPECT_NEAR(closing, 0.25 * 240, 1);
}

TEST_F(MouthFollowsItsLoops, ALoopStartedAgainAfterItEndedIsFollowedFromItsStart) {
    source1->Play();
    for (int i = 0; i < 300; ++i)
        world.Tick(DT);
    ASSERT_FALSE(source1->IsPlaying());
    ASSERT_FALSE(mouth->IsOpen());
    source1->Play();
    EXPECT_NEAR(TicksUntilChange(480), (0.5 + 0.1) * 240 + 1, 1);
}

TEST_F(MouthFollowsItsLoops, AStoppedLoopClosesTheMouth) {
    source2->Play();
    ASSERT_LE(TicksUntilChange(480), 480);
    source2->Stop();
    EXPECT_EQ(TicksUntilChange(10), 1);
    EXPECT_TRUE(ShowsClosed());
}

// A performer's fade turns its source down: the mouth shows the loudness heard, not the file's.
TEST_F(MouthFollowsItsLoops, OpensLessAsTheSourceIsTurnedDownAndNotAtAllWhenSilent) {
    struct Case {
        float volume;
        bool opens;
    };
    const Case cases[] = {{0.0f, false}, {0.15f, false}, {0.5f, true}, {1.0f, true}};
    float lastScale = 0;
    for (const Case& c : cases) {
        source2->volume = c.volume;
        source2->Play();
        const int opening = TicksUntilChange(0.25 * 240);
        EXPECT_EQ(opening <= 0.25 * 240, c.opens) << "volume " << c.volume;
        if (c.opens) {
            const float scale = open->GetTransform().localScale.y;
            EXPECT_GT(scale, lastScale) << "volume " << c.volume;
            EXPECT_LE(scale, 1.0f);
            lastScale = scale;
        }
        source2->Stop();
        world.Tick(DT);
    }
    // Full loudness opens the mouth all the way.
    EXPECT_FLOAT_EQ(lastScale, 1.0f);
}

TEST_F(MouthFollowsItsLoops, TheLouderOfTwoPlayingLoopsWins) {
    source1->Play();
    source2->Play();
    // Loop 2 is loud first, then loop 1, with a quiet gap between.
    EXPECT_NEAR(TicksUntilChange(480), 0.1 * 240 + 1, 1);
    EXPECT_NEAR(TicksUntilChange(480), 0.25 * 240, 1);
    EXPECT_NEAR(TicksUntilChange(480), 0.25 * 240, 1);
    EXPECT_NEAR(TicksUntilChange(480), 0.25 * 240, 1);
}

}  // namespace
