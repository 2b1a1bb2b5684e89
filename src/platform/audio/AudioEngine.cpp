#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"
#include "platform/scene/Assets.h"

namespace platform {

namespace {

constexpr std::size_t OFFLINE_CHUNK = 1024;
// The lead's margin in a window: where it starts, how much a tick's sample must at least lie ahead of what
// the device has pulled, how slowly it shrinks, and how far it may grow.
constexpr double START_MARGIN = 0.002;
constexpr std::int64_t SAFE_SAMPLES = 48;
constexpr double SHRINK_EVERY = 4.0;
constexpr double MAX_MARGIN = 0.25;
// How far past what the device has pulled a silent mix's first start goes: time for the command to reach
// the mixer before the device's next pull.
constexpr std::int64_t FIRST_START_SAMPLES = 2 * SAFE_SAMPLES;
// A silent mix whose game clock is this many ticks behind its time is placed on the device's clock again.
constexpr double REANCHOR_TICKS = 2.0;
constexpr float MIN_PITCH = 1.0f / 1024.0f;
constexpr float MAX_PITCH = 64.0f;

std::int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The mixer's own step for a pitch, so that the end computed here is the end the mixer reaches.
std::uint64_t Increment(float pitch) {
    return VoiceMixer::ToFixed(std::clamp(pitch, MIN_PITCH, MAX_PITCH));
}

AudioEngine* EngineOf(Assets& assets) {
    World* world = assets.GetWorld();
    return world != nullptr ? world->GetService<AudioEngine>() : nullptr;
}

// The asset store's stand-in for a clip of the engine's cache. When the store lets it go (the stage that
// loaded it has gone), the engine frees the samples once no voice plays them any more.
class CachedClipAsset final : public AudioClip {
public:
    CachedClipAsset(const AudioClip* shared, AudioEngine& engine) : AudioClip(shared), engine(engine) {}
    void OnRelease() override { engine.UnloadClip(Path()); }

private:
    AudioEngine& engine;
};

// A clip named in a template: the engine's shared clip, decoding in the background from here on. With no
// engine (a tool that only reads templates) the file is decoded here and then.
std::unique_ptr<AudioClip> LoadClipAsset(const std::string& fullPath, Assets& assets) {
    if (AudioEngine* engine = EngineOf(assets)) {
        engine->KeepClip(fullPath);  // loaded again before an unload of it was carried out
        return std::make_unique<CachedClipAsset>(engine->Clips().Get(fullPath), *engine);
    }
    auto clip = std::make_unique<AudioClip>();
    if (!AudioDecoder::DecodeFile(fullPath, 48000, *clip)) {
        Log::Error("AudioClip => cannot load \"{0}\": {1}", fullPath, clip->Error());
        return nullptr;
    }
    return clip;
}

// The mixer asset configures the engine's own mixer; the asset store keeps a stand-in for it, so that the
// engine never reads memory the store owns.
std::unique_ptr<AudioMixer> LoadMixerAsset(const std::string& fullPath, Assets& assets) {
    AudioEngine* engine = EngineOf(assets);
    if (engine == nullptr) {
        auto mixer = std::make_unique<AudioMixer>(nullptr);
        if (!mixer->Load(fullPath))
            return nullptr;
        return mixer;
    }
    if (!engine->Mixer().Load(fullPath))
        return nullptr;
    return AudioMixer::Alias(&engine->Mixer());
}

// "audio/mixer.json#Sfx": a group of a mixer asset.
std::unique_ptr<AudioMixerGroup> LoadGroupAsset(const std::string& fullPath, Assets& assets) {
    const auto hash = fullPath.rfind('#');
    if (hash == std::string::npos) {
        Log::Error("AudioMixerGroup => \"{0}\" names no group (expected MIXER.json#GROUP)", fullPath);
        return nullptr;
    }
    std::string file = fullPath.substr(0, hash);
    const std::string& root = assets.Root();
    if (!root.empty() && file.rfind(root + "/", 0) == 0)
        file = file.substr(root.size() + 1);
    AudioMixer* mixer = assets.Load<AudioMixer>(file);
    if (mixer == nullptr)
        return nullptr;
    const AudioMixerGroup* group = mixer->FindGroup(fullPath.substr(hash + 1));
    if (group == nullptr) {
        Log::Error("AudioMixerGroup => the mixer \"{0}\" has no group \"{1}\"", file,
                   fullPath.substr(hash + 1));
        return nullptr;
    }
    return std::make_unique<AudioMixerGroup>(*group);
}

}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(AudioClip, LoadClipAsset);
PLATFORM_REGISTER_ASSET_LOADER(AudioMixer, LoadMixerAsset);
PLATFORM_REGISTER_ASSET_LOADER(AudioMixerGroup, LoadGroupAsset);

AudioEngine::AudioEngine(AudioEngineSettings s) : settings(std::move(s)) {
    if (settings.sampleRate <= 0)
        settings.sampleRate = 48000;
    if (settings.offline)
        settings.deviceClock = nullptr;
    settings.bufferFrames = std::clamp(settings.bufferFrames, 16, VoiceMixer::MAX_BLOCK);
    gridLead = settings.latencySamples >= 0 ? settings.latencySamples
                                            : settings.bufferFrames + settings.sampleRate / 40;
    waitForClips = settings.waitForClips < 0 ? settings.offline : settings.waitForClips != 0;

    const bool compact = settings.compactClips < 0 ? !settings.offline : settings.compactClips != 0;
    clips = std::make_unique<AudioClipCache>(settings.sampleRate, settings.decoderThreads, settings.decoder,
                                             compact);
    voiceMixer = std::make_unique<VoiceMixer>(settings.sampleRate);
    slots.resize(VoiceMixer::MAX_VOICES);
    freeSlots.reserve(VoiceMixer::MAX_VOICES);
    for (int i = VoiceMixer::MAX_VOICES - 1; i >= 0; --i)
        freeSlots.push_back(static_cast<std::uint16_t>(i));
    pending.reserve(256);
    deferred.reserve(VoiceMixer::MAX_VOICES);
    endingOrder.reserve(VoiceMixer::MAX_VOICES);
    scratch.resize(OFFLINE_CHUNK * 2);
    outputDelay = OutputDelay(static_cast<int>(
        std::lround(std::clamp(settings.outputDelaySeconds, 0.0, 10.0) * settings.sampleRate)));

    builtInMixer = std::make_unique<AudioMixer>(this);
    activeMixer = builtInMixer.get();
    builtInMixer->BuildDefault();
    if (!settings.mixerPath.empty())
        builtInMixer->Load(settings.mixerPath);

    if (!settings.tracePath.empty() && !trace.Open(settings.tracePath)) {
        Log::Error("AudioEngine => cannot write the audio trace \"{0}\"", settings.tracePath);
    }
    if (!settings.recordPath.empty()) {
        if (!recorder.Open(settings.recordPath, settings.sampleRate, settings.recordEncoding)) {
            Log::Error("AudioEngine => cannot record to \"{0}\": {1}", settings.recordPath, recorder.Error());
        }
    }
    if (!settings.offline) {
        if (recorder.IsOpen()) {
            recordTap = std::make_unique<SpscRing<float, (1 << 18)>>();
            tapScratch.resize(8192);
        }
        if (settings.deviceClock != nullptr) {
            deviceBuffer = settings.bufferFrames;
            if (settings.latencySamples < 0)
                gridLead = settings.bufferFrames;
            ahead = calmAhead = START_MARGIN;
        } else if (device.Open(settings.sampleRate, settings.bufferFrames, &AudioEngine::RenderCallback,
                               this)) {
            Log::Info("AudioEngine => audio device open ({0}, {1} Hz, {2} frames a buffer)",
                      device.DriverName(), settings.sampleRate, device.BufferFrames());
            deviceBuffer = device.BufferFrames();
            if (settings.latencySamples < 0)
                gridLead = device.BufferFrames();
            ahead = calmAhead = START_MARGIN;
            if (settings.bufferSteps) {
                steps.Configure(settings.sampleRate, deviceBuffer,
                                AudioDevice::OwnBufferFrames(settings.sampleRate));
                steps.Opened(deviceBuffer);
                stepping = steps.CanStep();
                if (stepping)
                    Log::Info(fmt::format(
                        "AudioEngine => {0} frames a buffer; after underruns {1}", deviceBuffer,
                        steps.Count() > 2 ? fmt::format("{0}, then {1} frames", steps.Size(1), steps.Size(2))
                                          : fmt::format("{0} frames", steps.Size(1))));
            }
        } else {
            Log::Warning("AudioEngine => no audio device (" + device.Error() + "); the game runs silent");
        }
    }
    minLatency = maxLatency = LatencySamples();
}

AudioEngine::~AudioEngine() {
    FinishOutputs();
}

bool AudioEngine::FinishOutputs() {
    device.Close();
    DrainRecording();
    if (!recorder.Close())
        Log::Error("AudioEngine => cannot finish the recording \"{0}\": {1}", settings.recordPath,
                   recorder.Error());
    trace.Close();
    return OutputLost();
}

void AudioEngine::Record(const float* interleaved, std::int64_t frames) {
    if (!recorder.Write(interleaved, frames))
        Log::Error("AudioEngine => cannot record to \"{0}\": {1}", settings.recordPath, recorder.Error());
    if (outputTap)
        outputTap->Write(interleaved, frames);
}

void AudioEngine::UseMixer(AudioMixer* mixer) {
    activeMixer = mixer != nullptr ? mixer : builtInMixer.get();
}

std::int64_t AudioEngine::TargetSample(double gameTime) const {
    return static_cast<std::int64_t>(std::llround(gameTime * settings.sampleRate)) + deviceOffset + gridLead;
}

int AudioEngine::LatencySamples() const {
    return gridLead + static_cast<int>(std::lround(ahead * settings.sampleRate));
}

AudioEngine::Slot* AudioEngine::Find(VoiceHandle voice) {
    if (!voice || voice.slot >= slots.size())
        return nullptr;
    Slot& s = slots[voice.slot];
    return s.generation == voice.generation ? &s : nullptr;
}

const AudioEngine::Slot* AudioEngine::Find(VoiceHandle voice) const {
    return const_cast<AudioEngine*>(this)->Find(voice);
}

VoiceHandle AudioEngine::Play(const PlayRequest& request) {
    if (request.clip == nullptr)
        return {};
    if (freeSlots.empty()) {
        Log::Warning(fmt::format("AudioEngine => all {0} voices are busy; \"{1}\" is not played",
                                 VoiceMixer::MAX_VOICES, request.clip->Name()));
        return {};
    }
    const std::uint16_t index = freeSlots.back();
    freeSlots.pop_back();
    Slot& s = slots[index];
    s.playing = true;
    s.ended = false;
    s.started = false;
    s.deferred = false;
    s.audioBusy = false;
    s.clip = request.clip->Resolve();
    s.volume = request.volume;
    s.pitch = request.pitch;
    s.loop = request.loop;
    s.keepsTime = request.keepsTime;
    s.group = static_cast<std::uint16_t>(request.group != nullptr ? request.group->Index() : 0);
    s.startSample = -1;
    s.skipFrames = std::max<std::int64_t>(0, request.skipFrames);
    s.endSample = INT64_MAX;
    if (trace.IsOpen())
        s.objectPath.assign(request.objectPath);
    pending.push_back(Pending{Pending::Kind::START, index, s.generation, {}});
    return VoiceHandle{index, s.generation};
}

void AudioEngine::Queue(Slot& slot, VoiceHandle voice, AudioCommand command) {
    command.voice = voice.slot;
    pending.push_back(Pending{Pending::Kind::VOICE, voice.slot, slot.generation, command});
}

void AudioEngine::Stop(VoiceHandle voice) {
    Slot* s = Find(voice);
    if (s == nullptr || s->ended)
        return;
    s->playing = false;
    if (!s->started) {
        // Never reached the mixer: nothing to fade and nothing to trace.
        s->ended = true;
        if (s->deferred) {
            s->deferred = false;
            deferred.erase(std::find(deferred.begin(), deferred.end(), voice.slot));
            ReleaseIfDone(voice.slot);
        }
        return;  // a START still in `pending` sees `ended` and releases the slot
    }
    AudioCommand c;
    c.type = AudioCommand::Type::STOP;
    Queue(*s, voice, c);
}

void AudioEngine::SetVolume(VoiceHandle voice, float volume, int rampFrames) {
    Slot* s = Find(voice);
    if (s == nullptr || s->ended)
        return;
    s->volume = volume;
    if (!s->started)
        return;  // the START carries it
    AudioCommand c;
    c.type = AudioCommand::Type::SET_VOLUME;
    c.value = volume;
    c.rampFrames = static_cast<std::uint16_t>(std::clamp(rampFrames, 0, 65535));
    Queue(*s, voice, c);
}

void AudioEngine::SetPitch(VoiceHandle voice, float pitch) {
    Slot* s = Find(voice);
    if (s == nullptr || s->ended)
        return;
    if (!s->started) {
        s->pitch = pitch;
        return;
    }
    AudioCommand c;
    c.type = AudioCommand::Type::SET_PITCH;
    c.pitch = pitch;
    Queue(*s, voice, c);
}

bool AudioEngine::IsPlaying(VoiceHandle voice) const {
    const Slot* s = Find(voice);
    return s != nullptr && s->playing;
}

std::int64_t AudioEngine::StartSample(VoiceHandle voice) const {
    const Slot* s = Find(voice);
    return s != nullptr ? s->startSample : -1;
}

void AudioEngine::AddTickListener(TickListener* listener) {
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void AudioEngine::RemoveTickListener(TickListener* listener) {
    std::erase(listeners, listener);
}

void AudioEngine::UnloadClip(const std::string& path) {
    if (std::find(unloadRequests.begin(), unloadRequests.end(), path) == unloadRequests.end())
        unloadRequests.push_back(path);
}

void AudioEngine::KeepClip(const std::string& path) {
    std::erase(unloadRequests, path);
}

void AudioEngine::SendGroupParent(int group, int parent) {
    AudioCommand c;
    c.type = AudioCommand::Type::SET_GROUP_PARENT;
    c.group = static_cast<std::uint16_t>(group);
    c.parent = static_cast<std::int16_t>(parent);
    pending.push_back(Pending{Pending::Kind::GROUP, 0, 0, c});
}

void AudioEngine::SendGroupGain(int group, float decibels) {
    AudioCommand c;
    c.type = AudioCommand::Type::SET_GROUP_GAIN;
    c.group = static_cast<std::uint16_t>(group);
    c.value = decibels;
    pending.push_back(Pending{Pending::Kind::GROUP, 0, 0, c});
}

void AudioEngine::SetMuted(bool value) {
    if (value == muted)
        return;
    muted = value;
    AudioCommand c;
    c.type = AudioCommand::Type::SET_OUTPUT_MUTE;
    c.value = muted ? 1.0f : 0.0f;
    pending.push_back(Pending{Pending::Kind::GROUP, 0, 0, c});
}

void AudioEngine::SendStamped(AudioCommand command, std::int64_t target) {
    command.targetSample = target;
    lastSent = std::max(lastSent, target);
    if (!voiceMixer->Send(command)) {
        if (droppedCommands++ == 0)
            Log::Warning("AudioEngine => the audio command queue is full; commands are lost");
    }
}

void AudioEngine::UpdateEnd(Slot& s) {
    if (s.loop) {
        s.endSample = INT64_MAX;
        return;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(s.clip->Frames()) << 32;
    const std::uint64_t inc = Increment(s.pitch);
    const std::uint64_t left = s.anchorPosition >= length ? 0 : length - s.anchorPosition;
    s.endSample = s.anchorSample + static_cast<std::int64_t>((left + inc - 1) / inc);
}

void AudioEngine::SendStart(std::uint16_t index, std::int64_t target) {
    Slot& s = slots[index];
    const std::int64_t frames = s.clip->Frames();
    // A held-back voice starts where it would have been by now, so that it is in phase with the others.
    const std::uint64_t skipped = Increment(s.pitch) * static_cast<std::uint64_t>(target - s.startSample);
    std::uint64_t position = skipped;
    const std::uint64_t length = static_cast<std::uint64_t>(frames) << 32;
    if (s.loop && frames > 0)
        position %= length;
    s.anchorSample = target;
    s.anchorPosition = position;
    if (frames == 0 || (!s.loop && position >= length)) {
        // An empty clip (one that failed to load) or a one-shot that would already be over: silence.
        s.endSample = s.startSample;
        EndVoiceAt(index, s.startSample, false);
        return;
    }
    UpdateEnd(s);
    AudioCommand c;
    c.type = AudioCommand::Type::START;
    c.voice = index;
    c.clip = s.clip;
    c.value = s.volume;
    c.pitch = s.pitch;
    c.loop = s.loop;
    c.group = s.group;
    c.startPosition = position;
    s.started = true;
    s.audioBusy = true;
    ++clipUsers[s.clip];
    SendStamped(c, target);
    trace.Start(target, s.objectPath, s.clip->Name());
}

void AudioEngine::EndVoiceAt(std::uint16_t index, std::int64_t sample, bool traceIt) {
    Slot& s = slots[index];
    s.ended = true;
    s.playing = false;
    if (traceIt)
        trace.Stop(sample, s.objectPath, s.clip->Name());
    ReleaseIfDone(index);
}

void AudioEngine::ReleaseIfDone(std::uint16_t index) {
    Slot& s = slots[index];
    if (!s.ended || s.audioBusy || s.deferred)
        return;
    if (++s.generation == 0)
        s.generation = 1;
    s.clip = nullptr;
    s.started = false;
    freeSlots.push_back(index);
}

void AudioEngine::HandleMessages() {
    AudioMessage m;
    while (voiceMixer->Receive(m)) {
        if (m.type == AudioMessage::Type::CLIP_RELEASED) {
            // The entry stays at zero rather than being erased, so that replaying a clip allocates nothing.
            auto it = clipUsers.find(m.clip);
            if (it != clipUsers.end() && it->second > 0)
                --it->second;
        } else if (m.voice < slots.size()) {
            slots[m.voice].audioBusy = false;
            ReleaseIfDone(m.voice);
        }
    }
}

void AudioEngine::HandleNaturalEnds(std::int64_t upTo) {
    endingOrder.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        if (s.started && !s.ended && s.endSample <= upTo)
            endingOrder.push_back(static_cast<std::uint16_t>(i));
    }
    // In the order they end, so that the trace reads forwards in time.
    std::sort(endingOrder.begin(), endingOrder.end(), [&](std::uint16_t a, std::uint16_t b) {
        return slots[a].endSample != slots[b].endSample ? slots[a].endSample < slots[b].endSample : a < b;
    });
    for (std::uint16_t i : endingOrder)
        EndVoiceAt(i, slots[i].endSample, true);
}

void AudioEngine::EndTick(World& world) {
    tickSeconds = world.GetSettings().fixedStep;
    EndTick(world.GameTime());
}

void AudioEngine::EndTick(double gameTime) {
    if (stepping && steps.WantsStep())
        StepBufferUp();
    if (settings.deviceClock != nullptr && settings.deviceClock->BufferFrames() > 0 &&
        settings.deviceClock->BufferFrames() != deviceBuffer) {
        FollowBuffer(settings.deviceClock->BufferFrames());
        holdingDevice = true;
    }
    const bool placed = PacesClock() && FollowDevice(gameTime);
    // Never stamp a command before one already sent: the mixer carries them out in order.
    const std::int64_t stamp = std::max(TargetSample(gameTime), lastSent);
    // A placed start's lead was chosen, not measured: it says nothing of the loop's jitter.
    if (PacesClock() && !placed)
        AdaptLead(stamp, gameTime);

    for (std::size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->BeforeAudioFlush(*this);
    HandleMessages();
    clips->ReportFinished();
    HandleNaturalEnds(stamp);

    SendHeldStarts(stamp);
    for (const Pending& p : pending) {
        switch (p.kind) {
            case Pending::Kind::START:
                SendPendingStart(p, stamp);
                break;
            case Pending::Kind::VOICE:
                SendPendingVoiceCommand(p, stamp);
                break;
            case Pending::Kind::GROUP:
                SendStamped(p.command, stamp);
                break;
        }
    }
    pending.clear();
    // A voice that ends on this very sample (a one-shot shorter than nothing, or a loop's single frame
    // at a huge pitch) is over as of this tick too.
    HandleNaturalEnds(stamp);
    FreeUnloadedClips();

    if (holdingDevice && ClockLag(gameTime) < tickSeconds) {
        // The ticks have caught up with the device's clock and the grown margin (no tick is due): its first
        // pull is covered.
        holdingDevice = false;
        device.Resume();
    }

    if (!PacesClock()) {
        RenderOffline(std::llround(gameTime * settings.sampleRate));
        HandleMessages();
    } else {
        DrainRecording();
    }
    trace.Flush();
}

void AudioEngine::SendHeldStarts(std::int64_t stamp) {
    for (std::size_t i = 0; i < deferred.size();) {
        Slot& s = slots[deferred[i]];
        if (!s.clip->IsReady()) {
            ++i;
            continue;
        }
        const std::uint16_t index = deferred[i];
        deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(i));
        s.deferred = false;
        // Held first starts of a mix go on their own samples, the grid having moved for them (FollowDevice);
        // any other starts where it would be by now, in phase with the mix.
        SendStart(index, heldPlaced ? std::max(s.startSample + s.skipFrames, lastSent) : stamp);
    }
}

void AudioEngine::SendPendingStart(const Pending& p, std::int64_t stamp) {
    Slot& s = slots[p.slot];
    if (s.generation != p.generation)
        return;
    if (s.ended) {
        ReleaseIfDone(p.slot);  // stopped in the tick it was played
        return;
    }
    s.startSample = stamp - s.skipFrames;
    if (!s.clip->IsReady()) {
        if (!waitForClips) {
            s.deferred = true;
            deferred.push_back(p.slot);
            ++deferredPlays;
            return;
        }
        clips->Wait(s.clip);
        clips->ReportFinished();
    }
    SendStart(p.slot, stamp);
}

void AudioEngine::SendPendingVoiceCommand(const Pending& p, std::int64_t stamp) {
    Slot& s = slots[p.slot];
    if (s.generation != p.generation || !s.started)
        return;
    if (p.command.type == AudioCommand::Type::STOP) {
        if (s.ended)
            return;  // it reached its end before the stop's sample
        EndVoiceAt(p.slot, stamp, true);
    } else if (s.ended) {
        return;
    }
    if (p.command.type == AudioCommand::Type::SET_PITCH) {
        // Move the position model to this sample before the step changes.
        const std::uint64_t moved = Increment(s.pitch) * static_cast<std::uint64_t>(stamp - s.anchorSample);
        s.anchorPosition += moved;
        if (s.loop)
            s.anchorPosition %= static_cast<std::uint64_t>(s.clip->Frames()) << 32;
        s.anchorSample = stamp;
        s.pitch = p.command.pitch;
        UpdateEnd(s);
    }
    SendStamped(p.command, stamp);
}

bool AudioEngine::Sounding() const {
    return !deferred.empty() || StartedSounding();
}

bool AudioEngine::StartedSounding() const {
    for (const Slot& s : slots)
        if (s.started && !s.ended)
            return true;
    return false;
}

bool AudioEngine::TimeKept(bool held) const {
    for (const Slot& s : slots)
        if (s.keepsTime && !s.ended && (s.started || (held && s.deferred)))
            return true;
    return false;
}

bool AudioEngine::StartsAsked() const {
    for (const Pending& p : pending)
        if (p.kind == Pending::Kind::START)
            return true;
    return false;
}

std::int64_t AudioEngine::DevicePulled() const {
    return settings.deviceClock != nullptr ? settings.deviceClock->Pulled() : voiceMixer->PulledUpTo();
}

void AudioEngine::PlaceOrigin(std::int64_t offset) {
    deviceOffset = offset;
    clockOrigin = static_cast<double>(offset) / settings.sampleRate;
    clockOriginSet = true;
}

bool AudioEngine::FollowDevice(double gameTime) {
    const std::int64_t tickSample = std::llround(gameTime * settings.sampleRate);
    const double stall = settings.stallSeconds > 0 ? settings.stallSeconds : REANCHOR_TICKS * tickSeconds;
    if (!clockOriginSet || (ClockLag(gameTime) > stall && IsSilent())) {
        // The device has been playing since the engine was made; game time 0 goes where that puts this
        // tick's time, the margin ahead of the device.
        reanchors += clockOriginSet ? 1 : 0;
        PlaceOrigin(std::llround((AudioClockSeconds() + ahead) * settings.sampleRate) - tickSample);
    }
    bool placed = false;
    heldPlaced = false;
    const std::int64_t first = std::max(DevicePulled() + FIRST_START_SAMPLES, lastSent);
    if (settings.latencySamples < 0 && !TimeKept() && StartsAsked()) {
        // The first sound of a mix. With nothing sounding that keeps time the grid may go anywhere (a touch
        // sound keeps the samples it was sent with, and no time), so it goes where this
        // tick's starts are heard soonest: just past what the device has pulled, and never before a command
        // already sent. The ticks the loop then owes the grid run at once; later starts keep their lead. A
        // tick that runs late moves the grid later just as well: the loop that starts here must not lose
        // its first samples, or its next start, a loop's ticks from now, would come before its end.
        if (first != TargetSample(gameTime)) {
            PlaceOrigin(first - gridLead - tickSample);
            placed = true;
        }
    } else if (settings.latencySamples < 0 && !deferred.empty() && !TimeKept(false) &&
               slots[deferred.front()].clip->IsReady()) {
        // The first sound of a mix, held back since its tick for its clip to decode: nothing has sounded
        // since, so the grid goes where it is heard now, its tick's sample just past the device's pull, and
        // it begins from its first sample rather than in phase with a grid nobody has heard.
        const Slot& held = slots[deferred.front()];
        const std::int64_t moved = first - (held.startSample + held.skipFrames);
        PlaceOrigin(deviceOffset + moved);
        for (std::uint16_t index : deferred)
            slots[index].startSample += moved;
        placed = heldPlaced = true;
    }
    maxLag = std::max(maxLag, ClockLag(gameTime));
    return placed;
}

void AudioEngine::StepBufferUp() {
    const int from = deviceBuffer;
    const std::int64_t underruns = steps.Underruns();
    steps.Step();
    stepping = steps.CanStep();
    if (!device.Reopen(steps.Frames(), false)) {
        Log::Warning("AudioEngine => the audio device did not open again (" + device.Error() +
                     "); the game runs silent");
        stepping = false;
        return;
    }
    steps.Opened(device.BufferFrames());
    ++bufferStepsTaken;
    FollowBuffer(device.BufferFrames());
    holdingDevice = true;
    Log::Info(
        fmt::format("AudioEngine => {0} underruns at {1} frames a buffer: the device is open again at {2} "
                    "frames a buffer",
                    underruns, from, device.BufferFrames()));
}

void AudioEngine::FollowBuffer(int frames) {
    const double more = static_cast<double>(frames - deviceBuffer) / settings.sampleRate;
    deviceBuffer = frames;
    ahead = std::clamp(ahead + more, 0.0, MAX_MARGIN);
    calmAhead = std::clamp(calmAhead + more, 0.0, MAX_MARGIN);
    minLatency = std::min(minLatency, LatencySamples());
    maxLatency = std::max(maxLatency, LatencySamples());
}

void AudioEngine::AdaptLead(std::int64_t stamp, double gameTime) {
    const std::int64_t slack = stamp - DevicePulled();
    // The same tick had the device just pulled a buffer: what the margin has to cover, whatever the moment
    // in the device's buffer at which the loop's next delay comes.
    const std::int64_t worst = std::min<std::int64_t>(
        slack, stamp - std::llround(AudioClockSeconds() * settings.sampleRate) - deviceBuffer);
    if (slack < SAFE_SAMPLES) {
        // A start in this tick would have been late, or nearly: the loop runs the next ticks sooner, by as
        // much as this tick lacked at worst. Measured from the last calm tick's margin, so that the ticks of
        // one catch-up, each late by a tick less than the one before, do not add up.
        const double needed = calmAhead + static_cast<double>(2 * SAFE_SAMPLES - worst) / settings.sampleRate;
        if (needed > ahead) {
            ahead = std::min(MAX_MARGIN, needed);
            ++leadGrowths;
        }
        calmSince = gameTime;
        minSlack = INT64_MAX;
        catchingUp = true;
    } else {
        calmAhead = ahead;
        // The ticks the loop still owes after a growth ran before the grown margin could help them: they tell
        // nothing of how much of it the loop needs.
        catchingUp = catchingUp && ClockLag(gameTime) >= tickSeconds;
        if (!catchingUp)
            minSlack = std::min(minSlack, worst);
        if (gameTime - calmSince >= SHRINK_EVERY) {
            // Half of what the tightest tick had to spare beyond the safe amount goes: the margin settles at
            // what the loop's measured jitter needs, within a few windows.
            const std::int64_t spare = minSlack - 3 * SAFE_SAMPLES;
            if (spare > 0)
                ahead = std::max(0.0, ahead - static_cast<double>(spare) / 2.0 / settings.sampleRate);
            calmSince = gameTime;
            minSlack = INT64_MAX;
        }
    }
    minLatency = std::min(minLatency, LatencySamples());
    maxLatency = std::max(maxLatency, LatencySamples());
}

double AudioEngine::ClockTarget() const {
    return AudioClockSeconds() - clockOrigin + ahead;
}

void AudioEngine::RenderOffline(std::int64_t upTo) {
    std::int64_t left = upTo - voiceMixer->SamplePosition();
    while (left > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, OFFLINE_CHUNK));
        voiceMixer->Render(scratch.data(), n);
        outputDelay.Process(scratch.data(), n);
        Record(scratch.data(), n);
        left -= n;
    }
}

void AudioEngine::RenderCallback(void* self, float* out, int frames) {
    auto* e = static_cast<AudioEngine*>(self);
    e->steps.Heard(NowNanos());
    e->voiceMixer->Render(out, frames);
    e->outputDelay.Process(out, frames);
    if (e->recordTap) {
        const std::size_t count = static_cast<std::size_t>(frames) * 2;
        if (e->recordTap->TryPushMany(out, count) != count)
            e->tapOverflow.fetch_add(1, std::memory_order_relaxed);
    }
    e->callbackPosition.store(e->voiceMixer->SamplePosition(), std::memory_order_relaxed);
    e->callbackNanos.store(NowNanos(), std::memory_order_release);
}

double AudioEngine::AudioClockSeconds() const {
    if (settings.deviceClock != nullptr)
        return settings.deviceClock->Seconds();
    const std::int64_t playedFrames = device.PlayedFrames();
    if (playedFrames >= 0) {
        // A device that counts what it has played (a page's worklet) is the clock, frame for frame.
        lastClock = std::max(lastClock, static_cast<double>(playedFrames) / settings.sampleRate);
        return lastClock;
    }
    const std::int64_t at = callbackNanos.load(std::memory_order_acquire);
    if (at == 0)
        return lastClock;
    const std::int64_t position = callbackPosition.load(std::memory_order_relaxed);
    const double buffer = device.BufferFrames();
    // The buffer just rendered is being played from the callback on; count it in as time passes.
    const double played = std::clamp((NowNanos() - at) * 1e-9 * settings.sampleRate, 0.0, buffer);
    const double clock = (static_cast<double>(position) - buffer + played) / settings.sampleRate;
    lastClock = std::max(lastClock, clock);
    return lastClock;
}

void AudioEngine::DrainRecording() {
    if (!recordTap)
        return;
    for (;;) {
        const std::size_t n = recordTap->PopMany(tapScratch.data(), tapScratch.size());
        if (n == 0)
            break;
        Record(tapScratch.data(), static_cast<std::int64_t>(n / 2));
    }
    if (const auto lost = tapOverflow.exchange(0, std::memory_order_relaxed); lost > 0) {
        Log::Warning(fmt::format("AudioEngine => the recording lost {0} buffers (the game stalled)", lost));
    }
}

void AudioEngine::FreeUnloadedClips() {
    for (std::size_t i = 0; i < unloadRequests.size();) {
        const AudioClip* clip = clips->Find(unloadRequests[i]);
        const auto users = clip != nullptr ? clipUsers.find(clip) : clipUsers.end();
        bool inUse = users != clipUsers.end() && users->second > 0;
        for (const Slot& s : slots)
            inUse = inUse || (clip != nullptr && s.clip == clip);
        if (inUse) {
            ++i;
            continue;
        }
        if (clip != nullptr && !clips->Unload(unloadRequests[i])) {
            ++i;  // still decoding: try again next tick
            continue;
        }
        if (users != clipUsers.end())
            clipUsers.erase(users);
        unloadRequests.erase(unloadRequests.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace platform
