#pragma once

#include <vector>

#include "LookBook.h"
#include "SvgFile.h"

namespace quibblo::tools {

// Draws one character as stacked layers of one canvas size, so a template places every layer on the
// same rectangle and the animator shows, hides or moves layers on their own.
class CharacterArt {
public:
    static constexpr double WIDTH = 200.0;
    static constexpr double HEIGHT = 300.0;
    // Every body puts its face in the same place: eyes centred on this line, the mouth on the next.
    static constexpr double EYE_Y = 125.0;
    static constexpr double MOUTH_Y = 182.0;

    // characters/<name>/{body,eyes,eyes_closed,pupils,mouth_closed,mouth_open,accessory}.svg, and
    // highlight.svg for the idle character.
    static std::vector<SvgFile> Draw(const Look& look, const LookBook& book);
};

}  // namespace quibblo::tools
