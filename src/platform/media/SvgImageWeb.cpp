// SvgImage's browser back end: the page's own SVG renderer. The text is measured with the page's XML
// parser, and drawn as an image from a blob address onto a canvas; a browser draws an SVG image without
// running its scripts or loading anything it refers to, so a drawing from outside reaches nothing beyond
// itself, as with librsvg on the desktop. The page draws on its main thread and asynchronously: a picture
// decoder thread asks and waits for the pixels, the main thread never does.
#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cstdint>

#include "platform/media/SvgImage.h"

namespace platform {

struct SvgImage::Drawing {
    std::string text;
};

SvgImage::SvgImage() = default;
SvgImage::~SvgImage() = default;

bool SvgImage::Open(const std::string& text, std::string& error) {
    double size[2] = {0, 0};
    // 1: measured; 0: not an SVG document; the page's parser says which.
    const int read = MAIN_THREAD_EM_ASM_INT(
        {
            const text = UTF8ToString($0, $1);
            const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
            const svg = doc.documentElement;
            if (doc.getElementsByTagName('parsererror').length > 0 || !svg || svg.localName != 'svg' ||
                svg.namespaceURI != 'http://www.w3.org/2000/svg')
                return 0;
            // The width and height it states in absolute units, else its viewBox's.
            const length = function(name) {
                if (!svg.hasAttribute(name))
                    return 0;
                try {
                    const l = svg[name].baseVal;
                    if (l.unitType == SVGLength.SVG_LENGTHTYPE_PERCENTAGE)
                        return 0;
                    l.convertToSpecifiedUnits(SVGLength.SVG_LENGTHTYPE_PX);
                    return l.valueInSpecifiedUnits;
                } catch (e) {
                    return 0;
                }
            };
            let w = length('width');
            let h = length('height');
            const box = svg.viewBox && svg.viewBox.baseVal;
            if (!(w > 0 && h > 0) && box && box.width > 0 && box.height > 0) {
                w = box.width;
                h = box.height;
            }
            HEAPF64[$2 >> 3] = w;
            HEAPF64[($2 >> 3) + 1] = h;
            return 1;
        },
        text.data(), text.size(), size);
    if (!read) {
        error = "is not a readable SVG: the page's XML parser refuses it";
        return false;
    }
    drawing = std::make_unique<Drawing>(Drawing{text});
    width = size[0];
    height = size[1];
    return true;
}

namespace {

// What the page answers, in the word the asking thread waits on.
constexpr std::int32_t WAITING = 0, DRAWN = 1;  // 2: the page cannot draw it

// On the main thread: draws the SVG at w x h into `pixels` (ARGB8888 words, `pitch` bytes a row), then
// sets `*done` and wakes the thread that waits on it. Straight alpha: a canvas reads back unpremultiplied.
void DrawOnPage(const char* text, int length, int w, int h, std::uint8_t* pixels, int pitch,
                std::atomic<std::int32_t>* done) {
    EM_ASM(
        {
            const answer = function(value) {
                Atomics.store(HEAP32, $6 >> 2, value);
                Atomics.notify(HEAP32, $6 >> 2);
            };
            const blob = new Blob([UTF8ToString($0, $1)], {
                type:
                    'image/svg+xml'
            });
            const address = URL.createObjectURL(blob);
            const image = new Image();
            image.src = address;
            image.decode()
                .then(function() {
                    const canvas = new OffscreenCanvas($2, $3);
                    const context = canvas.getContext('2d');
                    context.drawImage(image, 0, 0, $2, $3);
                    const rgba = context.getImageData(0, 0, $2, $3).data;
                    for (let y = 0; y < $3; y++) {
                        let to = $4 + y * $5;
                        for (let x = 0, from = y * $2 * 4; x < $2; x++, from += 4, to += 4) {
                            // ARGB8888 words, little-endian: blue, green, red, alpha in memory.
                            HEAPU8[to] = rgba[from + 2];
                            HEAPU8[to + 1] = rgba[from + 1];
                            HEAPU8[to + 2] = rgba[from];
                            HEAPU8[to + 3] = rgba[from + 3];
                        }
                    }
                    URL.revokeObjectURL(address);
                    answer(1);
                })
                .catch(function() {
                    URL.revokeObjectURL(address);
                    answer(2);
                });
        },
        text, length, w, h, pixels, pitch, done);
}

}  // namespace

bool SvgImage::Draw(SDL_Surface* surface, double, std::string& error) const {
    if (emscripten_is_main_runtime_thread()) {
        // The page answers between frames: its main thread cannot wait for itself.
        error = "is drawn by the page for a picture decoder, not on the page's main thread";
        return false;
    }
    std::atomic<std::int32_t> done{WAITING};
    static_assert(sizeof(done) == sizeof(std::int32_t), "the page stores the answer as one word");
    emscripten_async_run_in_main_runtime_thread(
        EM_FUNC_SIG_VIIIIIII, &DrawOnPage, drawing->text.data(), static_cast<int>(drawing->text.size()),
        surface->w, surface->h, static_cast<std::uint8_t*>(surface->pixels), surface->pitch, &done);
    // No time-out: the page writes into the surface until it answers, so nothing here goes before that.
    while (done.load() == WAITING)
        emscripten_futex_wait(&done, WAITING, 1000.0);
    if (done.load() != DRAWN) {
        error = "cannot be drawn by the page";
        return false;
    }
    return true;
}

}  // namespace platform

#endif
