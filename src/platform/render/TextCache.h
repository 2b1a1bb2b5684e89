#pragma once
// TextCache: textures of drawn strings for one SDL renderer, keyed by font, pixel size and string.
// Strings are drawn once in white and tinted when they are copied, so a label that changes colour (or
// fades) reuses its texture. Entries that no frame has used for a while are dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Font;

class TextCache {
public:
    /// Frames an entry may go unused before it is dropped.
    static constexpr std::uint64_t EVICT_AFTER_FRAMES = 120;

    struct Entry {
        Font* font = nullptr;
        int pixelSize = 0;
        std::string text;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of text at pixelSize, made on first use; null for empty text or after an error line.
    const Entry* Get(Font& font, int pixelSize, std::string_view text);
    /// Ends a frame: entries unused for EVICT_AFTER_FRAMES frames go.
    void EndFrame();
    /// Drops every entry.
    void Clear();

    std::size_t Size() const { return entries.size(); }
    /// Textures made since the cache was created (a warm cache makes none).
    std::uint64_t Created() const { return created; }
    std::uint64_t Frame() const { return frame; }

private:
    static std::size_t Hash(const Font* font, int pixelSize, std::string_view text);

    SDL_Renderer* renderer;
    // Keyed by the hash; equal hashes are told apart by comparing the entries, so a lookup never has to
    // build a key string.
    std::unordered_multimap<std::size_t, Entry> entries;
    std::uint64_t frame = 0;
    std::uint64_t created = 0;
};

}  // namespace platform
