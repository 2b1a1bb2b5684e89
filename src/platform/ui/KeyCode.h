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
    // The letters and the digits, each run in order.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    NUM_0,
    NUM_1,
    NUM_2,
    NUM_3,
    NUM_4,
    NUM_5,
    NUM_6,
    NUM_7,
    NUM_8,
    NUM_9,
    // What a slider and a typed answer need besides.
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    BACKSPACE,
    COUNT
};

/// The key a script names: "Tab", "Return", "Escape", "Space", "Left", "Right", "Up", "Down", "Shift",
/// "PageUp", "PageDown", "Home", "End", "Backspace", "F1".."F12", a letter (either case) or a digit.
/// Nothing for any other name.
std::optional<KeyCode> KeyNamed(std::string_view name);

}  // namespace platform
