// loopcheck: measures every rendered loop against its note pattern and says whether it is fit to be
// looped in the game: exactly one loop long, true peak below full scale, loudness on target, and no
// click where the loop joins itself. Prints one line per loop and exits non-zero if any loop fails.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LoopMeasure.h"
#include "PatternParser.h"

namespace fs = std::filesystem;

// Each pattern is paired with a rendered file by its relative path. An exception while parsing or
// measuring one pair counts as a failure and the run goes on to the next.
int main(int argc, char** argv) {
    CLI::App app{"Measures rendered loops against their note patterns"};
    std::string sourceDir;
    std::string renderedDir;
    double targetLufs = -23.0;
    double tolerance = 1.0;
    app.add_option("patterns", sourceDir, "folder of note patterns (assets/music)")->required();
    app.add_option("rendered", renderedDir, "folder of rendered loops (build/assets/music)")->required();
    app.add_option("--target", targetLufs, "loudness target, LUFS");
    app.add_option("--tolerance", tolerance, "allowed distance from the target, LU");
    CLI11_PARSE(app, argc, argv);

    std::vector<fs::path> patterns;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            patterns.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(patterns.begin(), patterns.end());

    int failures = 0;
    double loudest = -HUGE_VAL;
    for (const fs::path& pattern : patterns) {
        const fs::path rel = fs::relative(pattern, sourceDir);
        // stage/beat.txt is looked up as stage/beat.flac under renderedDir. The extension is
        // replaced on a copy, so rel keeps .txt for the report.
        const fs::path flac = fs::path(renderedDir) / fs::path(rel).replace_extension(".flac");
        try {
            std::ifstream in(pattern);
            std::ostringstream text;
            text << in.rdbuf();
            const auto notes = quibblo::tools::PatternParser::Parse(text.str(), pattern.string());
            const auto m = quibblo::tools::LoopMeasure::MeasureFile(flac.string());
            std::string problems;
            // The expected length is worked out at the file's own rate, so a wrong rate needs its
            // own test; it and a wrong channel count are also reported as "length".
            if (m.frames != notes.LoopSamples(m.sampleRate) || m.sampleRate != 48000 || m.channels != 2) {
                problems += " length";
            }
            // Written as a negated '<' so that NaN fails too. The loudness test below does the
            // same, and a loudness of minus infinity fails there.
            if (!(m.truePeakDbtp < 0.0)) {
                problems += " peak";
            }
            if (!(std::abs(m.integratedLufs - targetLufs) <= tolerance)) {
                problems += " loudness";
            }
            // With a nearby step of 0.01 the join may jump by up to 0.0201. The fixed 1e-4 leaves
            // room for loops that are almost silent around the join, where twice the nearby step
            // is close to zero.
            if (m.boundaryStep > 2.0 * m.nearbyStep + 1e-4) {
                problems += " click";
            }
            loudest = std::max(loudest, m.truePeakDbtp);
            std::printf("%-28s %3.0f bpm %7lld frames %7.2f LUFS %7.2f dBTP  join %.5f (nearby %.5f)%s%s\n",
                        rel.string().c_str(), notes.tempo, m.frames, m.integratedLufs, m.truePeakDbtp,
                        m.boundaryStep, m.nearbyStep, problems.empty() ? "" : "  BAD:", problems.c_str());
            failures += problems.empty() ? 0 : 1;
        } catch (const std::exception& e) {
            std::printf("%-28s %s\n", rel.string().c_str(), e.what());
            ++failures;
        }
    }
    std::printf("%zu loops, %d failing, highest true peak %.2f dBTP\n", patterns.size(), failures, loudest);
    // Finding no patterns is a failure as well, so a run that checked nothing does not count as a
    // success.
    return failures == 0 && !patterns.empty() ? 0 : 1;
}
