#pragma once
// SvgImage: an SVG drawing read, measured, and rasterised into a picture when it is loaded. On the desktop
// librsvg draws it (the renderer our own art is rasterised with at build time), from memory with no base
// address, so it loads nothing an SVG refers to (no other file, no address): a drawing from outside can
// reach nothing beyond itself. Its text is measured (SvgMeasure) before the back end sees it, and a drawing
// that could cost without bound is refused. The back ends: SvgImageRsvg.cpp (desktop), SvgImageWeb.cpp
// (browser page).
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/SvgMeasure.h"

struct SDL_Surface;

namespace platform {

class Sprite;

class SvgImage {
public:
    /// The largest file read, and the largest picture side drawn: beyond them an SVG is refused.
    static constexpr std::size_t MAX_FILE_BYTES = 8u << 20;
    static constexpr int MAX_SIDE = 8192;

    ~SvgImage();
    SvgImage(const SvgImage&) = delete;
    SvgImage& operator=(const SvgImage&) = delete;

    /// Measures and parses an SVG held in text; null, with `error` saying why, when its measure refuses it,
    /// it cannot be read or it gives no size (no width and height, and no viewBox).
    static std::unique_ptr<SvgImage> Parse(const std::string& text, std::string& error);
    static std::unique_ptr<SvgImage> Load(const std::string& path, std::string& error);

    /// Its size in SVG units: the width and height it states, else its viewBox's.
    double Width() const { return width; }
    double Height() const { return height; }
    /// What its text costs to draw, beyond the picture itself.
    const SvgMeasure& Measure() const { return measure; }
    /// Whether a file is taken as an SVG: its name ends in ".svg", in any case.
    static bool IsSvgPath(std::string_view path);

    /// The picture's size in pixels at `zoom` pixels a unit (sides rounded up).
    static int PixelsFor(double units, double zoom);

    /// Draws it at `zoom` pixels a unit into a new surface with straight (not premultiplied) alpha, as
    /// a PNG holds it; the caller frees it. Null, with `error`, when it would be larger than MAX_SIDE or
    /// cannot be drawn.
    SDL_Surface* Rasterise(double zoom, std::string& error) const;

private:
    struct Drawing;  // the back end's parsed form of the text
    SvgImage();
    /// The back end: parses `text` into `drawing` and sets the size in units, or says why not.
    bool Open(const std::string& text, std::string& error);
    /// The back end: draws into `surface` (ARGB8888, cleared, sized for `zoom`), straight alpha.
    bool Draw(SDL_Surface* surface, double zoom, std::string& error) const;

    std::unique_ptr<Drawing> drawing;
    double width = 0;
    double height = 0;
    SvgMeasure measure;
};

class SpriteDecoder;

/// Loads an SVG file as a Sprite, rasterised at the density the build gives our own art
/// (Sprite::DEFAULT_PIXELS_PER_UNIT pixels a unit); null after an error line naming the file. With a
/// `decoder` it is measured now and drawn when first wanted, by the decoder; without one, drawn now.
std::unique_ptr<Sprite> LoadSvgSprite(const std::string& fullPath, SpriteDecoder* decoder);

/// An SVG file's pixels at that density times `scale`, as a picture decoder reads a file; null with `error`.
SDL_Surface* ReadSvgPixels(const std::string& fullPath, float scale, std::string& error);

}  // namespace platform
