// The audio manager: stored settings, the decibel mapping, music with fades, and the sound-effect pool.
#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "support/CountingVibration.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"

using namespace platform;
using quibblo::AudioManager;
using quibblo::SoundClip;

namespace {

// Puts the manager in a world with an audio engine, a mixer, in-memory preferences and a counting
// vibration service, and checks it by what it leaves in the store, the mixer, the log and its
// sources. The usual order is to store preferences, call Make and tick once, because the levels
// are loaded in the manager's first frame, and then to act and let time pass with Run. A song
// lasts 4 s and so outlasts a fade, while the blip is over after 0.1 s.
class AudioManagerTest : public ::testing::Test {
protected:
    // The engine goes into the world twice: as a service to look up, and as a system, so that the
    // world's ticks drive playback.
    AudioManagerTest() : engine(std::make_unique<AudioEngine>(AudioEngineSettings{})), mixer(engine.get()) {
        mixer.BuildDefault();
        world.SetService<AudioEngine>(engine.get());
        world.AddSystem(engine.get());
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<Vibration>(&vibration);
        test::Fill(songA, 48000 * 4, [](long, int) { return 0.1f; });
        test::Fill(songB, 48000 * 4, [](long, int) { return 0.1f; });
        test::Fill(blip, 4800, [](long, int) { return 0.1f; });
    }
    ~AudioManagerTest() override { world.RemoveSystem(engine.get()); }

    // The manager's object as a scene gives it: a primary effect source and a looping music source.
    AudioManager* Make(bool withMusic = true) {
        GameObject* g = world.CreateGameObject("AudioManager");
        // The object stays inactive until the mixer, the sources and the clips are assigned, so
        // that the manager comes up with all of them in place.
        g->SetActive(false);
        AudioSource* sfx = g->AddComponent<AudioSource>();
        sfx->playOnAwake = false;
        AudioSource* music = nullptr;
        if (withMusic) {
            music = g->AddComponent<AudioSource>();
            // Looping keeps this source out of the effects pool, which the pool test counts on.
            music->loop = true;
            music->playOnAwake = false;
        }
        auto* m = g->AddComponent<AudioManager>();
        m->mixer = &mixer;
        m->sfxAudioSource = sfx;
        m->musicAudioSource = music;
        m->clips = {{"SongA", &songA}, {"SongB", &songB}, {"Blip", &blip}};
        g->SetActive(true);
        return m;
    }
    // Counts 240 ticks to the second and rounds to the nearest whole tick: 0.5 s is 120 ticks and
    // 0.11 s, 26.4 ticks, is 26.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 240 + 0.5f); i < n; ++i)
            world.Tick();
    }
    float Decibels(const char* name) {
        // A level no test expects, so a parameter the mixer does not know also fails the caller's
        // comparison.
        float db = 999;
        EXPECT_TRUE(mixer.GetFloat(name, db)) << name;
        return db;
    }

    // Declaration order matters: the mixer is built from the engine's pointer, and the world,
    // which holds plain pointers to the engine, the preferences and the vibration, must be
    // destroyed before them.
    std::unique_ptr<AudioEngine> engine;
    AudioMixer mixer;
    MemoryPreferenceStore prefs;
    CountingVibration vibration;
    World world;
    AudioClip songA{"SongA", 48000}, songB{"SongB", 48000}, blip{"Blip", 48000};
};

TEST_F(AudioManagerTest, LevelsMapToDecibels) {
    // The mapping is 20 * log10(level), held between -80 and 20 dB: 0.5 gives -6.02, 0 gives the
    // floor instead of minus infinity, and 100 would be 40 but stops at 20.
    const std::pair<float, float> cases[] = {{1, 0},         {0.5f, -6.0206f}, {0.1f, -20}, {0, -80},
                                             {0.0001f, -80}, {10, 20},         {100, 20}};
    for (auto [level, db] : cases)
        EXPECT_NEAR(AudioManager::LevelToDecibels(level), db, 1e-3) << level;
}

TEST_F(AudioManagerTest, LoadsTheStoredSettingsBeforeTheFirstFrameAndAppliesThem) {
    prefs.SetFloat("MasterVolume", 0.5f);
    prefs.SetFloat("SfxVolume", 0.1f);
    prefs.SetInt("EnableVibration", 2);  // anything but 1 is off
    LogCapture log;
    AudioManager* m = Make();
    EXPECT_EQ(AudioManager::Instance.Get(), m);
    EXPECT_FLOAT_EQ(m->GetMasterVolume(), 1) << "not before the first frame";
    // This tick does the loading. MusicVolume was never stored, so it keeps its default of 1,
    // which is the 0 dB checked below.
    world.Tick();
    EXPECT_FLOAT_EQ(m->GetMasterVolume(), 0.5f);
    EXPECT_FALSE(m->GetEnableVibration());
    EXPECT_TRUE(log.Contains("SaveSetting  masterVolume = 0.5  sfxVolume = 0.1"));
    EXPECT_NEAR(Decibels("MasterVolume"), -6.02, 0.01);
    EXPECT_NEAR(Decibels("SfxVolume"), -20, 0.01);
    EXPECT_NEAR(Decibels("MusicVolume"), 0, 0.01);
}

TEST_F(AudioManagerTest, ASetterStoresAndSavesAllFourKeys) {
    AudioManager* m = Make();
    world.Tick();
    m->ToggleEnableVibration();  // stored at once, not saved
    EXPECT_EQ(prefs.GetInt("EnableVibration", -1), 0);
    EXPECT_EQ(prefs.SaveCount(), 0);
    EXPECT_EQ(vibration.Count(), 0) << "switched off: no buzz";
    LogCapture log;
    // One setter writes the other settings too: MasterVolume, absent from the store until now,
    // appears with its default of 1, and the vibration switch stored above is kept. A level of
    // 0.25 is 20 * log10(0.25), about -12.04 dB.
    m->SetMusicVolume(0.25f);
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1), 0.25f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MasterVolume", -1), 1);
    EXPECT_EQ(prefs.GetInt("EnableVibration", -1), 0);
    EXPECT_TRUE(log.Contains("SaveSetting"));
    EXPECT_NEAR(Decibels("MusicVolume"), -12.04, 0.01);
    m->ToggleEnableVibration();
    EXPECT_EQ(prefs.GetInt("EnableVibration", -1), 1);
    EXPECT_EQ(vibration.Count(), 1);
}

TEST_F(AudioManagerTest, SavesWhenDisabledAndSoWhenTheGameQuits) {
    Make();
    world.Tick();
    // Quitting the world does not save by itself. The one save comes when the manager's object is
    // destroyed, and the tick after Destroy lets that finish.
    world.Quit();
    EXPECT_EQ(prefs.SaveCount(), 0);
    world.Destroy(world.FindActiveByName("AudioManager"));
    world.Tick();
    EXPECT_EQ(prefs.SaveCount(), 1);
}

// The player's levels survive a manager that goes before it has loaded them (disabled, or destroyed as
// when the game is torn down), or that is set through a control before its first frame.
TEST_F(AudioManagerTest, AManagerThatGoesBeforeItsFirstFrameKeepsThePlayersStoredLevels) {
    struct Case {
        const char* name;
        void (*act)(AudioManager&, World&);
        // The music level expected in the store afterwards; only the setter may change it.
        float music;
    };
    const Case cases[] = {
        {"disabled", [](AudioManager& m, World&) { m.SetEnabled(false); }, 0.5f},
        {"destroyed", [](AudioManager& m, World& w) { w.Destroy(&m.GetGameObject()); }, 0.5f},
        {"a setter", [](AudioManager& m, World&) { m.SetMusicVolume(0.25f); }, 0.25f},
    };
    // The stored levels differ from the manager's defaults of 1, so a manager that saved before
    // loading would show up as a MasterVolume of 1 instead of 0.3. They are stored anew for each
    // case because the setter leaves 0.25 behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.SetFloat("MasterVolume", 0.3f);
        prefs.SetFloat("MusicVolume", 0.5f);
        prefs.SetInt("EnableVibration", 0);
        AudioManager* m = Make();
        c.act(*m, world);
        world.Tick();
        EXPECT_FLOAT_EQ(prefs.GetFloat("MasterVolume", -1), 0.3f);
        EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1), c.music);
        EXPECT_EQ(prefs.GetInt("EnableVibration", -1), 0);
        // A disabled manager still has its object, which must go before the next case makes
        // another; in the destroyed case there is nothing left to find.
        if (GameObject* g = world.FindActiveByName("AudioManager"))
            world.Destroy(g);
        world.Tick();
    }
}

TEST_F(AudioManagerTest, MusicFadesInAndSwitchesWithAFadeOut) {
    AudioManager* m = Make();
    world.Tick();
    AudioSource* music = m->musicAudioSource.Get();
    LogCapture log;
    m->PlayMusic("SongA");
    EXPECT_TRUE(log.Contains("AudioMaster => PlayMusic(SongA)"));
    EXPECT_TRUE(m->IsPlayingMusic());
    EXPECT_EQ(music->clip, &songA);
    EXPECT_TRUE(music->loop);
    // The fade is linear over one second, so half a second gives half the volume. The tolerance of
    // 0.01 leaves room for about two ticks of 1/240 s.
    Run(0.5f);
    EXPECT_NEAR(music->volume, 0.5f, 0.01f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(music->volume, 1);

    m->PlayMusic("SongA");  // the same track: nothing changes
    Run(0.1f);
    EXPECT_FLOAT_EQ(music->volume, 1);

    m->PlayMusic("SongB");
    Run(0.5f);
    EXPECT_NEAR(music->volume, 0.5f, 0.01f) << "fading out";
    EXPECT_EQ(music->clip, &songA);
    // 1.1 s after the switch the one-second fade-out is over and the new track is about 0.1 s into
    // its own fade-in, hence a volume above silence but below 0.2.
    Run(0.6f);
    EXPECT_EQ(music->clip, &songB) << "then the new track from silence";
    EXPECT_LT(music->volume, 0.2f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(music->volume, 1);
}

TEST_F(AudioManagerTest, AnUnknownTrackIsAnErrorAndTheMusicPlaysOn) {
    AudioManager* m = Make();
    world.Tick();
    m->PlayMusic("SongA", 0.8f);
    Run(1.2f);
    LogCapture log;
    // The lookup fails before any fade begins, so half a second later the volume is still the 0.8
    // that SongA was started with, not a value on its way down.
    m->PlayMusic("Nope");
    EXPECT_TRUE(log.Contains("Clip Nope not found!"));
    Run(0.5f);
    EXPECT_EQ(m->musicAudioSource->clip, &songA);
    EXPECT_FLOAT_EQ(m->musicAudioSource->volume, 0.8f);
}

TEST_F(AudioManagerTest, StopMusicFadesOutClearsTheClipThenCallsBack) {
    AudioManager* m = Make();
    world.Tick();
    m->PlayMusic("SongA");
    Run(1.1f);
    int called = 0;
    m->StopMusic([&] { ++called; });
    // The callback belongs to the end of the one-second fade: not yet due at 0.5 s, and run
    // exactly once by 1.1 s, when the clip has been cleared as well.
    Run(0.5f);
    EXPECT_EQ(called, 0);
    Run(0.6f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(m->musicAudioSource->clip, nullptr);
    EXPECT_FALSE(m->IsPlayingMusic());
}

TEST_F(AudioManagerTest, WithoutAMusicSourceMusicDoesNothing) {
    AudioManager* m = Make(false);
    world.Tick();
    LogCapture log;
    m->PlayMusic("SongA");
    int called = 0;
    m->StopMusic([&] { ++called; });
    Run(1.5f);
    // The whole log is compared, so a warning or an error about the absent source would fail too.
    // The callback is not run even after a fade's length, so a caller cannot rely on it without a
    // music source.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"AudioMaster => PlayMusic(SongA)"});
    EXPECT_EQ(called, 0);
}

TEST_F(AudioManagerTest, SoundEffectsPlayAtTheSquareOfTheLevelThroughTheShortOverloads) {
    prefs.SetFloat("SfxVolume", 0.5f);
    AudioManager* m = Make();
    world.Tick();
    m->PlaySound("Blip");
    // The level counts twice here: 0.5 * 0.5 = 0.25. Touch sounds, tested further down, use the
    // level once.
    EXPECT_FLOAT_EQ(m->sfxAudioSource->volume, 0.25f);
    EXPECT_TRUE(m->sfxAudioSource->IsPlaying());
    EXPECT_EQ(m->sfxAudioSource->clip, nullptr) << "a one-shot does not replace the source's clip";
    LogCapture log;
    m->PlaySound("Nothing");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
    EXPECT_EQ(log.lines[0].text, "Trying to play a null clip");
    EXPECT_EQ(log.lines[0].context, m);
    m->PlaySound("Blip", 0.9f, 1.1f, 1.0f);
    // The first blip is still playing, as no tick has passed, so this one gets a new source at the
    // end of the pool. Its pitch is only known to lie in the range asked for.
    float pitch = m->SfxAudioSources().back()->pitch;
    EXPECT_GE(pitch, 0.9f);
    EXPECT_LE(pitch, 1.1f);
}

TEST_F(AudioManagerTest, ThePoolGrowsOnlyWhenEveryoneIsBusyAndShrinksToThePrimary) {
    AudioManager* m = Make();
    world.Tick();
    ASSERT_EQ(m->SfxAudioSources().size(), 1u) << "the looping music source stays out of the pool";
    // No tick passes between the calls, so each blip finds the earlier ones still playing: the
    // primary takes the first and four sources are added.
    for (int i = 0; i < 5; ++i)
        m->PlaySound("Blip");
    EXPECT_EQ(m->SfxAudioSources().size(), 5u);
    Run(0.2f);  // the blips (0.1 s) have ended
    m->PlaySound("Blip");
    EXPECT_EQ(m->SfxAudioSources().size(), 5u) << "a finished source is reused";
    m->RemoveUnnecessarySfxAudioSources();
    // The surplus sources leave the object as well as the list, which the component count below
    // checks after this tick.
    world.Tick();
    ASSERT_EQ(m->SfxAudioSources().size(), 1u);
    EXPECT_EQ(m->SfxAudioSources()[0].Get(), m->sfxAudioSource.Get());
    EXPECT_EQ(m->GetGameObject().GetComponents<AudioSource>().size(), 2u) << "primary and music remain";
}

TEST_F(AudioManagerTest, RemovingClipsMatchesTheRecordNotTheName) {
    AudioManager* m = Make();
    SoundClip extra{"Blip", &songA};
    m->AddSoundClips({extra});
    ASSERT_EQ(m->clips.size(), 4u);
    // Even the same name and the same audio clip as the record in clips[2] do not make a match, so
    // all four stay. Removing extra then takes only the added record and leaves the original Blip
    // in its place.
    m->RemoveSoundClips({SoundClip{"Blip", &blip}});  // a different record of the same name
    EXPECT_EQ(m->clips.size(), 4u);
    m->RemoveSoundClips({extra});
    ASSERT_EQ(m->clips.size(), 3u);
    EXPECT_EQ(m->clips[2].audioClip, &blip);
}

}  // namespace

namespace {

// Touch sounds and previews go out on the effects group at the effects level, at the time they are asked
// for (a beat), and not at all while the effects are silent.
TEST_F(AudioManagerTest, TouchSoundsAndPreviewsPlayOnTheEffectsGroupInTimeAndNotAtLevelZero) {
    struct Case {
        const char* what;
        float level;
        double delay;
        bool preview;
    };
    const Case cases[] = {
        {"a sound now", 1.0f, 0, false},
        {"a sound on a beat 0.3 s on", 0.5f, 0.3, false},
        {"a preview on a beat 0.3 s on", 1.0f, 0.3, true},
        {"a silent level plays nothing", 0.0f, 0, false},
        {"nor a preview", 0.0f, 0.3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before Make, since the level is read in the first frame.
        prefs.SetFloat("SfxVolume", c.level);
        AudioManager* m = Make();
        m->sfxAudioSource->outputAudioMixerGroup = mixer.FindGroup("Sfx");
        m->clips.push_back({"drop", &blip});
        world.Tick();
        if (c.preview)
            m->PlayPreview(&songA, 0.5f, c.delay, 0.6);
        else
            m->PlayTouchSound("drop", c.delay);
        // The first source in the pool that is sounding, or null. The cast gives both returns the
        // same type, which the lambda's deduced return type needs.
        const auto playing = [&] {
            for (const auto& s : m->SfxAudioSources())
                if (s && s->IsPlaying())
                    return s.Get();
            return static_cast<AudioSource*>(nullptr);
        };
        if (c.level == 0) {
            // Runs past the longest delay of 0.3 s, so a sound that was merely late would be
            // noticed.
            Run(0.5f);
            EXPECT_EQ(playing(), nullptr);
        } else {
            if (c.delay > 0) {
                // 0.3 s is 72 ticks: after 71 nothing may sound, and the next tick must start it.
                Run(static_cast<float>(c.delay) - 1.0f / 240);
                EXPECT_EQ(playing(), nullptr) << "a tick before its time";
                world.Tick();
            }
            AudioSource* s = playing();
            ASSERT_NE(s, nullptr) << "on its time";
            EXPECT_EQ(s->outputAudioMixerGroup, mixer.FindGroup("Sfx"));
            EXPECT_FLOAT_EQ(s->volume, c.level * (c.preview ? 0.5f : 1.0f));
            if (c.preview) {
                Run(0.5f);
                EXPECT_TRUE(s->IsPlaying()) << "the bar plays on";
                // 120 ticks and then 26 make 146, just past the 144 ticks of 0.6 s.
                Run(0.11f);
                EXPECT_FALSE(s->IsPlaying()) << "and ends after 0.6 s, though its clip lasts 4 s";
            }
        }
        // Each case needs a manager of its own that loads the level stored for it, so this one
        // goes first.
        world.Destroy(&m->GetGameObject());
        world.Tick();
    }
}

}  // namespace
