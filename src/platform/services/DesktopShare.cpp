#include "platform/services/DesktopShare.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace platform {

ShareResult DesktopShare::ShareText(const std::string& text) {
    // SDL's clipboard belongs to its video subsystem, which only a window starts.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Info("Share: " + text);
        return ShareResult::LOGGED;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Error("Share => could not copy to the clipboard: {0}", SDL_GetError());
        return ShareResult::FAILED;
    }
    Log::Info("Share => copied to the clipboard");
    return ShareResult::COPIED;
}

}  // namespace platform
