#include "platform/media/SvgImage.h"

#include <SDL.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"

namespace platform {

namespace {

std::string TakeMessage(GError* error, const char* fallback) {
    std::string message = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return message;
}

// Cairo keeps colour premultiplied by alpha; a PNG and the renderer's blending do not.
void Unpremultiply(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            const std::uint32_t a = p >> 24;
            if (a == 0 || a == 255)
                continue;
            auto channel = [&](int shift) {
                const std::uint32_t c = (p >> shift) & 0xff;
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) << shift;
            };
            p = (a << 24) | channel(16) | channel(8) | channel(0);
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
}

}  // namespace

SvgImage::~SvgImage() {
    if (handle)
        g_object_unref(handle);
}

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
    GError* gerror = nullptr;
    std::unique_ptr<SvgImage> svg(new SvgImage());
    svg->handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
    if (!svg->handle) {
        error = "is not a readable SVG: " + TakeMessage(gerror, "unknown reason");
        return nullptr;
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg->handle, &w, &h)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(svg->handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                             &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
        error = "gives no size (set its width and height)";
        return nullptr;
    }
    svg->width = w;
    svg->height = h;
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
    // Cairo's ARGB32 is SDL's ARGB8888 (a 32-bit word per pixel, alpha at the top), drawn in place.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_ARGB32, w, h, surface->pitch);
    cairo_t* cr = cairo_create(target);
    const RsvgRectangle viewport{0, 0, width * zoom, height * zoom};
    GError* gerror = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    if (!drawn) {
        error = "cannot be drawn: " + TakeMessage(gerror, "unknown reason");
        SDL_FreeSurface(surface);
        return nullptr;
    }
    Unpremultiply(surface);
    return surface;
}

std::unique_ptr<Sprite> LoadSvgSprite(const std::string& fullPath) {
    std::string error;
    std::unique_ptr<SvgImage> svg = SvgImage::Load(fullPath, error);
    SDL_Surface* surface = svg ? svg->Rasterise(Sprite::DEFAULT_PIXELS_PER_UNIT, error) : nullptr;
    if (!surface) {
        Log::Error("Sprite: cannot load \"{0}\": {1}", fullPath, error);
        return nullptr;
    }
    return std::make_unique<Sprite>(surface);
}

}  // namespace platform
