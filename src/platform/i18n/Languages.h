#pragma once
// Languages: the languages the game speaks, and which of them a player's system or browser asks for.
// A language is named by its tag ("en", "pt-BR", "zh-CN"); its stored number (the `Language` preference)
// is its place in the list, which only ever grows at its end, so a stored choice keeps meaning the same.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Languages {
public:
    struct Info {
        const char* tag;
        /// The language's own name, as a player who reads it looks for it.
        const char* name;
        /// The font its letters need, or null for the game's own (Latin) fonts.
        const char* font;
    };

    /// Every language, English first (the texts' own, and the fallback for a text not translated).
    static const std::vector<Info>& All();
    /// The language whose tag is tag, or null.
    static const Info* Find(std::string_view tag);
    /// The place of tag in All(), or -1.
    static int IndexOf(std::string_view tag);

    /// Our language for a system's or a browser's name of one ("de_DE.UTF-8", "pt-BR", "zh_Hans_CN",
    /// "ja"), or "" when we do not speak it (or it says nothing: "C", "POSIX", "").
    static std::string Match(std::string_view name);
    /// The first of names that we speak, or "en".
    static std::string FirstSpoken(const std::vector<std::string>& names);
    /// What a desktop asks for, in gettext's order: the entries of LANGUAGE (a list split by ':'), then
    /// the locale of messages (the first set of LC_ALL, LC_MESSAGES, LANG); only "en" under the "C"
    /// locale. getenv is the lookup (std::getenv in the game, a table in tests).
    static std::vector<std::string> SystemPreferences(const char* (*getenv)(const char*));
};

}  // namespace platform
