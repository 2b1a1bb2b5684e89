/*
 * Turns the argument vector into AppOptions in two steps. CLI11 first matches the options, stores
 * their values and runs the validators attached to them; the size and the screenshot's time and
 * file arrive only as text, which is then parsed by hand into the same AppOptions. Those texts are
 * locals of Parse that the options hold by reference, so they must stay alive until cli.parse has
 * run. An empty result tells the caller to carry on, a number is the exit status to stop with.
 */
#include "platform/app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"

namespace platform {

namespace {

// The largest window or surface side the program takes; the renderer may take less (see WindowLoop).
constexpr int MAX_SIZE = 16384;

// Takes digits, a lower-case x and digits, with nothing before, between or after: "1280x720" gives
// 1280 and 720, while "1280X720", " 1280x720" and "1280x720px" are refused. w and h may already be
// overwritten when it returns false, so they count only after true.
bool ParseSize(const std::string& text, int& w, int& h) {
    const char* end = text.data() + text.size();
    auto [x, e1] = std::from_chars(text.data(), end, w);
    // The end is tested before *x is read: for "1280" the number stops at the end of the text and
    // there is no character left to look at.
    if (e1 != std::errc() || x == end || *x != 'x')
        return false;
    auto [last, e2] = std::from_chars(x + 1, end, h);
    // A number too large for an int fails through e2, and last == end refuses trailing text. Zero
    // and negative sides parse as numbers, so the range test has to turn them away.
    return e2 == std::errc() && last == end && w > 0 && h > 0 && w <= MAX_SIZE && h <= MAX_SIZE;
}

// Seconds given on the command line: a finite number from `least` to `most` (below it, when
// `belowMost`). Empty when they are, else what is wrong with them.
std::string CheckSeconds(const std::string& text, double least, double most, bool belowMost, double& out) {
    // The upper bound depends on belowMost: --seconds passes true, so exactly 86400 is refused,
    // while --audio-output-delay passes false, so exactly 1 is accepted.
    if (ParseDouble(text, out) && std::isfinite(out) && out >= least &&
        (belowMost ? out < most : out <= most))
        return "";
    return fmt::format("expected seconds from {0} to {1}{2}, not \"{3}\"", least,
                       belowMost ? "less than " : "", most, Abridged(text));
}

// Wraps CheckSeconds for CLI11, where an empty string from a validator accepts the value and any
// other text is the error shown. The bounds are captured by value because the option keeps the
// validator long after this call has returned.
CLI::Validator Seconds(double least, double most, bool belowMost) {
    return CLI::Validator(
        [=](std::string& text) {
            // Only the verdict matters here; CLI11 converts the text into the option's own field
            // itself.
            double ignored = 0;
            return CheckSeconds(text, least, most, belowMost, ignored);
        },
        "");
}

// Nothing is read yet: each option is bound to its variable by reference, and cli.parse fills it
// later. An option that is not given leaves its variable as it was, which is how the defaults
// survive.
void AddRunOptions(CLI::App& cli, AppOptions& o, std::string& size, std::vector<std::string>& screenshotAt) {
    cli.add_flag("--headless", o.headless, "run without a window or audio device, as fast as the ticks run");
    cli.add_option("--dt", o.dt, "the logic step in seconds (default 1/240, at most 0.25)")
        ->check(Seconds(AppOptions::MIN_STEP, AppOptions::MAX_STEP, false));
    cli.add_option(
        "--seed", o.seed,
        "seed of the shared random generator, for a repeatable run (default: 0 headless, a new one "
        "each time in a window)");
    cli.add_option("--data", o.dataFolder,
                   "folder of the stored preferences (default: the user's data folder)");
    cli.add_option("--log", o.logFile, "write every log line to this file");
    cli.add_option("--script", o.scriptFile, "play scripted input from this file (see the README)");
    cli.add_option("--seconds", o.seconds, "run this long in game time (less than a day), then quit")
        ->check(Seconds(0, MAX_GAME_SECONDS, true));
    cli.add_option("--size", size, "window or surface size WxH (default 1280x720)");
    // expected(2) makes CLI11 insist on both words, so a list that is not empty holds the time at
    // index 0 and the file at index 1.
    cli.add_option("--screenshot-at", screenshotAt, "S FILE: write a screenshot at game time S")->expected(2);
}

void AddOutputOptions(CLI::App& cli, AppOptions& o) {
    cli.add_option("--record", o.recordFile, "write the master output to this WAV file");
    cli.add_option("--audio-trace", o.audioTraceFile, "write one line per voice start and stop to this file");
    cli.add_option("--audio-buffer", o.audioBuffer, "audio device buffer in frames (at most 512)")
        ->check(CLI::Range(16, 512));
    cli.add_option("--audio-output-delay", o.audioOutputDelay,
                   "S: the sound reaches the speakers S seconds late, as on wireless headphones (at most 1)")
        ->check(Seconds(0, 1, false));
    cli.add_option(
        "--assets", o.assetsFolder,
        "the asset folder (default: the game's asset variable, else assets beside the program, else "
        "the installed game's share folder)");
    cli.add_option("--demo", o.demo, "show an engine demo scene instead of the game (ui)");
    cli.add_option("--ads", o.adsMode, "how the stand-in ad SDK answers (default ok)")
        ->check(CLI::IsMember({"ok", "init-fails", "no-fill", "open-fails", "slow", "silent"}));
    cli.add_option("--ads-trace", o.adsTraceFile, "write one line per ad SDK call and event to this file");
    cli.add_flag("--ads-debug", o.adsDebug, "the ads manager writes its detailed lines to the log");
    cli.add_flag("--developer", o.developer,
                 "the developer switch: five quick taps in the top-left corner open the debug console");
    cli.add_option("--frame-times", o.frameTimesFile,
                   "window: write each rendered frame's time and work in milliseconds to this file (its span "
                   "and its CPU time, and what kept it waiting)");
}

// The values CLI11 takes as text: the size and the screenshot's time.
bool CheckText(const std::string& size, const std::vector<std::string>& screenshotAt, AppOptions& o) {
    // The size is parsed even when --size was not given: the default text "1280x720" goes the same
    // way and sets width and height.
    if (!ParseSize(size, o.width, o.height)) {
        std::fprintf(stderr, "--size: expected WxH from 1x1 to %dx%d, such as 1280x720, not \"%s\"\n",
                     MAX_SIZE, MAX_SIZE, Abridged(size).c_str());
        return false;
    }
    // An empty list means the option was absent, and the screenshot fields then keep the values
    // they had.
    if (!screenshotAt.empty()) {
        std::string problem = CheckSeconds(screenshotAt[0], 0, MAX_GAME_SECONDS, true, o.screenshotAt);
        if (!problem.empty()) {
            std::fprintf(stderr, "--screenshot-at: %s\n", problem.c_str());
            return false;
        }
        o.screenshotFile = screenshotAt[1];
    }
    return true;
}

}  // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv, const GameSetup& game, AppOptions& o) {
    CLI::App cli{game.identity.blurb};
    std::string size = "1280x720";
    std::vector<std::string> screenshotAt;
    AddRunOptions(cli, o, size, screenshotAt);
    AddOutputOptions(cli, o);
    cli.set_version_flag("--version", game.identity.program + " " + game.identity.version);
    // The game's options join the same CLI::App after the engine's, so their names must differ
    // from those above: CLI11 throws when a name is added twice, and this call stands outside the
    // try.
    if (game.addOptions)
        game.addOptions(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0; every bad option has status 1.
        return cli.exit(e) == 0 ? 0 : 1;
    }
    // These need the finished parse. The size text cannot tell a default from a player who typed
    // 1280x720, so the count of uses is kept instead.
    o.sizeGiven = cli.count("--size") > 0;
    o.seedGiven = cli.count("--seed") > 0;
    if (!CheckText(size, screenshotAt, o))
        return 1;
    return std::nullopt;
}

}  // namespace platform
