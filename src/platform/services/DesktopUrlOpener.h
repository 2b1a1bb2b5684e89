#pragma once
#include <string>

#include "platform/services/UrlOpener.h"

namespace platform {

// Opens URLs through SDL, which hands them to the desktop (xdg-open on Linux, started without a shell).
// No desktop program handles the Android store's market: addresses, so one is opened as the store's web
// page for the same app. A headless run hands nothing to the system: the log line is all it leaves.
class DesktopUrlOpener : public UrlOpener {
public:
    /// The store's web page that stands for a market: address on the desktop.
    static constexpr const char* STORE_WEB_PREFIX = "https://play.google.com/store/apps/";

    /// Headless: URLs are checked and logged, never handed to the system.
    void SetHeadless(bool value) { headless = value; }

    /// market://details?id=ID becomes STORE_WEB_PREFIX + "details?id=ID"; other addresses stay as they are.
    static std::string ToDesktopAddress(const std::string& url);

protected:
    void HandOver(const std::string& url) override;

private:
    bool headless = false;
};

}  // namespace platform
