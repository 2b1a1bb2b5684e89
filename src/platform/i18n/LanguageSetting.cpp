/*
 * Turns the player's language choice into a tag and back. Preferences hold an index into
 * Languages::All(), while callers deal in tags, so Stored and Store convert between them;
 * ForThisPlayer falls back on SystemPreferences, matched by Languages::FirstSpoken, when Stored
 * gives nothing. In the browser, Store also leaves the tag in the page's localStorage.
 */
#include "platform/i18n/LanguageSetting.h"

#include <cstdlib>

#include "platform/i18n/Languages.h"
#include "platform/services/PreferenceStore.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser's languages, most wanted first, as one string split by ','.
EM_JS(char*, QuibbloBrowserLanguages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                     : [navigator.language || ""];
    return stringToNewUTF8(list.join(","));
});
// The choice, for the page's loader too: it shows its words before the game has read its preferences.
EM_JS(void, QuibbloRememberLanguage, (const char* tag), {
    try {
        localStorage.setItem("quibblo-language", UTF8ToString(tag));
    } catch (e) {
    }
});
#endif

namespace platform {

std::string LanguageSetting::Stored(const PreferenceStore& prefs) {
    const int index = prefs.GetInt(KEY, -1);
    const auto& all = Languages::All();
    // Covers both the -1 of a missing choice and a number past the end of the list.
    if (index < 0 || index >= static_cast<int>(all.size()))
        return "";
    return all[static_cast<std::size_t>(index)].tag;
}

void LanguageSetting::Store(PreferenceStore& prefs, const std::string& tag) {
    // An unknown tag changes nothing: the earlier choice stays.
    const int index = Languages::IndexOf(tag);
    if (index < 0)
        return;
    prefs.SetInt(KEY, index);
#ifdef __EMSCRIPTEN__
    QuibbloRememberLanguage(tag.c_str());
#endif
}

std::vector<std::string> LanguageSetting::SystemPreferences() {
#ifdef __EMSCRIPTEN__
    std::vector<std::string> names;
    char* joined = QuibbloBrowserLanguages();
    std::string rest = joined ? joined : "";
    // stringToNewUTF8 allocates with malloc, so the copy is ours to free.
    std::free(joined);
    std::size_t at = 0;
    // Empty parts are dropped: "de-DE,,en" gives "de-DE" and "en", and an empty string gives no
    // names.
    while (at <= rest.size()) {
        const std::size_t comma = rest.find(',', at);
        const std::string name = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!name.empty())
            names.push_back(name);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return names;
#else
    // The lambda is there for its return type: std::getenv returns char*, and the parameter wants
    // a function returning const char*.
    return Languages::SystemPreferences([](const char* name) -> const char* { return std::getenv(name); });
#endif
}

std::string LanguageSetting::ForThisPlayer(const PreferenceStore& prefs) {
    std::string stored = Stored(prefs);
    return stored.empty() ? Languages::FirstSpoken(SystemPreferences()) : stored;
}

}  // namespace platform
