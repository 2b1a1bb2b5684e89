#pragma once

#include <vector>

#include "LookBook.h"
#include "SvgFile.h"

namespace quibblo::tools {

// Draws the loop icons: a badge in the group's colour and shape with the group's pictogram and the
// performer's number within its group, in an enabled and a greyed look.
class IconArt {
public:
    static constexpr double SIZE = 120.0;
    static constexpr int PER_GROUP = 5;

    // icons/icon_pNN.svg and icons/icon_pNN_disabled.svg for performer id 1..20.
    static std::vector<SvgFile> Draw(int id, const LookBook& book);
    // icons/icon_horror.svg and icons/icon_horror_disabled.svg: the dark badge that starts horror mode.
    static std::vector<SvgFile> DrawHorror(const LookBook& book);
};

}  // namespace quibblo::tools
