// sfxgen: draws the game's short sound effects that are not music, so that none of them is a recording
// checked in. Today one: the click of the latency calibration and of the settings' level preview.
//
//     sfxgen click -o build/assets/audio/click.wav
//
// The click is a wood block struck once: two decaying partials (1.8 kHz and 900 Hz) that start at full
// strength on the first sample, so that its onset is the sound's first sample to a listener and a test.
#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

std::vector<float> Click(int sampleRate) {
    const int frames = sampleRate * 60 / 1000;  // 60 ms
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double v = 0.55 * std::sin(2 * PI * 1800 * t) * std::exp(-t / 0.008) +
                         0.35 * std::sin(2 * PI * 900 * t + 0.5) * std::exp(-t / 0.016);
        stereo[2 * static_cast<std::size_t>(i)] = stereo[2 * static_cast<std::size_t>(i) + 1] =
            static_cast<float>(v);
    }
    return stereo;
}

bool WriteWav(const std::string& path, const std::vector<float>& stereo, int sampleRate) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string part = path + ".part";
    SNDFILE* file = sf_open(part.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(stereo.size() / 2);
    const bool written = sf_writef_float(file, stereo.data(), frames) == frames;
    if (sf_close(file) != 0 || !written)
        return false;
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the game's short sound effects"};
    std::string effect;
    std::string output;
    int sampleRate = 48000;
    app.add_option("effect", effect, "the effect to draw (click)")
        ->required()
        ->check(CLI::IsMember({"click"}));
    app.add_option("-o,--output", output, "WAV file to write")->required();
    app.add_option("--sample-rate", sampleRate, "output sample rate");
    CLI11_PARSE(app, argc, argv);
    if (!WriteWav(output, Click(sampleRate), sampleRate)) {
        std::fprintf(stderr, "sfxgen: cannot write %s: %s\n", output.c_str(), sf_strerror(nullptr));
        return 1;
    }
    return 0;
}
