/*
 * Checks an engine's mixer through its group tree, its decibel parameters read and written by
 * name, the gain these put on rendered sound, and what a good or a bad JSON document does to a
 * mixer already in use. The tests work on the mixer owned by an AudioEngine, which has its groups
 * and volume parameters as soon as the engine is built; only the first test loads the asset file
 * itself. One test builds a second engine that records to a file, so the gains can be measured
 * sample by sample.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class AudioMixerAsset : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for every test, so a volume set in one test can't
    // leak into the next. The lambda is called on the spot because the settings must be complete
    // when the engine is constructed.
    AudioEngine engine{[] {
        AudioEngineSettings s;
        s.offline = true;
        return s;
    }()};
};

TEST_F(AudioMixerAsset, TheGameMixerHasItsGroupsAndVolumeParameters) {
    AudioMixer& mixer = engine.Mixer();
    ASSERT_TRUE(mixer.Load(std::string(QUIBBLO_SOURCE_DIR) + "/assets/audio/mixer.json"));
    const AudioMixerGroup* master = mixer.FindGroup("Master");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master, mixer.Master());
    EXPECT_EQ(master->Index(), 0);
    for (const char* name : {"Music", "Sfx"}) {
        const AudioMixerGroup* g = mixer.FindGroup(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(g->Parent(), master);
        // A group answers to its bare name and to its path from the root, and both must give the
        // same object.
        EXPECT_EQ(mixer.FindGroup(std::string("Master/") + name), g);
    }
    for (const char* name : {"MasterVolume", "SfxVolume", "MusicVolume"}) {
        // Starts at a value no parameter should hold, so reading 0 proves GetFloat wrote it.
        float db = 123;
        EXPECT_TRUE(mixer.GetFloat(name, db)) << name;
        EXPECT_EQ(db, 0.0f);
    }
}

TEST_F(AudioMixerAsset, ParametersAreSetAndReadByNameAndClamped) {
    AudioMixer& mixer = engine.Mixer();
    struct Case {
        const char* name;
        float set;
        bool known;
        // What GetFloat must return after the set: -100 is raised to -80 and 35 is lowered to 20,
        // while -6.02 lies inside the range and comes back unchanged. Lookup is case-sensitive, so
        // "masterVolume" is unknown.
        float read;
    } cases[] = {{"SfxVolume", -6.02f, true, -6.02f},  {"MusicVolume", -100.0f, true, -80.0f},
                 {"MasterVolume", 35.0f, true, 20.0f}, {"masterVolume", -3.0f, false, 0.0f},
                 {"Volume", -3.0f, false, 0.0f},       {"", 0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(mixer.SetFloat(c.name, c.set), c.known) << c.name;
        float db = 777.0f;
        EXPECT_EQ(mixer.GetFloat(c.name, db), c.known) << c.name;
        EXPECT_EQ(db, c.known ? c.read : 777.0f) << c.name;  // untouched for an unknown name
    }
    const auto names = mixer.ParameterNames();
    // The order counts here too: Sfx comes before Music.
    EXPECT_EQ(names, (std::vector<std::string>{"MasterVolume", "SfxVolume", "MusicVolume"}));
}

// Sfx at -6.02 dB halves what is routed to it, Master attenuates everything, and each change slides.
TEST_F(AudioMixerAsset, ParametersAttenuateTheirGroupsInTheMix) {
    test::TempFolder dir{"audio"};
    AudioEngineSettings s;
    s.recordPath = (dir / "mix.wav").string();
    s.recordEncoding = WavWriter::Encoding::FLOAT_32;
    AudioClip dc("Dc", 48000);
    // A constant level has no waveform and no audible loop seam, so once the voice has started,
    // any change between samples comes from a gain.
    test::Fill(dc, 480, [](long, int) { return 0.4f; });
    std::int64_t sfxAt, masterAt, start;
    {
        AudioEngine e(s);
        AudioMixer& mixer = e.Mixer();
        const AudioMixerGroup* sfx = mixer.FindGroup("Sfx");
        const VoiceHandle v = e.Play({&dc, 1.0f, 1.0f, true, sfx, "Sfx"});
        int tick = 0;
        for (; tick < 10; ++tick)
            e.EndTick(tick / 240.0);
        start = e.StartSample(v);
        mixer.SetFloat("SfxVolume", -6.0206f);
        // The volume is set before EndTick, so the change is stamped with this tick's sample. The
        // post-increment passes 10 and leaves 11, which is why the next line asks for tick - 1.
        e.EndTick(tick++ / 240.0);
        sfxAt = e.TargetSample((tick - 1) / 240.0);
        for (; tick < 20; ++tick)
            e.EndTick(tick / 240.0);
        mixer.SetFloat("MasterVolume", -20.0f);
        e.EndTick(tick++ / 240.0);
        masterAt = e.TargetSample((tick - 1) / 240.0);
        for (; tick < 40; ++tick)
            e.EndTick(tick / 240.0);
    }
    // Read only after the block above has destroyed the engine that was writing the recording.
    const auto out = test::ReadSound((dir / "mix.wav").string());
    const auto at = [&](std::int64_t i) { return out[static_cast<std::size_t>(2 * i)]; };
    EXPECT_EQ(at(start - 1), 0.0f);
    EXPECT_NEAR(at(sfxAt - 1), 0.4f, 1e-6f);
    // -6.0206 dB is a factor of 0.5, so 0.4 becomes 0.2 once the ramp is over. The -20 dB on
    // Master is a further factor of 0.1 on top of that, giving 0.02.
    EXPECT_NEAR(at(sfxAt + VoiceMixer::RAMP_FRAMES), 0.2f, 1e-5f);
    EXPECT_NEAR(at(masterAt + VoiceMixer::RAMP_FRAMES), 0.02f, 1e-5f);
    float worst = 0;
    // Begins one sample after the start, because the voice's own jump from 0 to 0.4 is not a ramp.
    // The larger of the two slides is 0.4 to 0.2, so its 0.2 spread over RAMP_FRAMES bounds every
    // step; the Master slide covers only 0.18.
    for (std::int64_t i = start + 1; i < masterAt + 1000; ++i)
        worst = std::max(worst, std::fabs(at(i) - at(i - 1)));
    EXPECT_LE(worst, 0.2f / VoiceMixer::RAMP_FRAMES * 1.01f);
}

struct BadMixer {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* json;
    const char* reason;
};

class AudioMixerBadAsset : public AudioMixerAsset, public ::testing::WithParamInterface<BadMixer> {};

TEST_P(AudioMixerBadAsset, IsRefusedWithTheFileAndTheReasonAndChangesNothing) {
    const BadMixer& c = GetParam();
    AudioMixer& mixer = engine.Mixer();
    // A value other than the initial 0 dB, so a failed load that reset or half replaced the mixer
    // would show in the checks below.
    mixer.SetFloat("SfxVolume", -12.0f);
    LogCapture log;
    EXPECT_FALSE(mixer.LoadJson(c.json, "audio/broken.json"));
    ASSERT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
    const std::string line = log.Texts(LogLevel::ERROR)[0];
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(line.rfind("AudioMixer => cannot load \"audio/broken.json\": ", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    float db = 0;
    EXPECT_TRUE(mixer.GetFloat("SfxVolume", db));
    EXPECT_EQ(db, -12.0f);
    EXPECT_NE(mixer.FindGroup("Music"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioMixerBadAsset,
    ::testing::Values(
        BadMixer{"not_json", "{ groups: ", "parse"},
        BadMixer{"no_groups", R"({"parameters": []})", "no \"groups\""},
        BadMixer{"nameless", R"({"groups": {"children": []}})", "no name"},
        BadMixer{"twice", R"({"groups": {"name": "Master", "children": [{"name": "Sfx"}, {"name": "Sfx"}]}})",
                 "two groups named \"Sfx\""},
        BadMixer{"lost_parameter",
                 R"({"groups": {"name": "Master"}, "parameters": [{"name": "SfxVolume", "group": "Sfx"}]})",
                 "names no group \"Sfx\""},
        BadMixer{"children_not_a_list", R"({"groups": {"name": "Master", "children": 3}})",
                 "children must be a list"},
        BadMixer{"children_not_groups", R"({"groups": {"name": "Master", "children": [3, 4]}})",
                 "groups/children/0: a group must be an object"},
        BadMixer{"volume_in_words",
                 R"({"groups": {"name": "Master", "children": [{"name": "Sfx", "volume": "loud"}]}})",
                 "groups/children/0/volume: expected decibels"},
        BadMixer{"value_in_words", R"({"groups": {"name": "Master"},
                 "parameters": [{"name": "MasterVolume", "group": "Master", "value": null}]})",
                 "parameters/0/value: expected decibels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioMixerAsset, AReloadKeepsTheGroupsThatSourcesPointAt) {
    AudioMixer& mixer = engine.Mixer();
    // Taken before the reload, as a play request would hold it; the same address must still be the
    // Sfx group afterwards.
    const AudioMixerGroup* sfx = mixer.FindGroup("Sfx");
    ASSERT_TRUE(mixer.LoadJson(R"({"groups": {"name": "Master", "children": [
        {"name": "Music"}, {"name": "Sfx", "volume": -3, "children": [{"name": "Taps"}]}]},
        "parameters": [{"name": "SfxVolume", "group": "Sfx", "value": -3}]})",
                               "audio/other.json"));
    EXPECT_EQ(mixer.FindGroup("Sfx"), sfx);
    EXPECT_EQ(mixer.FindGroup("Master/Sfx/Taps")->Parent(), sfx);
    // The group's own volume of -3 and the parameter's value of -3 add up in decibels.
    EXPECT_EQ(mixer.GroupDecibels(*sfx), -6.0f);
    float db = 0;
    // The parameter list is replaced by the new document's, even though the Music group is still
    // there.
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", db));  // this asset does not expose it
}

}  // namespace
