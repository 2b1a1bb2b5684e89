#include "platform/services/DesktopVibration.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/LogCapture.h"

namespace platform {
namespace {

// A desktop without a controller, or before the App has started SDL, must take a vibration quietly.
TEST(DesktopVibration, WithoutAControllerDoesNothingAndSaysNothing) {
    LogCapture log;
    {
        DesktopVibration vibration;
        vibration.Vibrate();
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        {
            DesktopVibration vibration;
            vibration.Vibrate();
            vibration.Vibrate();
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace platform
