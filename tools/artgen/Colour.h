#pragma once

#include <string>

namespace quibblo::tools {

// A colour written #rrggbb, with the shades the flat style derives from it.
class Colour {
public:
    explicit Colour(const std::string& hex);
    Colour(double r, double g, double b) : r(r), g(g), b(b) {}

    // Towards black (amount 0..1).
    Colour Darker(double amount) const;
    // Towards white (amount 0..1).
    Colour Lighter(double amount) const;
    // The same brightness with no hue, for the greyed look of a disabled icon.
    Colour Grey() const;
    std::string Hex() const;

private:
    double r;
    double g;
    double b;
};

}  // namespace quibblo::tools
