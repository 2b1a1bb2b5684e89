// musicgen: renders one note-pattern file to a seamless, loudness-normalised FLAC loop and its mouth
// envelope, or (--one-shot) to a short touch sound. The format and the choices behind it are in
// assets/music/README.md.

#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "LoopMeasure.h"
#include "LoopRenderer.h"
#include "MouthEnvelope.h"
#include "PatternParser.h"

namespace {

using quibblo::tools::LoopMeasure;
using quibblo::tools::LoopRenderer;
using quibblo::tools::MouthEnvelope;
using quibblo::tools::PatternParser;

// An empty file yields an empty string, which goes to the parser like any other text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFlac(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With no handle to ask, the null argument fetches the error of the failed open.
        throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    }
    // Samples beyond full scale are held at the limit when converted to 24-bit integers; without
    // this they could wrap round to the opposite sign.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // Closed before either result is checked, so the handle is released on failure too. Closing
    // can itself fail while flushing the last data, so its result counts as well.
    const int closed = sf_close(file);
    if (written != frames || closed != 0) {
        throw std::runtime_error(path + ": cannot write the audio");
    }
}

// Writes next to the final name and renames, so an interrupted run never leaves a file that looks done.
template <typename Write>
void WriteReplacing(const std::string& path, Write write) {
    // If write throws, the rename is skipped and an earlier file at path stays as it was. The same
    // folder means the same file system, which a plain rename needs.
    const std::string temporary = path + ".part";
    write(temporary);
    std::filesystem::rename(temporary, path);
}

// A touch sound: too short for a loudness meter's gate, so it is set by its true peak, which also keeps
// it from ever clipping a mix on its own.
int RenderOneShot(const std::string& input, const std::string& output, const std::string& soundFont,
                  int sampleRate, double peakDbtp) {
    // main calls this outside its own try block, so exceptions have to become an exit code here.
    try {
        const auto pattern = PatternParser::Parse(ReadText(input), input, sampleRate);
        auto sound = LoopRenderer(soundFont, sampleRate).RenderOneShot(pattern);
        // RenderOneShot trims silence to 0 frames. Silence has no finite peak in decibels, so no
        // gain could be worked out for it.
        if (sound.frames == 0) {
            throw std::runtime_error(input + ": the sound is silent");
        }
        auto measured = LoopMeasure::Measure(sound.samples, sound.channels, sound.sampleRate);
        // Decibels to a linear factor: from a measured -9 dBTP to a wanted -3 is +6 dB, or
        // 10^(6/20), about 2.
        const auto gain = static_cast<float>(std::pow(10.0, (peakDbtp - measured.truePeakDbtp) / 20.0));
        for (float& v : sound.samples) {
            v *= gain;
        }
        // Measured again so that the printed peak belongs to the scaled samples.
        measured = LoopMeasure::Measure(sound.samples, sound.channels, sound.sampleRate);
        WriteReplacing(output, [&](const std::string& path) {
            WriteFlac(path, sound.samples, sound.channels, sound.sampleRate);
        });
        std::printf("%s: %lld samples (%.3f s), %.2f dBTP\n",
                    std::filesystem::path(output).filename().c_str(), sound.frames,
                    static_cast<double>(sound.frames) / sampleRate, measured.truePeakDbtp);
    } catch (const std::exception& e) {
        std::cerr << "musicgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders a note pattern to a seamless loop"};
    std::string input;
    std::string output;
    std::string envelope;
    std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    double targetLufs = -23.0;
    double peakCeiling = -1.0;
    int sampleRate = 48000;
    // Zero stands for a loop render; only a negative value selects the one-shot path.
    double oneShotPeak = 0;
    app.add_option("pattern", input, "note-pattern text file")->required();
    app.add_option("-o,--output", output, "FLAC file to write")->required();
    app.add_option("-e,--envelope", envelope, "mouth envelope JSON to write");
    app.add_option("--soundfont", soundFont, "General MIDI sound font");
    app.add_option("--target", targetLufs, "integrated loudness of every loop, LUFS");
    app.add_option("--peak-ceiling", peakCeiling, "highest true peak allowed after normalising, dBTP");
    app.add_option("--sample-rate", sampleRate, "output sample rate");
    app.add_option("--one-shot", oneShotPeak,
                   "render a short sound, not a loop, with its true peak at this many dBTP (below 0)");
    // Returns from main by itself on bad arguments and after printing the help.
    CLI11_PARSE(app, argc, argv);
    // The one-shot path is set by peak alone and takes no envelope, loudness target or ceiling.
    if (oneShotPeak < 0) {
        return RenderOneShot(input, output, soundFont, sampleRate, oneShotPeak);
    }

    try {
        // The parser gets the same rate as the renderer, since whether a tempo gives a whole
        // number of samples per loop depends on it.
        const auto pattern = PatternParser::Parse(ReadText(input), input, sampleRate);
        LoopRenderer renderer(soundFont, sampleRate);
        auto loop = renderer.Render(pattern);

        const auto raw = LoopMeasure::Measure(loop.samples, loop.channels, loop.sampleRate);
        // Silence measures as minus infinity, which would make the gain below infinite.
        if (!std::isfinite(raw.integratedLufs)) {
            throw std::runtime_error(input + ": the loop is silent");
        }
        // The absolute gate of the meter lets quiet blocks in or out as the gain changes, so a sparse loop
        // may need a second, small correction.
        auto done = raw;
        // Each pass scales the already scaled samples by what is still missing, and stops within
        // 0.01 of the target or after four passes. A loop at -29 LUFS aimed at -23 is first
        // multiplied by about 2.
        for (int pass = 0; pass < 4 && std::fabs(done.integratedLufs - targetLufs) > 0.01; ++pass) {
            const auto gain = static_cast<float>(std::pow(10.0, (targetLufs - done.integratedLufs) / 20.0));
            for (float& v : loop.samples) {
                v *= gain;
            }
            done = LoopMeasure::Measure(loop.samples, loop.channels, loop.sampleRate);
        }
        // Checked after normalising because the gain moves the peak too: a raw loop at -29 LUFS
        // and -5 dBTP, raised 6 dB to -23, peaks at +1. Nothing limits the peak here; the run
        // stops before writing, so earlier output stays in place.
        if (done.truePeakDbtp > peakCeiling) {
            throw std::runtime_error(input + ": at " + std::to_string(targetLufs) +
                                     " LUFS the true peak is " + std::to_string(done.truePeakDbtp) +
                                     " dBTP, above the ceiling; soften its loudest hits");
        }

        WriteReplacing(output, [&](const std::string& path) {
            WriteFlac(path, loop.samples, loop.channels, loop.sampleRate);
        });
        if (!envelope.empty()) {
            // Uses the normalised samples, the same ones written to the FLAC file.
            const auto values = MouthEnvelope::Compute(loop.samples, loop.channels, loop.sampleRate);
            WriteReplacing(envelope, [&](const std::string& path) {
                // The length passed is in frames, not floats: a 9.6-second loop at 48 kHz is
                // 460800, though its stereo vector holds 921600 values.
                MouthEnvelope::WriteJson(path, values, loop.sampleRate, loop.frames);
            });
        }
        // These figures come from the float samples in memory, before conversion to 24 bits.
        std::printf("%s: %lld samples, %.2f LUFS, %.2f dBTP, boundary step %.5f (nearby %.5f)\n",
                    std::filesystem::path(output).filename().c_str(), loop.frames, done.integratedLufs,
                    done.truePeakDbtp, done.boundaryStep, done.nearbyStep);
    } catch (const std::exception& e) {
        std::cerr << "musicgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
