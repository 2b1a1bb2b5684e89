// The keyboard as the game reads it: a key went down during one tick only, is held until it comes up,
// repeats of a held key are ignored, and both shift keys are one Shift.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"

namespace platform {
namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(KeyboardTest, AKeyWentDownForOneTickAndIsHeldUntilItComesUp) {
    World world;
    Keyboard keys(world);
    keys.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_TAB));
    keys.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_RSHIFT));
    keys.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_q));
    world.Tick();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::TAB));
    EXPECT_TRUE(Input::GetKey(KeyCode::SHIFT));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
    keys.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_TAB, true));  // the key repeating while held
    keys.FeedSdlEvent(Key(SDL_KEYUP, SDLK_q));
    world.Tick();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::TAB));
    EXPECT_TRUE(Input::GetKey(KeyCode::TAB));
    EXPECT_FALSE(Input::GetKey(KeyCode::Q));
    keys.FeedSdlEvent(Key(SDL_KEYUP, SDLK_TAB));
    keys.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_KP_ENTER));
    world.Tick();
    EXPECT_FALSE(Input::GetKey(KeyCode::TAB));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::RETURN)) << "the keypad's Enter is Return";
    Input::SetSuspended(world, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::SHIFT)) << "an ad covering the game takes its keys";
}

TEST(KeyboardTest, ScriptsNameTheKeys) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    };
    const Case cases[] = {{"Tab", KeyCode::TAB},     {"Return", KeyCode::RETURN}, {"Escape", KeyCode::ESCAPE},
                          {"Space", KeyCode::SPACE}, {"Up", KeyCode::UP},         {"Down", KeyCode::DOWN},
                          {"x", KeyCode::X},         {"X", KeyCode::X},           {"0", KeyCode::NUM_0},
                          {"9", KeyCode::NUM_9},     {"F12", KeyCode::F12},       {"", std::nullopt},
                          {"Enter", std::nullopt},   {"TAB", std::nullopt},       {"-", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyNamed(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace platform
