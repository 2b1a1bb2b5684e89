#pragma once
#include <string>

#include "platform/services/UrlOpener.h"

namespace platform {

// The browser page's URL opener (built for the browser only): an address that passed UrlOpener's checks
// opens in a new tab that gets no handle on the game's page (web/services.js). A browser has no app for
// the Android store's market: addresses either, so one opens as the store's web page, as on the desktop.
class WebUrlOpener : public UrlOpener {
protected:
    void HandOver(const std::string& url) override;
};

}  // namespace platform
