#pragma once
// Font: a TrueType font asset (assets/fonts/*.ttf), opened once per pixel size and kept open. It also
// measures strings, so that the UI lays out text with the same metrics the renderer draws it with.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Assets.h"

struct _TTF_Font;

namespace platform {

class Font : public Asset {
public:
    /// Kept whoever loads it: the text caches hold fonts by pointer.
    bool KeptForTheRun() const override { return true; }
    /// The font the UI uses when a label names none.
    static constexpr const char* DEFAULT_PATH = "fonts/DejaVuSans.ttf";

    explicit Font(std::string fullPath);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The font opened at pixelSize (clamped to 1..1000); null after an error line when it cannot be opened.
    _TTF_Font* Get(int pixelSize);

    /// Width in pixels of text drawn at pixelSize.
    int MeasureWidth(int pixelSize, std::string_view text);
    /// Distance between baselines of two lines, in pixels.
    int LineSkip(int pixelSize);
    /// Height of a drawn line (ascent plus descent), in pixels.
    int Height(int pixelSize);
    /// Whether the font draws the character (false: it would show as a box); false when it cannot open.
    bool HasGlyph(char32_t character);
    /// The first character of UTF-8 text that the font does not draw (spaces and line breaks aside), or 0.
    char32_t FirstMissing(std::string_view text);

    const std::string& FullPath() const { return fullPath; }

private:
    struct Sized {
        int size;
        _TTF_Font* font;
    };
    std::string fullPath;
    std::vector<Sized> sizes;
    std::string scratch;  // a NUL-terminated copy for SDL_ttf, reused
    bool failed = false;
};

/// Loads a font asset: null, after one error line naming the file, when it cannot be read or is no font.
/// Other sizes than the first are opened on use.
std::unique_ptr<Font> LoadFont(const std::string& fullPath, Assets& assets);

}  // namespace platform
