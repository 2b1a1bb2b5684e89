#pragma once
// Checks a picture of the UI demo scene (assets/scenes/demo_ui.json) as drawn at a given window size:
// where each widget stands and its colours, the letterbox bars, the text and the links. Used for the
// headless renderer's picture and for the real window's screenshot.
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Surface;

namespace platform::demo {

struct DemoCheckOptions {
    /// Per channel, 0-255: window renderers blend and filter a little differently.
    int tolerance = 40;
    /// Where the draggable picture's centre is, in canvas units (a test may have dragged it).
    Vector2 draggableCentre{-620, -330};
};

/// What is wrong with the picture, one line per fault; empty when it shows the demo as it must.
std::vector<std::string> CheckDemoPicture(SDL_Surface* picture, const DemoCheckOptions& options = {});
/// The same for a PNG file, which must be width x height pixels.
std::vector<std::string> CheckDemoScreenshot(const std::string& pngPath, int width, int height,
                                             const DemoCheckOptions& options = {});

}  // namespace platform::demo
