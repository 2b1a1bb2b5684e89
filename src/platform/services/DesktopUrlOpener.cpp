/*
 * Hands a URL to SDL after turning a market address into its web page; a headless run stops before
 * both steps.
 */
#include "platform/services/DesktopUrlOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace platform {

std::string DesktopUrlOpener::ToDesktopAddress(const std::string& url) {
    static constexpr std::string_view MARKET = "market://";
    if (url.size() < MARKET.size() ||
        !std::equal(MARKET.begin(), MARKET.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return url;
    return STORE_WEB_PREFIX + url.substr(MARKET.size());
}

void DesktopUrlOpener::HandOver(const std::string& url) {
    if (headless)
        return;
    const std::string address = ToDesktopAddress(url);
    if (SDL_OpenURL(address.c_str()) != 0)
        Log::Error("Could not open the URL {0}: {1}", address, SDL_GetError());
}

}  // namespace platform
