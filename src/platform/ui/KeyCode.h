#pragma once
// KeyCode: the keyboard keys the game can ask about (Input::GetKeyDown, Input::GetKey), and their names as
// scripts write them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

/// The keys a game can ask about; everything else on the keyboard is ignored. Both shift keys are SHIFT.
enum class KeyCode : std::uint8_t {
    ESCAPE,
    RETURN,
    SPACE,
    BACKQUOTE,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    TAB,
    LEFT,
    RIGHT,
    UP,
    DOWN,
    SHIFT,
    A,  // A to Z follow each other
    Z = A + 25,
    NUM_0,  // 0 to 9 follow each other
    NUM_9 = NUM_0 + 9,
    COUNT
};

/// The key a script names: "Tab", "Return", "Escape", "Space", "Left", "Right", "Up", "Down", "Shift",
/// "F1".."F12", a letter (either case) or a digit. Nothing for any other name.
std::optional<KeyCode> KeyNamed(std::string_view name);

}  // namespace platform
