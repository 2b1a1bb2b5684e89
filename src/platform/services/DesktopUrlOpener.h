#pragma once
#include "platform/services/UrlOpener.h"

namespace platform {

// Opens URLs through SDL, which asks the desktop (xdg-open on Linux) to show them.
class DesktopUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override;
};

}  // namespace platform
