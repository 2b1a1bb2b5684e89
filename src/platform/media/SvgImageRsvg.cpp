// SvgImage's desktop back end: librsvg, drawing with cairo.
#ifndef __EMSCRIPTEN__

#include <SDL.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/media/SvgImage.h"

namespace platform {

// Owns the handle Open gets from librsvg and gives it back on destruction; after a failed parse it
// is null and there is nothing to release.
struct SvgImage::Drawing {
    RsvgHandle* handle = nullptr;
    ~Drawing() {
        if (handle)
            g_object_unref(handle);
    }
};

namespace {

// Takes over `error`: its text is copied before it is freed, because the message goes with it. The
// fallback serves when there is no error or no text in it.
std::string TakeMessage(GError* error, const char* fallback) {
    std::string message = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return message;
}

// Cairo keeps colour premultiplied by alpha; a PNG and the renderer's blending do not.
void Unpremultiply(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        // Rows are reached through pitch, which may be larger than 4 * w.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            const std::uint32_t a = p >> 24;
            // Alpha 0 would divide by zero below, and at 255 both forms are the same.
            if (a == 0 || a == 255)
                continue;
            auto channel = [&](int shift) {
                const std::uint32_t c = (p >> shift) & 0xff;
                // Adding a / 2 rounds to the nearest value: 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. The cap keeps a channel larger than its alpha from spilling into the
                // neighbouring bits.
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) << shift;
            };
            p = (a << 24) | channel(16) | channel(8) | channel(0);
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
}

}  // namespace

SvgImage::SvgImage() = default;
SvgImage::~SvgImage() = default;

bool SvgImage::Open(const std::string& text, std::string& error) {
    GError* gerror = nullptr;
    drawing = std::make_unique<Drawing>();
    drawing->handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
    if (!drawing->handle) {
        error = "is not a readable SVG: " + TakeMessage(gerror, "unknown reason");
        return false;
    }
    gdouble w = 0, h = 0;
    // This fails when the size cannot be told in pixels, as with percentages; the viewBox then
    // gives it. With neither, the size is left at 0 and Parse refuses the drawing.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(drawing->handle, &w, &h)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(drawing->handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                             &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    width = w;
    height = h;
    return true;
}

bool SvgImage::Draw(SDL_Surface* surface, double zoom, std::string& error) const {
    // Cairo's ARGB32 is SDL's ARGB8888 (a 32-bit word per pixel, alpha at the top), drawn in place.
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_ARGB32,
                                            surface->w, surface->h, surface->pitch);
    cairo_t* cr = cairo_create(target);
    // The viewport keeps the unrounded size, so a drawing 10.2 pixels wide lands on an 11 pixel
    // surface without being stretched to fill it.
    const RsvgRectangle viewport{0, 0, width * zoom, height * zoom};
    GError* gerror = nullptr;
    const bool drawn = rsvg_handle_render_document(drawing->handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    // Pending drawing has to reach the pixels before Unpremultiply reads them. Destroying the
    // cairo surface leaves the pixels alone, as they belong to the SDL surface.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    if (!drawn) {
        error = "cannot be drawn: " + TakeMessage(gerror, "unknown reason");
        return false;
    }
    Unpremultiply(surface);
    return true;
}

}  // namespace platform

#endif
