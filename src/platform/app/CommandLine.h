#pragma once
// CommandLine: the program's options, the engine's and the game's, read into AppOptions. Every value is
// checked here, so that what follows can trust it: a bad one is said on standard error with what was
// expected, and the program stops with status 1 (--help and --version stop it with status 0).
#include <optional>

#include "platform/app/App.h"

namespace platform {

class CommandLine {
public:
    /// Fills `options`; an exit status when the program should stop here, else nothing.
    static std::optional<int> Parse(int argc, char** argv, const GameSetup& game, AppOptions& options);
};

}  // namespace platform
