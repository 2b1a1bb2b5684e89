/*
 * Turns SVG text into a measured drawing and then into an SDL surface at a chosen number of pixels
 * a unit. Load reads the file and passes it to Parse, which runs the size check, SvgMeasure::Scan
 * and Open in that order, so that Open sees no text the scan has refused. Rasterise makes the
 * surface that Draw fills. LoadSvgSprite and ReadSvgPixels join these steps for sprites.
 */
#include "platform/media/SvgImage.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"

namespace platform {

std::unique_ptr<SvgImage> SvgImage::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = "cannot be read";
        return nullptr;
    }
    return Parse(text, error);
}

std::unique_ptr<SvgImage> SvgImage::Parse(const std::string& text, std::string& error) {
    if (text.size() > MAX_FILE_BYTES) {
        error = "is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
        return nullptr;
    }
    std::unique_ptr<SvgImage> svg(new SvgImage());
    if (!SvgMeasure::Scan(text, svg->measure, error))
        return nullptr;
    if (!svg->Open(text, error))
        return nullptr;
    // Written as a negated test so that a NaN, which fails every comparison, is refused along with
    // zero and infinity.
    if (!(svg->width > 0 && svg->height > 0 && std::isfinite(svg->width) && std::isfinite(svg->height))) {
        error = "gives no size (set its width and height)";
        return nullptr;
    }
    return svg;
}

bool SvgImage::IsSvgPath(std::string_view path) {
    if (path.size() < 4)
        return false;
    std::string tail(path.substr(path.size() - 4));
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg";
}

// The small subtraction keeps rounding noise from adding a pixel: 100.0000001 gives 100, while
// 100.2 gives 101. Anything above MAX_SIDE comes back as MAX_SIDE + 1, which Rasterise refuses and
// which keeps the cast within an int; the least result is 1.
int SvgImage::PixelsFor(double units, double zoom) {
    const double pixels = std::ceil(units * zoom - 1e-6);
    return pixels >= MAX_SIDE + 1 ? MAX_SIDE + 1 : static_cast<int>(std::max(1.0, pixels));
}

SDL_Surface* SvgImage::Rasterise(double zoom, std::string& error) const {
    const int w = PixelsFor(width, zoom), h = PixelsFor(height, zoom);
    if (w > MAX_SIDE || h > MAX_SIDE) {
        error = "would be larger than " + std::to_string(MAX_SIDE) + " pixels a side";
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot make a picture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, 0);
    if (!Draw(surface, zoom, error)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

std::unique_ptr<Sprite> LoadSvgSprite(const std::string& fullPath, SpriteDecoder* decoder) {
    std::string error;
    std::unique_ptr<SvgImage> svg = SvgImage::Load(fullPath, error);
    // Measured now, drawn by the decoder when first wanted: a slow drawing never holds up the thread that
    // loads it (the ticks), and one that takes too long is left behind (SpriteDecoder).
    if (svg && decoder)
        return std::make_unique<Sprite>(
            fullPath, SvgImage::PixelsFor(svg->Width(), Sprite::DEFAULT_PIXELS_PER_UNIT),
            SvgImage::PixelsFor(svg->Height(), Sprite::DEFAULT_PIXELS_PER_UNIT), decoder);
    // Reached without a decoder, or when loading failed; in the second case error already holds
    // the reason logged below.
    SDL_Surface* surface = svg ? svg->Rasterise(Sprite::DEFAULT_PIXELS_PER_UNIT, error) : nullptr;
    if (!surface) {
        Log::Error("Sprite: cannot load \"{0}\": {1}", fullPath, error);
        return nullptr;
    }
    return std::make_unique<Sprite>(surface);
}

SDL_Surface* ReadSvgPixels(const std::string& fullPath, float scale, std::string& error) {
    std::unique_ptr<SvgImage> svg = SvgImage::Load(fullPath, error);
    // A scale above 1 counts as 1; 0.5 halves the pixels per unit.
    return svg ? svg->Rasterise(Sprite::DEFAULT_PIXELS_PER_UNIT * std::min(1.0f, scale), error) : nullptr;
}

}  // namespace platform
