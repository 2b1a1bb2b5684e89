// The desktop window on SDL's dummy video driver: it opens with a renderer, and Escape, the close
// button and the quit event ask the game to quit, F11 switches full screen, other events pass on.
#include "platform/render/GameWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "support/ScopedEnv.h"

namespace platform {
namespace {

// Opens GameWindow objects, passes hand-made SDL events straight to HandleEvent and checks its
// answer together with the state it leaves. True means the window used the event, false that it is
// left for others. The fixture sets the driver variable as a member, so it is in place before a
// test's body makes its window and SDL starts its video; no display is needed.
class DummyVideo : public ::testing::Test {
protected:
    test::ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
};

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(DummyVideo, OpensWithARendererOfItsSize) {
    GameWindow window("test", 640, 360, false);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_EQ(window.PixelWidth(), 640);
    EXPECT_EQ(window.PixelHeight(), 360);
    EXPECT_FLOAT_EQ(window.PixelDensity(), 1.0f);
    EXPECT_FALSE(window.QuitRequested());
}

TEST_F(DummyVideo, EscapeCloseAndQuitAskToQuit) {
    {
        // Each way of quitting gets a window of its own, so a request left by the one before
        // cannot satisfy the check.
        GameWindow window("test", 320, 200, false);
        ASSERT_TRUE(window.IsOpen());
        EXPECT_TRUE(window.HandleEvent(Key(SDLK_ESCAPE)));
        EXPECT_TRUE(window.QuitRequested());
    }
    {
        GameWindow window("test", 320, 200, false);
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        // A window event names the window it is meant for, so the close carries this one's id.
        close.window.windowID = SDL_GetWindowID(window.GetWindow());
        EXPECT_TRUE(window.HandleEvent(close));
        EXPECT_TRUE(window.QuitRequested());
    }
    {
        GameWindow window("test", 320, 200, false);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        EXPECT_TRUE(window.HandleEvent(quit));
        EXPECT_TRUE(window.QuitRequested());
    }
}

TEST_F(DummyVideo, OtherEventsPassOnAndF11SwitchesFullScreen) {
    GameWindow window("test", 320, 200, false);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_FALSE(window.HandleEvent(Key(SDLK_SPACE)));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(window.HandleEvent(motion));
    EXPECT_FALSE(window.QuitRequested());
    // The same key goes both ways: the first press turns full screen on, the second off.
    EXPECT_TRUE(window.HandleEvent(Key(SDLK_F11)));
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_TRUE(window.HandleEvent(Key(SDLK_F11)));
    EXPECT_FALSE(window.IsFullscreen());
}

}  // namespace
}  // namespace platform
