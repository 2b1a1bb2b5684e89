/*
 * Sets up the surface, the screen and the renderer, starts the game on them, then steps it until
 * the time, the script or the game itself ends the run.
 */
#include "platform/app/HeadlessLoop.h"

#include <SDL.h>

#include <string>

#include "platform/core/World.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Screen.h"

namespace platform {

int HeadlessLoop::Run() {
    AppOptions& o = run.Options();
    World& world = run.GetWorld();
    HeadlessSurface surface(o.width, o.height);
    if (!surface.IsValid()) {
        Log::Error(std::string("Cannot make the off-screen surface: ") + SDL_GetError());
        return 1;
    }
    run.RememberWindow(nullptr);
    Screen::Set(world, o.width, o.height, 1.0f);
    if (!AppRun::ScreenFits(surface.GetRenderer()))
        return 1;
    Renderer renderer(surface.GetRenderer(), *world.GetService<Assets>());
    if (!run.StartGame(renderer, surface.GetRenderer()))
        return run.Status();
    // Without --seconds a scripted run ends with its script, and an unscripted one after ten seconds of
    // game time.
    if (o.seconds < 0 && !run.Script())
        o.seconds = 10.0;
    while (!run.TimeUp()) {
        // A given --seconds outranks the script: the run then goes on after the last command until
        // TimeUp.
        if (run.Script() && o.seconds < 0 && run.Script()->Finished())
            break;
        if (!run.Step())
            break;
    }
    // All three ways out of the loop end in Finish, whereas a failed setup returns its status
    // without it.
    return run.Finish();
}

}  // namespace platform
