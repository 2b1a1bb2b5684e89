#pragma once
// ShareService: hands a text to whatever the platform offers for sharing. On a phone that is the share
// sheet (the game reaches it through the AndroidBridge); a desktop has none, and DesktopShare puts the
// text on the clipboard instead, so that the player can paste it anywhere. In a browser page WebShare
// uses the browser's share sheet where it has one, and the clipboard otherwise.
#include <string>

namespace platform {

class World;

enum class ShareResult {
    COPIED,  // on the clipboard: the game tells the player so
    SHARED,  // handed to the platform's share sheet, which shows the player what happens
    LOGGED,  // no clipboard (a headless run): written to the log
    FAILED,
};

class ShareService {
public:
    virtual ~ShareService() = default;
    virtual ShareResult ShareText(const std::string& text) = 0;

    /// The World's service, or the platform's own (the desktop's, or the page's in a browser) when the
    /// World has none.
    static ShareService& Of(World& world);
};

}  // namespace platform
