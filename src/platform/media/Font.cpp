/*
 * Opens a TrueType file once per pixel size and measures text with those open handles. Widths,
 * line metrics and glyph tests all go through Get, which starts SDL_ttf on first need and keeps
 * every handle until the Font is destroyed. A failed open is remembered, so sizes not yet open
 * then yield fallback values without another attempt. LoadFont opens PROBE_SIZE up front, and
 * HasGlyph reuses that handle.
 */
#include "platform/media/Font.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/NameText.h"

namespace platform {

namespace {
constexpr int PROBE_SIZE = 16;

bool EnsureTtf() {
    if (TTF_WasInit())
        return true;
    if (TTF_Init() != 0) {
        Log::Error("Font: cannot start SDL_ttf: {0}", TTF_GetError());
        return false;
    }
    return true;
}
}  // namespace

Font::Font(std::string fullPath_) : fullPath(std::move(fullPath_)) {}

Font::~Font() {
    // SDL_ttf stays initialised for the life of the process, so closing here is always safe.
    for (Sized& s : sizes)
        TTF_CloseFont(s.font);
}

TTF_Font* Font::Get(int pixelSize) {
    // Clamping comes before the search, so out-of-range sizes share an entry: 0 and -5 both use
    // size 1.
    pixelSize = std::clamp(pixelSize, 1, 1000);
    for (const Sized& s : sizes)
        if (s.size == pixelSize)
            return s.font;
    // Tested after the search, so sizes opened before a failure are still served.
    if (failed || !EnsureTtf())
        return nullptr;
    TTF_Font* font = TTF_OpenFont(fullPath.c_str(), pixelSize);
    if (!font) {
        Log::Error("Font: cannot open \"{0}\" at size {1}: {2}", fullPath, pixelSize, TTF_GetError());
        failed = true;
        return nullptr;
    }
    sizes.push_back({pixelSize, font});
    return font;
}

int Font::MeasureWidth(int pixelSize, std::string_view text) {
    if (text.empty())
        return 0;
    TTF_Font* font = Get(pixelSize);
    if (!font)
        return 0;
    // A string_view need not end in NUL, which TTF_SizeUTF8 relies on to find the end.
    scratch.assign(text.data(), text.size());
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int Font::LineSkip(int pixelSize) {
    TTF_Font* font = Get(pixelSize);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

int Font::Height(int pixelSize) {
    TTF_Font* font = Get(pixelSize);
    return font ? TTF_FontHeight(font) : pixelSize;
}

bool Font::HasGlyph(char32_t character) {
    TTF_Font* font = Get(PROBE_SIZE);
    return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(character)) != 0;
}

char32_t Font::FirstMissing(std::string_view text) {
    std::size_t length = 1;
    for (std::size_t i = 0; i < text.size(); i += length) {
        const char32_t c = DecodeUtf8(text, i, length);
        // If the font cannot open, HasGlyph is false throughout, so the first character that is
        // not a space or line break is returned.
        if (c != ' ' && c != '\n' && !HasGlyph(c))
            return c;
    }
    return 0;
}

std::unique_ptr<Font> LoadFont(const std::string& fullPath, Assets&) {
    if (!EnsureTtf())
        return nullptr;
    SDL_RWops* probe = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!probe) {
        Log::Error("Font: cannot read \"{0}\": {1}", fullPath, SDL_GetError());
        return nullptr;
    }
    SDL_RWclose(probe);
    // Opened once here, so that a file that is there but is no font is named when the font is loaded
    // (at start, for the default one) rather than when the first text shows.
    auto font = std::make_unique<Font>(fullPath);
    if (!font->Get(PROBE_SIZE))
        return nullptr;
    return font;
}

PLATFORM_REGISTER_ASSET_LOADER(Font, LoadFont);

}  // namespace platform
