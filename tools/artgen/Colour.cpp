/*
 * Parses #rrggbb text into channels from 0 to 1, derives shades by linear mixing, and writes the
 * result back as hex text.
 */
#include "Colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace quibblo::tools {

Colour::Colour(const std::string& hex) : r(0), g(0), b(0) {
    unsigned value = 0;
    if (hex.size() < 7 || hex[0] != '#' || std::sscanf(hex.c_str() + 1, "%6x", &value) != 1) {
        throw std::runtime_error("not a colour: " + hex);
    }
    // For #3366CC the top byte is 0x33, so r is 51 / 255 = 0.2.
    r = ((value >> 16) & 0xFF) / 255.0;
    g = ((value >> 8) & 0xFF) / 255.0;
    b = (value & 0xFF) / 255.0;
}

Colour Colour::Darker(double amount) const {
    return {r * (1 - amount), g * (1 - amount), b * (1 - amount)};
}

Colour Colour::Lighter(double amount) const {
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount};
}

Colour Colour::Grey() const {
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // Black gives 0.45 and white 0.75.
    const double grey = 0.45 + 0.3 * y;  // keep the greyed look in a narrow, mid range
    return {grey, grey, grey};
}

std::string Colour::Hex() const {
    // Clamping keeps each channel to two digits, so the text and its terminator fill the eight
    // bytes exactly.
    const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(r), byte(g), byte(b));
    return text;
}

}  // namespace quibblo::tools
