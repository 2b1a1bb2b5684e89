/*
 * Takes the program through its stages, each able to end it early with an exit status; the game's
 * beforeRun hook comes before AppRun exists.
 */
#include "platform/app/App.h"

#include "platform/app/AppRun.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessLoop.h"
#include "platform/app/WindowLoop.h"

namespace platform {

int App::Main(int argc, char** argv, const GameSetup& game) {
    AppOptions options;
    // A returned status ends the program even when it is 0; only nullopt goes on.
    if (const std::optional<int> status = CommandLine::Parse(argc, argv, game, options))
        return *status;
    if (game.beforeRun)
        if (const std::optional<int> status = game.beforeRun(options))
            return *status;
    AppRun run(options, game);
    if (!run.StartServices(argv[0]))
        return run.Status();
    if (run.Options().headless)
        return HeadlessLoop(run).Run();
    return WindowLoop(run).Run();
}

}  // namespace platform
