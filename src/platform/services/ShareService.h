#pragma once
// ShareService: hands a text to whatever the platform offers for sharing. On a phone that is the share
// sheet (the game reaches it through the AndroidBridge); a desktop has none, and DesktopShare puts the
// text on the clipboard instead, so that the player can paste it anywhere.
#include <string>

namespace platform {

class World;

enum class ShareResult {
    COPIED,  // on the clipboard: the game tells the player so
    LOGGED,  // no clipboard (a headless run): written to the log
    FAILED,
};

class ShareService {
public:
    virtual ~ShareService() = default;
    virtual ShareResult ShareText(const std::string& text) = 0;

    /// The World's service, or the desktop's when the World has none.
    static ShareService& Of(World& world);
};

}  // namespace platform
