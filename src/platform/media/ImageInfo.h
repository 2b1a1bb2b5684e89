#pragma once
// ImageInfo: what a picture file is and how many pixels it will take, read without decoding it (a PNG's
// header, an SVG's stated size), so that a picture from outside is measured before anything decodes it:
// a small file can claim a picture of gigabytes.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ImageInfo {
public:
    enum class Format { PNG, SVG };

    Format format = Format::PNG;
    /// In pixels; an SVG's at the density the sprite loader rasterises it at.
    int width = 0;
    int height = 0;
    /// An SVG's embedded pictures, decoded while it is drawn (4 bytes a pixel).
    std::uint64_t embeddedBytes = 0;
    /// What an SVG holds that is not drawn, a line each.
    std::vector<std::string> notes;

    /// Reads the file's header: a PNG by its signature and first chunk, an SVG by its "<svg" near the
    /// start (measured, and parsed for its size). False, with `error` ("is not a PNG or an SVG picture"),
    /// otherwise.
    static bool Read(const std::string& path, ImageInfo& out, std::string& error);
    /// Decodes a whole PNG once and lets it go: false, with `error`, when its data is damaged. (An SVG
    /// that Read parsed draws.)
    static bool Decodes(const std::string& path, std::string& error);
};

}  // namespace platform
