// Finds where clips start in a captured output: SDL's disk audio driver writes the device's samples to
// a file (float stereo at 48 kHz here), and a clip that starts at frame S of that file matches it best at
// S. Reads the capture once, then one query a line on standard input:
//
//     CLIP FROM TO        ->  FRAME SCORE
//
// FRAME is the capture frame on which the clip's first frame lies, searched from FROM to TO; SCORE is the
// normalised correlation there (near 1: the clip is clearly there; below 0.3: it is not).
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t TEMPLATE = 4096;

// The clip mixed to mono, from its first audible frame on; `skip` is that frame.
bool ReadTemplate(const std::string& path, std::vector<float>& mono, long long& skip) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return false;
    std::vector<float> all(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    skip = 0;
    const auto frame = [&](long long i) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c)
            s += all[static_cast<std::size_t>(i * info.channels + c)];
        return s / static_cast<float>(info.channels);
    };
    while (skip < info.frames && std::fabs(frame(skip)) < 1e-3f)
        ++skip;
    mono.clear();
    for (long long i = skip; i < info.frames && mono.size() < TEMPLATE; ++i)
        mono.push_back(frame(i));
    return mono.size() == TEMPLATE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_onsets CAPTURE.raw < queries\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> stereo(bytes.size() / sizeof(float));
    std::copy_n(bytes.begin(), stereo.size() * sizeof(float), reinterpret_cast<char*>(stereo.data()));
    const long long frames = static_cast<long long>(stereo.size() / 2);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (long long i = 0; i < frames; ++i)
        mono[static_cast<std::size_t>(i)] =
            0.5f * (stereo[static_cast<std::size_t>(2 * i)] + stereo[static_cast<std::size_t>(2 * i + 1)]);

    std::map<std::string, std::pair<std::vector<float>, long long>> templates;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream q(line);
        std::string clip;
        long long from = 0, to = 0;
        if (!(q >> clip >> from >> to))
            continue;
        auto it = templates.find(clip);
        if (it == templates.end()) {
            std::pair<std::vector<float>, long long> t;
            if (!ReadTemplate(clip, t.first, t.second)) {
                std::printf("-1 0\n");
                std::fflush(stdout);
                continue;
            }
            it = templates.emplace(clip, std::move(t)).first;
        }
        const std::vector<float>& tpl = it->second.first;
        const long long skip = it->second.second;
        double tplEnergy = 0;
        for (float v : tpl)
            tplEnergy += static_cast<double>(v) * v;
        long long best = -1;
        double bestScore = 0;
        for (long long at = std::max(0LL, from); at <= to; ++at) {
            const long long base = at + skip;
            if (base + static_cast<long long>(TEMPLATE) > frames)
                break;
            double dot = 0, energy = 0;
            const float* o = mono.data() + base;
            for (std::size_t i = 0; i < TEMPLATE; ++i) {
                dot += static_cast<double>(o[i]) * tpl[i];
                energy += static_cast<double>(o[i]) * o[i];
            }
            const double score = energy > 0 ? dot / std::sqrt(energy * tplEnergy) : 0;
            if (score > bestScore) {
                bestScore = score;
                best = at;
            }
        }
        std::printf("%lld %.4f\n", best, bestScore);
        std::fflush(stdout);
    }
    return 0;
}
