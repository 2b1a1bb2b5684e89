#pragma once
// Translator: the texts of the language being shown. A text is found by its English words (the msgid of
// the translators' .po files, compiled at build time into lang/<tag>.json); a text with no translation
// in the language is shown in English. Labels translate what they show each time the language changes
// (Generation), so that scenes and code keep their English texts.
//
// A language other than English is shown once its texts (and its font, for Japanese and Chinese) are on
// the device: the page downloads them only when that language is chosen, so an English player's first
// screen holds none, and until they are there the game goes on in the language it had.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Event.h"
#include "platform/core/World.h"

namespace platform {

class Assets;

class Translator : public WorldSystem {
public:
    /// The file a language's texts are compiled into, under the asset folder.
    static std::string CatalogPath(std::string_view tag);
    /// The download that holds a language's texts and font in the page ("lang-ja"), or "" for English.
    static std::string DownloadGroup(std::string_view tag);

    /// Shows English until a language is chosen. assets is where the catalogues are read (may be null:
    /// English only).
    explicit Translator(Assets* assets);

    /// Chooses the language tag (one of Languages::All(); another is taken as English). It shows at once,
    /// or once its font is on the device.
    void SetLanguage(std::string_view tag);
    /// The language shown.
    const std::string& Language() const { return shown; }
    /// The language chosen: the one shown, or the one whose font is on its way.
    const std::string& Chosen() const { return chosen; }
    /// Counts the changes of the language shown, so that a label knows when to translate again.
    std::uint64_t Generation() const { return generation; }
    /// The font the language's letters need (an asset path), or "" for the game's own.
    std::string_view ScriptFont() const { return scriptFont; }

    /// msgid in the language shown; msgid itself when it has no translation.
    std::string_view Translate(std::string_view msgid) const;

    /// Fired when the language shown changes, after Generation has grown.
    Event<> onLanguageChanged;

    /// Shows a chosen language once its texts and font have come.
    void EndTick(World& world) override;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool Show(const std::string& tag);

    Assets* assets;
    std::string chosen = "en";
    std::string shown = "en";
    std::string scriptFont;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts;
    std::uint64_t generation = 0;
    bool waiting = false;
};

}  // namespace platform
