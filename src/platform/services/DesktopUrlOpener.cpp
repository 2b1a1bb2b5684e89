#include "platform/services/DesktopUrlOpener.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace platform {

void DesktopUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::Error("Could not open the URL {0}: {1}", url, SDL_GetError());
}

}  // namespace platform
