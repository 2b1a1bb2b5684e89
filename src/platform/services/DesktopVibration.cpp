#include "platform/services/DesktopVibration.h"

#include <SDL.h>

namespace platform {

DesktopVibration::~DesktopVibration() {
    // After SDL_Quit the handle is already gone with the subsystem.
    if (controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(controller);
}

void DesktopVibration::Vibrate() {
    SDL_GameController* pad = FindController();
    if (!pad)
        return;
    // A controller without rumble motors refuses; there is nothing better to do then.
    SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, RUMBLE_MS);
}

SDL_GameController* DesktopVibration::FindController() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        controller = nullptr;
        return nullptr;
    }
    if (controller && SDL_GameControllerGetAttached(controller))
        return controller;
    if (controller) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i))
            continue;
        controller = SDL_GameControllerOpen(i);
        if (controller)
            break;
    }
    return controller;
}

}  // namespace platform
