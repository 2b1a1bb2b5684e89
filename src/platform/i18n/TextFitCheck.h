#pragma once
// TextFitCheck: whether every label of a World shows its text whole, in the language shown: laid out by its
// own rule (wrapping, shrinking to its floor) in its box, no line wider than the box, the lines no taller,
// and every character in the font it is drawn with. Inactive labels are checked too (a panel not open yet);
// a label with nothing to show is not. Nor may a label be drawn over a control shown with it (a button, a
// toggle, a slider that is not its own).
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class World;
class Text;

class TextFitCheck {
public:
    struct Problem {
        /// The label's object ("Game/Settings/SettingsPanel/Content/Card/Language Label").
        std::string box;
        Vector2 size;
        /// The text as shown, in the language shown.
        std::string text;
        /// What is wrong: "overflows its box at size 22 (its floor)", "has no glyph for U+4E2D", "is drawn
        /// over Game/Settings/.../SafeModeToggle".
        std::string what;
    };

    /// The problems of one label (none when it fits).
    static std::vector<Problem> Check(const Text& label);
    /// The problems of every label under every root of world; counted says how many labels were laid out.
    static std::vector<Problem> CheckAll(World& world, int* counted = nullptr);
};

}  // namespace platform
