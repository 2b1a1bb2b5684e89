#pragma once
#include "platform/services/ShareService.h"

namespace platform {

// The desktop's share: the text goes on the system clipboard through SDL. Without a window there is no
// clipboard (a headless run): the info line "Share: " + the text is written instead.
class DesktopShare : public ShareService {
public:
    ShareResult ShareText(const std::string& text) override;
};

}  // namespace platform
