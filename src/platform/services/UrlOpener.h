#pragma once
#include <string>

namespace platform {

// Hands a URL to the platform: the browser, or the app that owns the URL's scheme.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Failures are logged; the game goes on.
    virtual void Open(const std::string& url) = 0;
};

}  // namespace platform
