/*
 * Keeps a texture for each font, pixel size and string it is asked for, drawn in white so that the
 * caller can tint it to any colour. Get finds or makes an entry and stamps it with the current
 * frame; EndFrame moves the frame on and drops entries left unused for too long. The textures
 * belong to the renderer, so the cache must be cleared while that still exists.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "platform/core/Log.h"
#include "platform/media/Font.h"

namespace platform {

TextCache::TextCache(SDL_Renderer* r) : renderer(r) {
    entries.reserve(256);
}

TextCache::~TextCache() {
    Clear();
}

void TextCache::Clear() {
    for (auto& [hash, e] : entries)
        if (e.texture)
            SDL_DestroyTexture(e.texture);
    entries.clear();
}

// Different keys may share a hash, so this only narrows the search and Get compares the full key.
std::size_t TextCache::Hash(const Font* font, int pixelSize, std::string_view text) {
    std::size_t h = std::hash<std::string_view>{}(text);
    h ^= std::hash<const void*>{}(font) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(pixelSize) * 0x100000001b3ULL;
    return h;
}

const TextCache::Entry* TextCache::Get(Font& font, int pixelSize, std::string_view text) {
    if (text.empty() || pixelSize <= 0)
        return nullptr;
    std::size_t h = Hash(&font, pixelSize, text);
    auto [first, last] = entries.equal_range(h);
    for (auto it = first; it != last; ++it) {
        Entry& e = it->second;
        if (e.font == &font && e.pixelSize == pixelSize && e.text == text) {
            e.lastUsed = frame;
            return e.texture ? &e : nullptr;
        }
    }

    Entry e;
    e.font = &font;
    e.pixelSize = pixelSize;
    // The entry needs its own copy: the caller's text may change later, and SDL_ttf wants a
    // terminated string, which a view into a longer text is not.
    e.text.assign(text);
    e.lastUsed = frame;
    if (TTF_Font* ttf = font.Get(pixelSize)) {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, e.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            Log::Error("TextCache: cannot draw \"{0}\": {1}", e.text, TTF_GetError());
        } else {
            e.texture = SDL_CreateTextureFromSurface(renderer, surface);
            e.width = surface->w;
            e.height = surface->h;
            SDL_FreeSurface(surface);
            if (!e.texture) {
                Log::Error("TextCache: cannot make a texture of \"{0}\": {1}", e.text, SDL_GetError());
            } else {
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                ++created;
            }
        }
    }
    // A failed string is kept too (without a texture), so that its error is not repeated every frame.
    auto it = entries.emplace(h, std::move(e));
    return it->second.texture ? &it->second : nullptr;
}

void TextCache::EndFrame() {
    ++frame;
    // Sweeping only every 30th frame lets an entry outstay its limit by up to 29 frames. A pointer
    // from Get must not be kept past this call.
    if (frame % 30 != 0)
        return;
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed > EVICT_AFTER_FRAMES) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
