/*
 * Turns a key's written name into its KeyCode: single characters are computed from the enum's
 * letter and digit runs, longer names are looked up in a table.
 */
#include "platform/ui/KeyCode.h"

#include <cctype>

namespace platform {

namespace {

struct KeyName {
    const char* name;
    KeyCode key;
};
constexpr KeyName NAMES[] = {
    {"Escape", KeyCode::ESCAPE},
    {"Return", KeyCode::RETURN},
    {"Space", KeyCode::SPACE},
    {"Tab", KeyCode::TAB},
    {"Left", KeyCode::LEFT},
    {"Right", KeyCode::RIGHT},
    {"Up", KeyCode::UP},
    {"Down", KeyCode::DOWN},
    {"Shift", KeyCode::SHIFT},
    {"F1", KeyCode::F1},
    {"F2", KeyCode::F2},
    {"F3", KeyCode::F3},
    {"F4", KeyCode::F4},
    {"F5", KeyCode::F5},
    {"F6", KeyCode::F6},
    {"F7", KeyCode::F7},
    {"F8", KeyCode::F8},
    {"F9", KeyCode::F9},
    {"F10", KeyCode::F10},
    {"F11", KeyCode::F11},
    {"F12", KeyCode::F12},
    {"PageUp", KeyCode::PAGE_UP},
    {"PageDown", KeyCode::PAGE_DOWN},
    {"Home", KeyCode::HOME},
    {"End", KeyCode::END},
    {"Backspace", KeyCode::BACKSPACE},
};

// Counts on the enum keeping A to Z and NUM_0 to NUM_9 unbroken and in order; a value inserted
// into a run would shift the keys after it.
KeyCode Offset(KeyCode first, int by) {
    return static_cast<KeyCode>(static_cast<int>(first) + by);
}

}  // namespace

// A one-character name never reaches the table. Table names must match exactly, case included, so
// "tab" finds nothing, while "c" and "C" both give A + 2, which is C.
std::optional<KeyCode> KeyNamed(std::string_view name) {
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c))
            return Offset(KeyCode::A, std::toupper(c) - 'A');
        if (std::isdigit(c))
            return Offset(KeyCode::NUM_0, c - '0');
        return std::nullopt;
    }
    for (const KeyName& k : NAMES)
        if (name == k.name)
            return k.key;
    return std::nullopt;
}

}  // namespace platform
