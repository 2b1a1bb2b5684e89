#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

constexpr std::uint64_t ONE = std::uint64_t{1} << 32;
constexpr float INV_ONE = 1.0f / 4294967296.0f;
constexpr float MIN_PITCH = 1.0f / 1024.0f;
constexpr float MAX_PITCH = 64.0f;

float DecibelsToGain(float db) {
    return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

void StartRamp(float& gain, float& step, float& target, int& rampLeft, float to,
               int frames = VoiceMixer::RAMP_FRAMES) {
    target = to;
    step = (to - gain) / static_cast<float>(frames);
    rampLeft = frames;
}

float SoftClip(float x) {
    constexpr float T = VoiceMixer::LIMITER_THRESHOLD;
    constexpr float RANGE = VoiceMixer::LIMITER_CEILING - VoiceMixer::LIMITER_THRESHOLD;
    const float a = std::fabs(x);
    if (a <= T)
        return x;
    const float y = T + RANGE * std::tanh((a - T) / RANGE);
    return x < 0 ? -y : y;
}

// The frames of a clip as the mixer reads them: float or 16-bit samples (scaled by a power of two, so that
// nothing but the storage changes), a mono clip on both sides.
template <class Sample, int CHANNELS>
struct Frames {
    const Sample* d;
    static float Value(float v) { return v; }
    static float Value(std::int16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }
    float L(std::size_t frame) const { return Value(d[frame * CHANNELS]); }
    float R(std::size_t frame) const { return Value(d[frame * CHANNELS + CHANNELS - 1]); }
};

}  // namespace

VoiceMixer::VoiceMixer(int sampleRate) : sampleRate(sampleRate > 0 ? sampleRate : 48000) {
    groups[MASTER_GROUP].used = true;
    // Fast enough to catch a beat's attack within a millisecond, slow enough in release (200 ms) that the
    // gain does not pump audibly with every beat.
    limiterAttack = 1.0f - std::exp(-1.0f / (0.001f * static_cast<float>(this->sampleRate)));
    limiterRelease = 1.0f - std::exp(-1.0f / (0.2f * static_cast<float>(this->sampleRate)));
}

bool VoiceMixer::Receive(AudioMessage& message) {
    const AudioMessage* m = messages.Peek();
    if (m == nullptr)
        return false;
    message = *m;
    messages.Pop();
    return true;
}

void VoiceMixer::Render(float* out, int frames) {
    std::int64_t now = samplePosition.load(std::memory_order_relaxed);
    // Before the first command is read: from here on a command for these frames is late.
    pulledUpTo.store(now + frames, std::memory_order_seq_cst);
    while (frames > 0) {
        const AudioCommand* next = commands.Peek();
        while (next != nullptr && next->targetSample <= now) {
            if (next->targetSample < now)
                lateCommands.fetch_add(1, std::memory_order_relaxed);
            Apply(*next, now);
            commands.Pop();
            next = commands.Peek();
        }
        int n = std::min(frames, MAX_BLOCK);
        // Stop the block on the next command's sample, so that it takes effect exactly there.
        if (next != nullptr)
            n = static_cast<int>(std::min<std::int64_t>(n, next->targetSample - now));
        RenderBlock(out, n, now);
        out += 2 * n;
        frames -= n;
        now += n;
        samplePosition.store(now, std::memory_order_release);
    }
    activeVoices.store(activeCount, std::memory_order_relaxed);
}

void VoiceMixer::StartVoice(const AudioCommand& c, std::int64_t now) {
    if (c.voice >= MAX_VOICES)
        return;
    Voice& v = voices[c.voice];
    if (v.active) {
        // The main thread reuses a slot only after VOICE_ENDED; a start on a busy slot means it
        // started twice without waiting. End the old sound so that nothing leaks.
        for (int i = 0; i < activeCount; ++i) {
            if (activeList[static_cast<std::size_t>(i)] == c.voice) {
                EndVoice(i, now);
                break;
            }
        }
    }
    v = Voice{};
    v.clip = c.clip;
    v.data = c.clip != nullptr ? c.clip->Data() : nullptr;
    v.compact = c.clip != nullptr ? c.clip->CompactData() : nullptr;
    v.channels = c.clip != nullptr ? c.clip->Channels() : 2;
    v.frames = c.clip != nullptr ? c.clip->Frames() : 0;
    v.position = c.startPosition;
    v.increment = ToFixed(std::clamp(c.pitch, MIN_PITCH, MAX_PITCH));
    // A start that comes after its sample begins where it would be by now, in phase with the others.
    if (now > c.targetSample)
        v.position += static_cast<std::uint64_t>(now - c.targetSample) * v.increment;
    // A start is not ramped: the clip's own attack is the sound, and the beat must land on the
    // sample.
    v.gain = v.gainTarget = c.value;
    v.group = (c.group < MAX_GROUPS && groups[c.group].used) ? c.group : MASTER_GROUP;
    v.loop = c.loop;
    v.active = true;
    activeList[static_cast<std::size_t>(activeCount++)] = c.voice;
    const auto length = static_cast<std::uint64_t>(v.frames) << 32;
    if (v.frames > 0 && v.loop)
        v.position %= length;
    if (v.frames == 0 || v.position >= length)
        EndVoice(activeCount - 1, now);
}

void VoiceMixer::Apply(const AudioCommand& c, std::int64_t now) {
    switch (c.type) {
        case AudioCommand::Type::START:
            StartVoice(c, now);
            return;
        case AudioCommand::Type::STOP: {
            if (c.voice >= MAX_VOICES)
                return;
            Voice& v = voices[c.voice];
            if (!v.active || v.stopping)
                return;
            v.stopping = true;
            StartRamp(v.gain, v.gainStep, v.gainTarget, v.rampLeft, 0.0f);
            return;
        }
        case AudioCommand::Type::SET_VOLUME: {
            if (c.voice >= MAX_VOICES)
                return;
            Voice& v = voices[c.voice];
            if (!v.active || v.stopping)
                return;
            StartRamp(v.gain, v.gainStep, v.gainTarget, v.rampLeft, c.value,
                      c.rampFrames > 0 ? c.rampFrames : RAMP_FRAMES);
            return;
        }
        case AudioCommand::Type::SET_PITCH: {
            if (c.voice >= MAX_VOICES)
                return;
            Voice& v = voices[c.voice];
            if (v.active)
                v.increment = ToFixed(std::clamp(c.pitch, MIN_PITCH, MAX_PITCH));
            return;
        }
        case AudioCommand::Type::SET_GROUP_GAIN: {
            if (c.group >= MAX_GROUPS)
                return;
            Group& g = groups[c.group];
            StartRamp(g.gain, g.gainStep, g.gainTarget, g.rampLeft, DecibelsToGain(c.value));
            return;
        }
        case AudioCommand::Type::SET_GROUP_PARENT: {
            if (c.group >= MAX_GROUPS || c.group == MASTER_GROUP)
                return;
            Group& g = groups[c.group];
            g.used = true;
            g.parent = (c.parent >= 0 && c.parent < MAX_GROUPS) ? c.parent : MASTER_GROUP;
            RebuildGroupOrder();
            return;
        }
        case AudioCommand::Type::SET_OUTPUT_MUTE:
            StartRamp(muteGain, muteStep, muteTarget, muteRampLeft, c.value != 0.0f ? 0.0f : 1.0f);
            return;
    }
}

void VoiceMixer::RebuildGroupOrder() {
    // Depth of each group below the master; a cycle or a parent not in use hangs off the master.
    std::array<int, MAX_GROUPS> depth{};
    for (int i = 0; i < MAX_GROUPS; ++i) {
        if (!groups[static_cast<std::size_t>(i)].used || i == MASTER_GROUP)
            continue;
        int d = 0;
        int at = i;
        while (at != MASTER_GROUP && d <= MAX_GROUPS) {
            const int parent = groups[static_cast<std::size_t>(at)].parent;
            if (parent < 0 || !groups[static_cast<std::size_t>(parent)].used)
                break;
            at = parent;
            ++d;
        }
        Group& g = groups[static_cast<std::size_t>(i)];
        if (at != MASTER_GROUP) {
            g.mixInto = MASTER_GROUP;
            d = 1;
        } else {
            g.mixInto = g.parent;
        }
        depth[static_cast<std::size_t>(i)] = d;
    }
    groupOrderCount = 0;
    for (int i = 0; i < MAX_GROUPS; ++i) {
        if (i != MASTER_GROUP && groups[static_cast<std::size_t>(i)].used) {
            groupOrder[static_cast<std::size_t>(groupOrderCount++)] = static_cast<std::int8_t>(i);
        }
    }
    // Deepest first, so that a group is complete before it is added into its parent. An insertion sort
    // (stable, as the order of equals is the order of the groups): std::stable_sort takes a buffer from
    // the heap, and this runs on the audio thread.
    for (int i = 1; i < groupOrderCount; ++i) {
        const std::int8_t g = groupOrder[static_cast<std::size_t>(i)];
        int j = i;
        for (; j > 0 && depth[static_cast<std::size_t>(groupOrder[static_cast<std::size_t>(j - 1)])] <
                            depth[static_cast<std::size_t>(g)];
             --j)
            groupOrder[static_cast<std::size_t>(j)] = groupOrder[static_cast<std::size_t>(j - 1)];
        groupOrder[static_cast<std::size_t>(j)] = g;
    }
}

void VoiceMixer::EndVoice(int listIndex, std::int64_t sample) {
    const std::uint16_t index = activeList[static_cast<std::size_t>(listIndex)];
    Voice& v = voices[index];
    const AudioClip* clip = v.clip;
    v.active = false;
    v.clip = nullptr;
    v.data = nullptr;
    v.compact = nullptr;
    activeList[static_cast<std::size_t>(listIndex)] = activeList[static_cast<std::size_t>(--activeCount)];
    messages.TryPush(AudioMessage{AudioMessage::Type::CLIP_RELEASED, index, clip, sample});
    messages.TryPush(AudioMessage{AudioMessage::Type::VOICE_ENDED, index, clip, sample});
}

template <class Sample, int CHANNELS>
bool VoiceMixer::MixFrames(Voice& v, const Sample* __restrict d, float* bus, int frames) {
    // A voice never reads the bus it writes; saying so lets the compiler keep the loops tight.
    const Frames<Sample, CHANNELS> f{d};
    float* __restrict o = bus;
    int left = frames;
    while (left > 0) {
        const auto idx = static_cast<std::int64_t>(v.position >> 32);
        if (idx >= v.frames) {
            if (!v.loop)
                return false;
            v.position %= static_cast<std::uint64_t>(v.frames) << 32;
            continue;
        }
        const bool ramping = v.rampLeft > 0;
        const int most = ramping ? std::min(left, v.rampLeft) : left;
        const float step = ramping ? v.gainStep : 0.0f;
        float g = v.gain;
        int k;
        if (v.increment == ONE && static_cast<std::uint32_t>(v.position) == 0) {
            // At the clip's own pitch and on a whole frame: no interpolation, a straight scaled add.
            k = static_cast<int>(std::min<std::int64_t>(most, v.frames - idx));
            const std::size_t s = static_cast<std::size_t>(idx);
            if (ramping) {
                for (int i = 0; i < k; ++i) {
                    o[2 * i] += f.L(s + i) * g;
                    o[2 * i + 1] += f.R(s + i) * g;
                    g += step;
                }
            } else {
                for (int i = 0; i < k; ++i) {
                    o[2 * i] += f.L(s + i) * g;
                    o[2 * i + 1] += f.R(s + i) * g;
                }
            }
            v.position += static_cast<std::uint64_t>(k) << 32;
        } else if (idx + 1 < v.frames) {
            // Steps that keep the next frame inside the clip.
            const std::uint64_t limit = static_cast<std::uint64_t>(v.frames - 1) << 32;
            const std::uint64_t avail = (limit - v.position + v.increment - 1) / v.increment;
            k = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(most), avail));
            std::uint64_t pos = v.position;
            const std::uint64_t inc = v.increment;
            // Interpolated with the gain folded into the fraction: a·g + (b − a)·(f·g).
            if (ramping) {
                for (int i = 0; i < k; ++i) {
                    const std::size_t j = static_cast<std::size_t>(pos >> 32);
                    const float fg = static_cast<float>(static_cast<std::uint32_t>(pos)) * INV_ONE * g;
                    o[2 * i] += f.L(j) * g + (f.L(j + 1) - f.L(j)) * fg;
                    o[2 * i + 1] += f.R(j) * g + (f.R(j + 1) - f.R(j)) * fg;
                    g += step;
                    pos += inc;
                }
            } else {
                const float scale = INV_ONE * g;
                for (int i = 0; i < k; ++i) {
                    const std::size_t j = static_cast<std::size_t>(pos >> 32);
                    const float fg = static_cast<float>(static_cast<std::uint32_t>(pos)) * scale;
                    o[2 * i] += f.L(j) * g + (f.L(j + 1) - f.L(j)) * fg;
                    o[2 * i + 1] += f.R(j) * g + (f.R(j + 1) - f.R(j)) * fg;
                    pos += inc;
                }
            }
            v.position = pos;
        } else {
            // The last frame: a loop leans towards its first frame, a one-shot towards silence.
            k = 1;
            const std::size_t j = static_cast<std::size_t>(idx);
            const float t = static_cast<float>(static_cast<std::uint32_t>(v.position)) * INV_ONE;
            const float nextL = v.loop ? f.L(0) : 0.0f;
            const float nextR = v.loop ? f.R(0) : 0.0f;
            o[0] += (f.L(j) + (nextL - f.L(j)) * t) * g;
            o[1] += (f.R(j) + (nextR - f.R(j)) * t) * g;
            g += step;
            v.position += v.increment;
        }
        o += 2 * k;
        left -= k;
        if (ramping) {
            v.rampLeft -= k;
            v.gain = g;
            if (v.rampLeft == 0) {
                v.gain = v.gainTarget;
                if (v.stopping)
                    return false;
            }
        }
    }
    return true;
}

bool VoiceMixer::MixVoice(Voice& v, float* bus, int frames) {
    if (v.compact != nullptr)
        return v.channels == 1 ? MixFrames<std::int16_t, 1>(v, v.compact, bus, frames)
                               : MixFrames<std::int16_t, 2>(v, v.compact, bus, frames);
    return v.channels == 1 ? MixFrames<float, 1>(v, v.data, bus, frames)
                           : MixFrames<float, 2>(v, v.data, bus, frames);
}

void VoiceMixer::RenderBlock(float* out, int frames, std::int64_t blockStart) {
    if (frames <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    std::memset(buses[MASTER_GROUP].data(), 0, count * sizeof(float));
    for (int i = 0; i < groupOrderCount; ++i) {
        std::memset(buses[static_cast<std::size_t>(groupOrder[static_cast<std::size_t>(i)])].data(), 0,
                    count * sizeof(float));
    }

    for (int i = 0; i < activeCount;) {
        Voice& v = voices[activeList[static_cast<std::size_t>(i)]];
        if (MixVoice(v, buses[v.group].data(), frames)) {
            ++i;
        } else {
            EndVoice(i, blockStart + frames);  // the moved-in voice is mixed at index i next
        }
    }

    auto applyGain = [frames](Group& g, const float* from, float* to) {
        float gain = g.gain;
        const int ramp = std::min(frames, g.rampLeft);
        int i = 0;
        for (; i < ramp; ++i) {
            to[2 * i] += from[2 * i] * gain;
            to[2 * i + 1] += from[2 * i + 1] * gain;
            gain += g.gainStep;
        }
        if (g.rampLeft > 0) {
            g.rampLeft -= ramp;
            gain = g.rampLeft == 0 ? g.gainTarget : gain;
            g.gain = gain;
        }
        for (; i < frames; ++i) {
            to[2 * i] += from[2 * i] * gain;
            to[2 * i + 1] += from[2 * i + 1] * gain;
        }
    };

    for (int i = 0; i < groupOrderCount; ++i) {
        const auto index = static_cast<std::size_t>(groupOrder[static_cast<std::size_t>(i)]);
        Group& g = groups[index];
        applyGain(g, buses[index].data(), buses[static_cast<std::size_t>(g.mixInto)].data());
    }
    std::memset(out, 0, count * sizeof(float));
    applyGain(groups[MASTER_GROUP], buses[MASTER_GROUP].data(), out);
    ApplyOutputMute(out, frames);
    Limit(out, frames);
}

void VoiceMixer::ApplyOutputMute(float* out, int frames) {
    if (muteRampLeft == 0 && muteGain == 1.0f)
        return;
    int i = 0;
    for (; i < frames && muteRampLeft > 0; ++i, --muteRampLeft) {
        out[2 * i] *= muteGain;
        out[2 * i + 1] *= muteGain;
        muteGain += muteStep;
    }
    if (muteRampLeft == 0)
        muteGain = muteTarget;
    for (; i < frames; ++i) {
        out[2 * i] *= muteGain;
        out[2 * i + 1] *= muteGain;
    }
}

void VoiceMixer::Limit(float* out, int frames) {
    float env = limiterGain;
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (peak * env <= LIMITER_THRESHOLD && env == 1.0f)
            continue;  // the common, quiet case
        const float wanted = peak > LIMITER_THRESHOLD ? LIMITER_THRESHOLD / peak : 1.0f;
        env += (wanted - env) * (wanted < env ? limiterAttack : limiterRelease);
        if (env > 0.99999f)
            env = 1.0f;
        // The envelope follows within a millisecond; what gets past it is rounded off by the soft knee.
        l = SoftClip(l * env);
        r = SoftClip(r * env);
    }
    limiterGain = env;
}

}  // namespace platform
