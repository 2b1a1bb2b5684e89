#pragma once
#include "platform/services/Vibration.h"

struct _SDL_GameController;

namespace platform {

// A desktop has no vibrator; the nearest thing is a game controller's rumble. With no controller
// attached, or while the App has not started SDL's game-controller subsystem, a vibration does nothing.
class DesktopVibration : public Vibration {
public:
    static constexpr unsigned RUMBLE_MS = 200;

    DesktopVibration() = default;
    ~DesktopVibration() override;
    DesktopVibration(const DesktopVibration&) = delete;
    DesktopVibration& operator=(const DesktopVibration&) = delete;

    void Vibrate() override;

private:
    /// The controller to rumble: the one opened before while it is still plugged in, else the first one
    /// SDL knows of.
    _SDL_GameController* FindController();

    _SDL_GameController* controller = nullptr;
};

}  // namespace platform
