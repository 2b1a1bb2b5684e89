/*
 * Turns a note pattern into stereo audio by driving a FluidSynth synthesiser offline.
 * RenderWithTail gives each track a channel, flattens its notes and its pitch and expression
 * shaping into one list of timed events, sorts that list, then alternates between rendering up to
 * an event and sending it. The result is the loop plus a tail in which releases and reverb ring
 * out. Render folds that tail back over the start, while RenderOneShot trims and fades it instead.
 * Each call builds its own synthesiser, so no sound carries over from one render to the next.
 */
#include "LoopRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace quibblo::tools {

namespace {

// MIDI channel 10, counted from zero.
constexpr int PERCUSSION_CHANNEL = 9;
constexpr long long CONTROL_STEP_FRAMES = 240;  // 5 ms at 48 kHz: smooth enough for bends and swells
constexpr double MIN_TAIL_SECONDS = 6.0;        // the longest reverb and release we let ring
constexpr double VIBRATO_FADE_IN_SECONDS = 0.25;
// ShapeAt works in cents and RenderWithTail divides by this to get a wheel position, so it must
// match the synthesiser's range. Shaping beyond 200 cents either way is clamped.
constexpr double BEND_RANGE_CENTS = 200.0;  // the synthesiser's default pitch-wheel range

// The numbers are the sending order for events on the same frame. Control and bend come first, so
// a note starts with its own shaping. Note-off precedes note-on, so when one C4 ends on the frame
// where the next begins, the off releases the old note and not the new one.
enum class EventKind { CONTROL = 0, BEND = 1, NOTE_OFF = 2, NOTE_ON = 3 };

// The meaning of a and b depends on the kind: key and velocity for NOTE_ON, key alone for
// NOTE_OFF, wheel position 0..16383 for BEND, controller number and value for CONTROL.
struct SynthEvent {
    long long frame;
    EventKind kind;
    int channel;
    int a;
    int b;
};

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

// Pitch and expression of a sung note at a moment of its life, from the track's shaping.
struct Shaping {
    double cents = 0.0;
    int expression = 127;
};

// Scoop and vibrato add up in cents, while swell sets the expression alone. Outside their time
// spans the result is the neutral 0 cents and 127, which is what brings the wheel back to centre
// after a note.
Shaping ShapeAt(const NoteTrack& track, double secondsIn, double lengthSeconds, double beatSeconds) {
    Shaping s;
    const double scoop = track.scoopBeats * beatSeconds;
    if (track.scoopCents != 0.0 && scoop > 0.0 && secondsIn < scoop) {
        // The squared remainder makes the slide fast at first and gentle on arrival: a 100-cent
        // scoop is 100 cents flat at the start, 25 halfway and 0 at the end.
        const double rest = 1.0 - secondsIn / scoop;
        s.cents -= track.scoopCents * rest * rest;
    }
    const double delay = track.vibratoDelayBeats * beatSeconds;
    if (track.vibratoCents != 0.0 && secondsIn >= delay && secondsIn < lengthSeconds) {
        // Time counts from the end of the delay, so the sine starts at zero and the pitch does not
        // jump when the vibrato sets in.
        const double t = secondsIn - delay;
        const double fade = std::min(1.0, t / VIBRATO_FADE_IN_SECONDS);
        s.cents += track.vibratoCents * fade * std::sin(2.0 * std::numbers::pi * track.vibratoHz * t);
    }
    const double swell = track.swellBeats * beatSeconds;
    if (swell > 0.0 && secondsIn < swell) {
        // A straight line up to 127: from 67, halfway through the swell gives 67 + 60 * 0.5 = 97.
        s.expression =
            static_cast<int>(std::lround(track.swellFrom + (127 - track.swellFrom) * secondsIn / swell));
    }
    return s;
}

bool HasShaping(const NoteTrack& t) {
    return t.scoopCents != 0.0 || t.vibratoCents != 0.0 || t.swellBeats > 0.0;
}

}  // namespace

LoopRenderer::LoopRenderer(std::string soundFontPath, int sampleRate)
    : soundFontPath(std::move(soundFontPath)), sampleRate(sampleRate) {}

void LoopRenderer::WrapTail(std::vector<float>& interleaved, long long loopFrames, int channels) {
    const std::size_t loopValues = static_cast<std::size_t>(loopFrames) * static_cast<std::size_t>(channels);
    if (loopValues == 0) {
        interleaved.clear();
        return;
    }
    for (std::size_t i = loopValues; i < interleaved.size(); ++i) {
        // The source index is always past the loop and the target inside it, so no value is read
        // after being changed. A loop length of whole frames keeps left on left and right on
        // right: with 4 values per loop, value 9 lands on 1.
        interleaved[i % loopValues] += interleaved[i];
    }
    interleaved.resize(loopValues, 0.0f);
}

RenderedLoop LoopRenderer::Render(const NotePattern& pattern) const {
    RenderedLoop out;
    out.sampleRate = sampleRate;
    out.channels = 2;
    // RenderWithTail sets out.frames to the loop length, which the fold on the next line depends
    // on.
    out.samples = RenderWithTail(pattern, out.frames);
    WrapTail(out.samples, out.frames, 2);
    return out;
}

RenderedLoop LoopRenderer::RenderOneShot(const NotePattern& pattern) const {
    RenderedLoop out;
    out.sampleRate = sampleRate;
    out.channels = 2;
    long long loopFrames = 0;
    out.samples = RenderWithTail(pattern, loopFrames);
    float peak = 0;
    for (float v : out.samples) {
        peak = std::max(peak, std::fabs(v));
    }
    // Relative to the peak, so quiet and loud sounds are cut alike. Silence gives a floor of 0,
    // which no sample exceeds, and the result is then empty with 0 frames.
    const float floor = peak * 0.001f;  // -60 dB
    long long last = 0;
    // Searches backwards for the last frame where either channel is above the floor, so quiet gaps
    // inside the sound are kept.
    for (long long f = static_cast<long long>(out.samples.size() / 2); f-- > 0;) {
        if (std::fabs(out.samples[static_cast<std::size_t>(2 * f)]) > floor ||
            std::fabs(out.samples[static_cast<std::size_t>(2 * f + 1)]) > floor) {
            last = f + 1;
            break;
        }
    }
    out.frames = last;
    out.samples.resize(static_cast<std::size_t>(last) * 2);
    // A sound shorter than 10 ms is faded over its whole length.
    const long long fade = std::min<long long>(last, sampleRate / 100);
    for (long long i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        // Counts back from the end: the last frame gets gain 0, and at 48 kHz the frame 240 before
        // it gets 240 / 480 = 0.5.
        const auto at = static_cast<std::size_t>(2 * (last - 1 - i));
        out.samples[at] *= g;
        out.samples[at + 1] *= g;
    }
    return out;
}

std::vector<float> LoopRenderer::RenderWithTail(const NotePattern& pattern, long long& loopFrames) const {
    // Declared before the synthesiser, hence destroyed after it; the synthesiser needs its
    // settings for as long as it lives.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        throw std::runtime_error("cannot create the synthesiser settings");
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.55);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.35);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.7);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);

    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) {
        throw std::runtime_error("cannot create the synthesiser");
    }
    // The final 1 makes the synthesiser reassign the presets of its channels, so the font has to
    // be loaded before the tracks select their instruments.
    const int fontId = fluid_synth_sfload(synth.get(), soundFontPath.c_str(), 1);
    if (fontId == FLUID_FAILED) {
        throw std::runtime_error("cannot load the sound font " + soundFontPath);
    }

    loopFrames = pattern.LoopSamples(sampleRate);
    // The tail is a whole number of loops covering at least 6 seconds. At 48 kHz a 4-second loop
    // of 192000 frames needs 288000 / 192000 = 1.5, rounded up to 2 loops, so 576000 frames are
    // rendered in total.
    const long long tailFrames =
        std::max(loopFrames,
                 static_cast<long long>(std::ceil(MIN_TAIL_SECONDS * sampleRate / loopFrames)) * loopFrames);
    const long long totalFrames = loopFrames + tailFrames;
    const double beatSeconds = 60.0 / pattern.tempo;

    std::vector<SynthEvent> events;
    int nextChannel = 0;
    bool percussionChannelTaken = false;
    for (const NoteTrack& track : pattern.tracks) {
        int channel = -1;
        // The first percussion track gets channel 9 and later ones take ordinary channels. Other
        // tracks skip 9 even when it is free, so at most 15 of them fit.
        if (track.percussion && !percussionChannelTaken) {
            channel = PERCUSSION_CHANNEL;
            percussionChannelTaken = true;
        } else {
            if (nextChannel == PERCUSSION_CHANNEL) {
                ++nextChannel;
            }
            channel = nextChannel++;
        }
        if (channel > 15) {
            throw std::runtime_error("too many tracks for the synthesiser's 16 channels");
        }
        // Set for each track, because a further percussion track sits on a channel that is melodic
        // by default.
        fluid_synth_set_channel_type(synth.get(), channel,
                                     track.percussion ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        if (fluid_synth_program_select(synth.get(), channel, fontId, track.bank, track.program) != FLUID_OK) {
            throw std::runtime_error("track '" + track.name + "': the sound font has no instrument in bank " +
                                     std::to_string(track.bank) + ", program " +
                                     std::to_string(track.program));
        }
        fluid_synth_cc(synth.get(), channel, 7, track.volume);
        fluid_synth_cc(synth.get(), channel, 10, track.pan);
        fluid_synth_cc(synth.get(), channel, 91, track.reverb);
        fluid_synth_cc(synth.get(), channel, 93, track.chorus);
        // Full expression and a centred wheel are also the starting values of lastExpression and
        // lastBend below, which send only changes; keep the two in step.
        fluid_synth_cc(synth.get(), channel, 11, 127);
        fluid_synth_pitch_bend(synth.get(), channel, 8192);

        std::vector<NoteEvent> notes = track.notes;
        std::stable_sort(notes.begin(), notes.end(),
                         [](const NoteEvent& x, const NoteEvent& y) { return x.startBeat < y.startBeat; });
        for (const NoteEvent& n : notes) {
            const long long on = pattern.BeatToSample(n.startBeat, sampleRate);
            // At least one frame after the start. Were both on the same frame, the sort would put
            // the off before the on and the note would never be released.
            const long long off =
                std::max(on + 1, pattern.BeatToSample(n.startBeat + n.lengthBeats, sampleRate));
            events.push_back({on, EventKind::NOTE_ON, channel, n.pitch, n.velocity});
            events.push_back({off, EventKind::NOTE_OFF, channel, n.pitch, 0});
        }

        if (HasShaping(track) && !notes.empty()) {
            // Sample the shaping on a fixed grid and at every note start, following the note that began
            // last: one channel carries one sung line, so its wheel and expression follow that line.
            std::vector<long long> times;
            for (long long f = 0; f < totalFrames; f += CONTROL_STEP_FRAMES) {
                times.push_back(f);
            }
            for (const NoteEvent& n : notes) {
                times.push_back(pattern.BeatToSample(n.startBeat, sampleRate));
            }
            std::sort(times.begin(), times.end());
            // A note start may fall on the grid, so duplicates are dropped.
            times.erase(std::unique(times.begin(), times.end()), times.end());
            std::size_t current = 0;
            int lastBend = 8192;
            int lastExpression = 127;
            for (long long f : times) {
                // Moves on to the latest note begun by this frame. Of notes starting together, the
                // one listed last leads, as the sort above is stable.
                while (current + 1 < notes.size() &&
                       pattern.BeatToSample(notes[current + 1].startBeat, sampleRate) <= f) {
                    ++current;
                }
                const NoteEvent& n = notes[current];
                const long long start = pattern.BeatToSample(n.startBeat, sampleRate);
                if (f < start) {
                    continue;
                }
                const Shaping s = ShapeAt(track, static_cast<double>(f - start) / sampleRate,
                                          n.lengthBeats * beatSeconds, beatSeconds);
                // 25 cents flat gives 8192 - 1024 = 7168. A full 200 cents up would be 16384, one
                // past the wheel's top, hence the clamp.
                const int bend = std::clamp(
                    static_cast<int>(std::lround(8192.0 + s.cents / BEND_RANGE_CENTS * 8192.0)), 0, 16383);
                if (bend != lastBend) {
                    events.push_back({f, EventKind::BEND, channel, bend, 0});
                    lastBend = bend;
                }
                if (s.expression != lastExpression) {
                    events.push_back({f, EventKind::CONTROL, channel, 11, s.expression});
                    lastExpression = s.expression;
                }
            }
        }
    }
    // Events were gathered track by track, but rendering only moves forward, so they must be in
    // frame order across all channels.
    std::stable_sort(events.begin(), events.end(), [](const SynthEvent& x, const SynthEvent& y) {
        return x.frame != y.frame ? x.frame < y.frame : static_cast<int>(x.kind) < static_cast<int>(y.kind);
    });

    std::vector<float> buffer(static_cast<std::size_t>(totalFrames) * 2, 0.0f);
    long long cursor = 0;
    // Advances the shared cursor to the given frame in chunks of at most 4096. A frame already
    // reached renders nothing, so events on one frame are sent back to back; frames beyond the end
    // are capped to the buffer.
    const auto renderUntil = [&](long long frame) {
        frame = std::min(frame, totalFrames);
        while (cursor < frame) {
            const int chunk = static_cast<int>(std::min<long long>(frame - cursor, 4096));
            const int offset = static_cast<int>(cursor * 2);
            // Both channels write into the same buffer, right one value after left, each with a
            // stride of 2, which yields interleaved stereo.
            if (fluid_synth_write_float(synth.get(), chunk, buffer.data(), offset, 2, buffer.data(),
                                        offset + 1, 2) != FLUID_OK) {
                throw std::runtime_error("the synthesiser failed while rendering");
            }
            cursor += chunk;
        }
    };
    for (const SynthEvent& e : events) {
        renderUntil(e.frame);
        switch (e.kind) {
            case EventKind::NOTE_ON:
                fluid_synth_noteon(synth.get(), e.channel, e.a, e.b);
                break;
            case EventKind::NOTE_OFF:
                fluid_synth_noteoff(synth.get(), e.channel, e.a);
                break;
            case EventKind::BEND:
                fluid_synth_pitch_bend(synth.get(), e.channel, e.a);
                break;
            case EventKind::CONTROL:
                fluid_synth_cc(synth.get(), e.channel, e.a, e.b);
                break;
        }
    }
    // Renders what rings on after the last event.
    renderUntil(totalFrames);
    return buffer;
}

}  // namespace quibblo::tools
