#pragma once
// What the drawing and widget tests draw with: an asset folder holding the UI's fonts, white pictures
// written into it, and the pixels of a drawn screen read back.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/core/Math.h"
#include "support/TempFolder.h"

namespace platform::test {

/// A TempFolder to use as the asset folder: the fonts the widgets ask for ("fonts/DejaVuSans.ttf" and
/// "fonts/DejaVuSans-Bold.ttf") copied in from the system's fonts.
TempFolder UiAssetFolder();

/// Writes a w x h PNG at `file`, making the folders on its way; inside(x, y) says which pixels are opaque
/// white (the rest are fully transparent). Throws when it cannot.
void WritePicture(const std::filesystem::path& file, int w, int h,
                  const std::function<bool(int, int)>& inside);

/// The red, green, blue and alpha bytes of a pixel.
struct Rgba {
    int r, g, b, a;
};
/// The bytes of a 0xAARRGGBB pixel.
Rgba Unpack(std::uint32_t pixel);
/// True when the pixel's red, green and blue are each within `tolerance` of the colour's (alpha aside).
bool Near(Rgba pixel, Color c, int tolerance = 6);

}  // namespace platform::test
