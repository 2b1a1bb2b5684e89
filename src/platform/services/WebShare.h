#pragma once
#include "platform/services/ShareService.h"

namespace platform {

// The browser page's share (built for the browser only): the browser's share sheet where it has one,
// else the text goes on the clipboard (web/services.js). SDL's own clipboard has no browser form: it
// would keep the text to itself and say it copied. A share sheet answers later; its end is logged.
class WebShare : public ShareService {
public:
    ShareResult ShareText(const std::string& text) override;
};

}  // namespace platform
