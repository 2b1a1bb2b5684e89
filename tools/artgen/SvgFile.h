#pragma once

#include <string>

namespace quibblo::tools {

// One drawing to write: its path under the stage's art folder and its SVG text.
struct SvgFile {
    std::string path;
    std::string text;
};

// The opening tag of a drawing of the given size in reference units (one unit is one pixel of the
// 1920x1080 reference canvas).
inline std::string SvgOpen(double width, double height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(static_cast<int>(width)) +
           "\" height=\"" + std::to_string(static_cast<int>(height)) + "\" viewBox=\"0 0 " +
           std::to_string(static_cast<int>(width)) + " " + std::to_string(static_cast<int>(height)) + "\">\n";
}

}  // namespace quibblo::tools
