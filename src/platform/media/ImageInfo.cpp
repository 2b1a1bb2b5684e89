/*
 * Identifies a picture file by its opening bytes and reports its size in pixels. Read takes a
 * PNG's size straight from its header, and otherwise looks for SVG markup and has SvgImage parse
 * the file. Decodes is the costly check, since it loads the whole picture, so it belongs after
 * Read has shown that the size is acceptable.
 */
#include "platform/media/ImageInfo.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>

#include "platform/media/Sprite.h"
#include "platform/media/SvgImage.h"

namespace platform {

namespace {

constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t BigEndian(const unsigned char* p) {
    // The first byte weighs most: bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool ImageInfo::Read(const std::string& path, ImageInfo& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    // The signature, then the IHDR chunk: its length, its name, width and height (big-endian).
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than 24 bytes fails the count test and goes on to the SVG search.
    const bool png =
        in.gcount() == sizeof head && std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), head);
    if (png) {
        if (std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR") {
            error = "is a damaged PNG: it does not begin with its header";
            return false;
        }
        const std::uint32_t w = BigEndian(head + 16), h = BigEndian(head + 20);
        out.format = Format::PNG;
        // Capped at 2^30 so that the unsigned value fits an int; 0xFFFFFFFF would otherwise turn
        // negative.
        out.width = static_cast<int>(std::min<std::uint32_t>(w, 1u << 30));
        out.height = static_cast<int>(std::min<std::uint32_t>(h, 1u << 30));
        if (w == 0 || h == 0) {
            error = "is a damaged PNG: it has no pixels";
            return false;
        }
        return true;
    }
    // An SVG says so near its start (after an XML declaration, a comment or two).
    std::string start(reinterpret_cast<char*>(head), static_cast<std::size_t>(in.gcount()));
    std::string more(4096, '\0');
    // Continues after the first 24 bytes, so the tag must lie within the first 4120. After a short
    // first read the stream has failed and this adds nothing.
    in.read(more.data(), static_cast<std::streamsize>(more.size()));
    start.append(more, 0, static_cast<std::size_t>(in.gcount()));
    if (start.find("<svg") == std::string::npos) {
        error = "is not a PNG or an SVG picture";
        return false;
    }
    std::string reason;
    std::unique_ptr<SvgImage> svg = SvgImage::Load(path, reason);
    if (!svg) {
        error = reason;
        return false;
    }
    out.format = Format::SVG;
    out.width = SvgImage::PixelsFor(svg->Width(), Sprite::DEFAULT_PIXELS_PER_UNIT);
    out.height = SvgImage::PixelsFor(svg->Height(), Sprite::DEFAULT_PIXELS_PER_UNIT);
    out.embeddedBytes = svg->Measure().imageBytes;
    out.notes = svg->Measure().notes;
    return true;
}

bool ImageInfo::Decodes(const std::string& path, std::string& error) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        error = std::string("does not decode: ") + IMG_GetError();
        return false;
    }
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace platform
