#pragma once
// LanguageSetting: the language a player has chosen in the settings (stored under "Language" as the
// language's place in Languages::All()), or else the one their system or browser asks for.
#include <string>
#include <vector>

namespace platform {

class PreferenceStore;

class LanguageSetting {
public:
    static constexpr const char* KEY = "Language";

    /// The tag the player chose, or "" when they never chose one (or what is stored names none).
    static std::string Stored(const PreferenceStore& prefs);
    /// Keeps tag as the player's choice (written with the store's next save).
    static void Store(PreferenceStore& prefs, const std::string& tag);
    /// What the desktop's environment or the page's browser asks for, most wanted first.
    static std::vector<std::string> SystemPreferences();
    /// The player's choice, or the first language of SystemPreferences that we speak, or English.
    static std::string ForThisPlayer(const PreferenceStore& prefs);
};

}  // namespace platform
