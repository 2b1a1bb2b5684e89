#include "platform/i18n/Languages.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {
constexpr const char* CJK_JAPANESE = "lang/NotoSansCJKjp-Regular.otf";
constexpr const char* CJK_CHINESE = "lang/NotoSansCJKsc-Regular.otf";

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}  // namespace

const std::vector<Languages::Info>& Languages::All() {
    static const std::vector<Info> all = {
        {"en", "English", nullptr},
        {"es", "Español", nullptr},
        {"pt-BR", "Português (Brasil)", nullptr},
        {"fr", "Français", nullptr},
        {"de", "Deutsch", nullptr},
        {"ja", "日本語", CJK_JAPANESE},
        {"zh-CN", "简体中文", CJK_CHINESE},
    };
    return all;
}

const Languages::Info* Languages::Find(std::string_view tag) {
    for (const Info& info : All())
        if (tag == info.tag)
            return &info;
    return nullptr;
}

int Languages::IndexOf(std::string_view tag) {
    const auto& all = All();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (tag == all[i].tag)
            return static_cast<int>(i);
    return -1;
}

std::string Languages::Match(std::string_view name) {
    // "de_DE.UTF-8@euro" -> "de_de"; "pt-BR" -> "pt_br"
    std::string s = Lower(name.substr(0, name.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    const std::string language = s.substr(0, s.find('_'));
    if (language == "en" || language == "es" || language == "fr" || language == "de" || language == "ja")
        return language;
    // The only Portuguese we have is Brazil's, nearer to Portugal's than English is.
    if (language == "pt")
        return "pt-BR";
    // Chinese in any script or region reads Simplified Chinese better than English.
    if (language == "zh")
        return "zh-CN";
    return "";
}

std::string Languages::FirstSpoken(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string tag = Match(name);
        if (!tag.empty())
            return tag;
    }
    return "en";
}

std::vector<std::string> Languages::SystemPreferences(const char* (*getenv)(const char*)) {
    // The locale of messages is the first of these that is set; LANGUAGE, a list of languages, comes
    // before it, except under the "C" locale, which asks for the program's own texts.
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(variable); value && *value) {
            locale = value;
            break;
        }
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return {"en"};
    std::vector<std::string> names;
    if (const char* list = getenv("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (colon != 0)
                names.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (!locale.empty())
        names.push_back(locale);
    return names;
}

}  // namespace platform
