#pragma once
// The main-thread half of the sound engine, one per World: owns the clip cache, the voice mixer and its
// rings, the mixer asset, the device (or the offline renderer), the recorder and the trace. Game code
// reaches it through AudioSource; the World calls EndTick once per tick, after everything else.
//
// Starts on the sample. Everything asked for during a tick (Play, Stop, volume, pitch, group gains) is
// held until EndTick(gameTime) and then stamped with one target sample,
//     round(gameTime * sampleRate) + latencySamples,
// on which the mixer carries it out, inside whatever buffer that sample falls in. So all Plays of one tick
// start on the same sample, and Plays N ticks apart are N * (samples per tick) apart exactly when a tick
// is a whole number of samples (1/240 s at 48 kHz is 200). A command that reaches the mixer after its
// sample was rendered starts at once and is counted (LateCommands()).
//
// Clocks, in a window. The device's sample clock is the master. The mixer counts the frames the device
// has pulled; AudioClockSeconds() turns that count into seconds, smoothed between callbacks with the
// steady clock (a device that counts the frames it has played, a browser page's worklet, is read as it
// is), and the main loop runs each tick when ClockTarget() reaches its game time (PacesClock()
// says when it should). The game clock therefore follows the device clock, to within the loop's wake-up
// jitter, for as long as the game runs: the two cannot drift apart, however far the sound card's crystal
// is from the system clock (a typical 50-100 ppm would otherwise be 90-180 ms over 30 minutes).
//
// The lead, in a window. A command must reach the mixer before the device pulls the buffer its sample
// falls in, so the grid puts a tick's commands one device buffer after the device's sample at the tick's
// time (unless settings.latencySamples says otherwise), and the main loop runs each tick a little ahead of
// that time: the margin the lead keeps in hand for the loop's jitter. The engine measures, at every EndTick,
// how far the tick's sample lies ahead of what the device has pulled. When that is too little (a start in
// this tick would have been late, or nearly), the margin grows at once by what the tick lacked, as if the
// device had just pulled a buffer (the next delay may come at any moment of it): the loop runs the next
// ticks sooner. While it is ample, the margin shrinks: every four seconds without a growth, by half of what
// the tightest tick of those seconds had to spare beyond 3 ms, so that it settles at what the loop's jitter
// needs. Either way the grid stays where it is, so every start stays on its exact sample and loops N ticks
// apart stay N * 200 samples apart. LatencySamples() is the whole lead: the buffer plus the margin.
//
// Game time 0 is placed on the device's clock at the first EndTick, and again whenever the mix is silent
// and the game clock is more than two ticks behind (the device's first callbacks, a stall while nothing
// plays): with nothing sounding, moving the grid changes nothing anyone hears, and no start of the next
// mix meets a clock left behind. For the same reason a silent mix's first start (nothing sounding that keeps
// time: a touch sound fired and forgotten keeps none; and with the grid's lead left to the engine) goes just
// past what the device has pulled, where it is heard soonest, and never before a command already sent, and
// the grid with it, earlier or (its tick late) later: the ticks the loop then owes run at once, and every
// later start keeps the whole lead. A first start held back for its clip moves the grid again when it is
// sent, to where it is heard, so that the first loop plays whole and the next one starts at its end. While
// anything sounds the grid stays; a stall is caught up with, and a start that reaches the mixer after its
// sample is counted (LateCommands()) and begins in phase, as if it had started on time. MaxLagSeconds()
// reports the largest lag of the game clock behind its time that a command could have met.
//
// Offline (headless), there is no device: EndTick renders the mix up to the tick's sample
// round(gameTime * sampleRate), so audio advances in step with the ticks and the same script gives the
// same samples every run. For the same reason an offline Play of a clip still being decoded waits for
// the decoder; in a window it never does (see AudioClipCache.h).
//
// Lifetime: the engine is a service of the World (World::SetService<AudioEngine>, AddSystem). It must
// outlive the World, or be taken out of it first, since the World's audio sources reach it on their
// way out.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClipCache.h"
#include "platform/audio/AudioCommand.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioTrace.h"
#include "platform/audio/BufferSteps.h"
#include "platform/audio/DeviceClock.h"
#include "platform/audio/OutputDelay.h"
#include "platform/audio/SpscRing.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/World.h"

namespace platform {

struct AudioEngineSettings {
    int sampleRate = 48000;
    /// Frames per device buffer ("--audio-buffer N"); at most 512. Offline, it is part of the grid's lead.
    int bufferFrames = 512;
    /// Window: after underruns the device is opened again with larger buffers, 512 frames and then the
    /// device's own (BufferSteps.h); never smaller during a run. False keeps bufferFrames.
    bool bufferSteps = true;
    /// Samples between a tick's game time and the sample its commands land on; a negative value picks,
    /// offline, one buffer plus 25 ms (a rendered frame at 40 frames a second), and in a window the device's
    /// buffer (the margin ahead of it adapts, see the top of this file).
    int latencySamples = -1;
    /// True: render in EndTick (headless). False: open the SDL audio device, or run silent without one.
    bool offline = true;
    /// "--record FILE.wav": the master output, in either mode.
    std::string recordPath;
    WavWriter::Encoding recordEncoding = WavWriter::Encoding::PCM_16;
    /// "--audio-trace FILE": one line per voice start and stop.
    std::string tracePath;
    int decoderThreads = 2;
    /// Whether decoded clips keep 16-bit samples, half the memory of float ones; the mix of a clip made at
    /// more than 16 bits then differs in its lowest bits. -1: in a window (offline runs keep the files'
    /// own precision, so that a headless run stays the same run it always was).
    int compactClips = -1;
    /// Whether EndTick waits for a clip that a Play needs and that is still decoding. Offline runs wait
    /// (so they are the same every time); a window never does. -1: decide by `offline`.
    int waitForClips = -1;
    /// Seconds by which the output reaches the speakers (and the recording) late, as on wireless headphones
    /// ("--audio-output-delay S"): the game is not told, LatencySamples() leaves it out. 0: none.
    double outputDelaySeconds = 0;
    /// The mixer asset to load; empty keeps the built-in Master / Music / Sfx tree.
    std::string mixerPath;
    /// Replaces the file decoder (tests).
    AudioClipCache::Decoder decoder;
    /// Stands in for the sound card in a window (tests): no device is opened, and the ticks are paced, game
    /// time 0 placed and the lead adapted by this clock, with bufferFrames as the device's buffer. Not owned.
    const DeviceClock* deviceClock = nullptr;
    /// Window: how far behind the device's clock a silent mix's game clock may fall before it is placed on
    /// the device's clock again. 0: two ticks, for a loop that runs each tick at its time. A loop that runs
    /// a frame's ticks at once falls that far behind every frame, so it gives the most it catches up in one.
    double stallSeconds = 0;
};

/// One voice as the game holds it; false once it is released. Stale handles are harmless.
struct VoiceHandle {
    std::uint16_t slot = 0;
    std::uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceHandle&) const = default;
};

/// What a voice plays and how.
struct PlayRequest {
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    /// Output group; null sends it to the master.
    const AudioMixerGroup* group = nullptr;
    /// The playing object's path from the root, for the trace.
    std::string_view objectPath;
    /// Frames of the clip already played at the start: the voice begins that far in, as if it had been
    /// placed that many samples earlier (a mix rebuilt in the middle of its loops).
    std::int64_t skipFrames = 0;
    /// False for a sound fired and forgotten (a touch sound, AudioSource::PlayOneShot): it holds no grid, so
    /// that a mix's first start under it is still placed just past the device's pull (see FollowDevice).
    bool keepsTime = true;
};

class AudioEngine : public WorldSystem {
public:
    /// Told at the start of every EndTick, before the tick's commands are stamped: the place to pass on
    /// values that game code wrote straight into fields during the tick (AudioSource's volume).
    class TickListener {
    public:
        virtual void BeforeAudioFlush(AudioEngine& engine) = 0;

    protected:
        ~TickListener() = default;
    };

    /// Given every block of the master output as it is rendered (offline) or drained (in a window, while
    /// recording), after the recording has taken it: a song being written, for one.
    class OutputTap {
    public:
        virtual void Write(const float* interleaved, std::int64_t frames) = 0;

    protected:
        ~OutputTap() = default;
    };

    explicit AudioEngine(AudioEngineSettings settings = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    AudioClipCache& Clips() { return *clips; }
    /// The mixer that drives the groups: the built-in one until a mixer asset is loaded.
    AudioMixer& Mixer() { return *activeMixer; }
    /// Makes `mixer` the one that drives the groups (an AudioMixer does this itself when it loads).
    void UseMixer(AudioMixer* mixer);
    const AudioEngineSettings& Settings() const { return settings; }

    /// Starts a voice on the sample of this tick's EndTick; an invalid handle when all voices are busy
    /// or there is no clip.
    VoiceHandle Play(const PlayRequest& request);
    /// Stops the voice (a short fade from this tick's sample on).
    void Stop(VoiceHandle voice);
    /// Linear volume, ramped over rampFrames (0: the mixer's usual ramp, VoiceMixer::RAMP_FRAMES). A voice
    /// whose start has not been sent yet starts at this volume, unramped.
    void SetVolume(VoiceHandle voice, float volume, int rampFrames = 0);
    void SetPitch(VoiceHandle voice, float pitch);
    /// True from Play until the clip has played to its end or the voice was stopped, as of the last
    /// EndTick: computed here from the start sample and the clip's length, never from the audio thread,
    /// so that it is the same in every run.
    bool IsPlaying(VoiceHandle voice) const;
    /// The mix sample on which the voice started (or will start); -1 before its first EndTick.
    std::int64_t StartSample(VoiceHandle voice) const;

    /// Not owned; null takes it away.
    void SetOutputTap(OutputTap* tap) { outputTap = tap; }

    /// Listeners are not owned; one removes itself before it goes.
    void AddTickListener(TickListener* listener);
    void RemoveTickListener(TickListener* listener);

    /// Frees a clip once no voice plays it any more (at the end of this tick when none does): a voice
    /// that sounds, is held back for its decoding or has a start on its way to the mixer keeps it, and
    /// so does the audio thread until it has said it let go of it. `path` as the cache knows it.
    void UnloadClip(const std::string& path);
    /// Takes back an UnloadClip of `path` not carried out yet: someone holds the clip again.
    void KeepClip(const std::string& path);

    /// The World's last step of a tick: stamps and sends the tick's commands, handles what the audio
    /// thread sent back, and, offline, renders up to the tick's sample.
    void EndTick(double gameTime);
    /// As a World system: EndTick(world.GameTime()).
    void EndTick(World& world) override;

    /// The sample a command made in the tick at `gameTime` lands on.
    std::int64_t TargetSample(double gameTime) const;
    int SampleRate() const { return settings.sampleRate; }
    /// Samples between a tick's sample and the device's at the moment the tick runs: the grid's lead plus,
    /// in a window, the margin the main loop runs ahead by.
    int LatencySamples() const;
    /// The smallest and largest LatencySamples() seen at an EndTick.
    int MinLatencySamples() const { return minLatency; }
    int MaxLatencySamples() const { return maxLatency; }
    /// How often the lead had to grow because a start would have been late.
    std::int64_t LeadGrowths() const { return leadGrowths; }
    /// Frames mixed so far (offline: rendered in EndTick; window: pulled by the device).
    std::int64_t RenderedSamples() const { return voiceMixer->SamplePosition(); }
    std::int64_t LateCommands() const { return voiceMixer->LateCommands(); }
    /// Commands dropped because the ring to the audio thread was full.
    std::int64_t DroppedCommands() const { return droppedCommands; }
    /// Plays that waited in a window for their clip to finish decoding.
    std::int64_t DeferredPlays() const { return deferredPlays; }

    bool HasDevice() const { return device.IsOpen(); }
    /// True when a device drives the mix and the main loop should pace its ticks by ClockTarget().
    bool PacesClock() const { return device.IsOpen() || settings.deviceClock != nullptr; }
    /// The device clock in seconds: frames it has consumed, smoothed between callbacks. Monotonic.
    double AudioClockSeconds() const;
    /// Window: the game time the main loop should have reached by now (a tick runs once this reaches its
    /// game time): the device clock since game time 0, plus the margin. Meaningful once ClockStarted().
    double ClockTarget() const;
    /// Window: game time 0 has been placed on the device's clock (by the first EndTick).
    bool ClockStarted() const { return clockOriginSet; }
    /// Window: how far a game clock at `gameTime` is behind ClockTarget(), in seconds (negative: ahead).
    double ClockLag(double gameTime) const { return ClockTarget() - gameTime; }
    /// The largest ClockLag at an EndTick, after re-anchoring (window only; 0 offline).
    double MaxLagSeconds() const { return maxLag; }
    /// Frames the device pulls at a time (window; offline, bufferFrames).
    int DeviceBufferFrames() const { return deviceBuffer > 0 ? deviceBuffer : settings.bufferFrames; }
    /// Window: the device, opened again with larger buffers, is held until the ticks have run ahead of it by
    /// the grown lead (so that its first, larger pull finds every command of those samples sent).
    bool HoldingDevice() const { return holdingDevice; }
    /// How often the device was opened again with larger buffers after underruns.
    int BufferStepsTaken() const { return bufferStepsTaken; }
    /// How often game time 0 was placed on the device's clock again while the mix was silent.
    std::int64_t Reanchors() const { return reanchors; }
    /// No voice sounds or waits for its clip, and no start was asked for in this tick: in a window, the next
    /// start may go on any sample (see FollowDevice).
    bool IsSilent() const { return !Sounding() && !StartsAsked(); }
    /// A voice that keeps time (a performer's loop, music: not a touch sound) sounds or waits for its clip: a
    /// start goes on the mix's grid. Otherwise the next start is a mix's first, placed past the device's
    /// pull.
    bool KeepsTime() const { return TimeKept(); }
    /// A Play of this tick waits for its EndTick.
    bool StartsPending() const { return StartsAsked(); }
    bool IsTracing() const { return trace.IsOpen(); }
    /// True when the recording or the trace asked for could not be written whole (each failure has
    /// had its error line).
    bool OutputLost() const { return recorder.Lost() || trace.Lost(); }
    /// Closes the device and finishes the recording and the trace, so that the program can tell whether
    /// they reached the disk before it exits; returns OutputLost(). The destructor does it too.
    bool FinishOutputs();

    /// Silences the whole output from this tick's sample on (a short ramp), or brings it back. Voices keep
    /// playing underneath, so a mix muted for a while comes back in time. The mixer's volumes are untouched.
    void SetMuted(bool muted);
    bool IsMuted() const { return muted; }

    /// For AudioMixer: group topology and gains, sent with this tick's commands.
    void SendGroupParent(int group, int parent);
    void SendGroupGain(int group, float decibels);

private:
    struct Slot {
        std::uint32_t generation = 1;
        bool audioBusy = false;  // a START went to the mixer and its VOICE_ENDED has not come back
        bool playing = false;    // as the game sees it
        bool ended = true;       // its end (natural or Stop) has been handled here
        bool started = false;    // its START has been sent (voice commands go to the mixer from then on)
        bool deferred = false;   // waiting in a window for its clip to decode
        bool loop = false;
        bool keepsTime = true;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        float pitch = 1.0f;
        std::uint16_t group = 0;
        std::int64_t startSample = -1;  // the sample the voice is placed on
        std::int64_t skipFrames = 0;    // how far before its tick's sample it is placed (PlayRequest)
        std::int64_t anchorSample = 0;  // position model: at anchorSample the clip was at anchorPosition
        std::uint64_t anchorPosition = 0;
        std::int64_t endSample = INT64_MAX;
        std::string objectPath;
    };
    struct Pending {
        enum class Kind { START, VOICE, GROUP } kind;
        std::uint16_t slot;
        std::uint32_t generation;
        AudioCommand command;
    };

    Slot* Find(VoiceHandle voice);
    const Slot* Find(VoiceHandle voice) const;
    void Queue(Slot& slot, VoiceHandle voice, AudioCommand command);
    void SendStamped(AudioCommand command, std::int64_t target);
    void SendStart(std::uint16_t index, std::int64_t target);
    /// Sends the voices held back for their clip in earlier ticks whose clip is ready now.
    void SendHeldStarts(std::int64_t stamp);
    /// A Play of this tick: sent on stamp, or held back while its clip decodes (unless the engine waits).
    void SendPendingStart(const Pending& p, std::int64_t stamp);
    /// A stop, volume or pitch change of this tick, for a voice that still plays.
    void SendPendingVoiceCommand(const Pending& p, std::int64_t stamp);
    void UpdateEnd(Slot& slot);
    void EndVoiceAt(std::uint16_t index, std::int64_t sample, bool traceIt);
    void ReleaseIfDone(std::uint16_t index);
    void HandleMessages();
    void HandleNaturalEnds(std::int64_t upTo);
    void RenderOffline(std::int64_t upTo);
    void DrainRecording();
    /// Appends to the recording; its first failed write has an error line, and it takes nothing more.
    void Record(const float* interleaved, std::int64_t frames);
    void FreeUnloadedClips();
    /// Window: places game time 0 on the device's clock (at the first EndTick, and when silent and behind),
    /// and a silent mix's first start just past what the device has pulled; true when it placed a start.
    bool FollowDevice(double gameTime);
    /// Game time 0 goes where the device's sample `offset` is; ClockTarget() follows.
    void PlaceOrigin(std::int64_t offset);
    /// Window: the device opens again at the next buffer size up, after underruns.
    void StepBufferUp();
    /// Window: the device pulls `frames` at a time from now on. The grid stays where it is, so that every
    /// start keeps its sample; the margin grows by the difference, so that the lead still covers a buffer.
    void FollowBuffer(int frames);
    /// Window: grows or shrinks the margin by how far `stamp` lies ahead of what the device has pulled.
    void AdaptLead(std::int64_t stamp, double gameTime);
    /// Frames the device has pulled from the mixer.
    std::int64_t DevicePulled() const;
    /// A voice sounds, or waits for its clip.
    bool Sounding() const;
    /// A voice has been sent to the mixer and sounds.
    bool StartedSounding() const;
    /// A voice that keeps time (not a one-shot fired and forgotten) sounds, or with `held` waits for its
    /// clip: the mix keeps time, and its grid stays.
    bool TimeKept(bool held = true) const;
    /// This tick asks for a voice to start.
    bool StartsAsked() const;
    static void RenderCallback(void* self, float* out, int frames);

    AudioEngineSettings settings;
    int gridLead = 0;         // samples between a tick's game time (on the device's clock) and its sample
    int deviceBuffer = 0;     // window: frames the device pulls at a time
    double ahead = 0.0;       // window: seconds the main loop runs ahead of the device's clock
    double calmAhead = 0.0;   // `ahead` as of the last tick that was not nearly late
    bool catchingUp = false;  // the loop still owes the ticks that made the margin grow
    bool heldPlaced = false;  // this tick moved the grid for a mix's first starts held back for their clip
    int minLatency = 0, maxLatency = 0;
    std::int64_t leadGrowths = 0;
    std::int64_t minSlack = INT64_MAX;  // the least lead over what the device had pulled, since calmSince
    double calmSince = 0.0;             // game time of the last growth or shrink
    std::int64_t reanchors = 0;
    int bufferStepsTaken = 0;
    BufferSteps steps;      // the device's buffer sizes; the audio thread tells it of every callback
    bool stepping = false;  // window, with a device whose buffer may step up
    bool holdingDevice = false;
    double tickSeconds = 1.0 / 240.0;  // the World's step, as of its last EndTick
    bool waitForClips = true;
    std::unique_ptr<AudioClipCache> clips;
    std::unique_ptr<VoiceMixer> voiceMixer;
    std::unique_ptr<AudioMixer> builtInMixer;
    AudioMixer* activeMixer = nullptr;

    std::vector<Slot> slots;
    std::vector<std::uint16_t> freeSlots;
    std::vector<Pending> pending;                         // this tick's commands, in call order
    std::vector<std::uint16_t> deferred;                  // slots whose clip is still decoding (window only)
    std::vector<std::uint16_t> endingOrder;               // scratch for HandleNaturalEnds
    std::unordered_map<const AudioClip*, int> clipUsers;  // voices that hold a clip, as the mixer sees it
    std::vector<std::string> unloadRequests;
    std::vector<TickListener*> listeners;
    OutputTap* outputTap = nullptr;
    std::int64_t lastSent = 0;  // the latest sample a command was sent for
    std::int64_t droppedCommands = 0;
    std::int64_t deferredPlays = 0;
    double maxLag = 0.0;
    double clockOrigin = 0.0;       // the device clock at game time 0, the margin included
    std::int64_t deviceOffset = 0;  // the device's sample at game time 0 (window only)
    bool clockOriginSet = false;
    bool muted = false;

    std::vector<float> scratch;                             // offline render buffer
    std::unique_ptr<SpscRing<float, (1 << 18)>> recordTap;  // window: the audio thread's copy of the output
    std::vector<float> tapScratch;
    WavWriter recorder;
    AudioTrace trace;
    OutputDelay outputDelay;  // the audio thread's in a window: made before the device opens

    // Written by the audio callback, read by AudioClockSeconds.
    std::atomic<std::int64_t> callbackNanos{0};
    std::atomic<std::int64_t> callbackPosition{0};
    std::atomic<std::int64_t> tapOverflow{0};
    mutable double lastClock = 0.0;

    AudioDevice device;  // last: closed first, before anything its callback reads
};

}  // namespace platform
