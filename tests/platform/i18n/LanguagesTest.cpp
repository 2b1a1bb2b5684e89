// Which of our languages a system or a browser asks for: the names they use, and gettext's order of the
// desktop's variables.
#include "platform/i18n/Languages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace platform {
namespace {

struct MatchCase {
    const char* name;
    const char* tag;
};

class LanguageMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LanguageMatch, NamesOneOfOurLanguagesOrNone) {
    EXPECT_EQ(Languages::Match(GetParam().name), GetParam().tag) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, LanguageMatch,
                         ::testing::Values(MatchCase{"de_DE.UTF-8", "de"}, MatchCase{"de_AT@euro", "de"},
                                           MatchCase{"de", "de"}, MatchCase{"en-GB", "en"},
                                           MatchCase{"es-419", "es"}, MatchCase{"fr_CA.utf8", "fr"},
                                           MatchCase{"ja", "ja"}, MatchCase{"JA-jp", "ja"},
                                           // Portugal's Portuguese reads Brazil's better than English; any
                                           // Chinese reads the Simplified Chinese better than English.
                                           MatchCase{"pt-BR", "pt-BR"}, MatchCase{"pt_PT.UTF-8", "pt-BR"},
                                           MatchCase{"zh-CN", "zh-CN"}, MatchCase{"zh-Hans-SG", "zh-CN"},
                                           MatchCase{"zh_TW", "zh-CN"},
                                           // Names of no language of ours, or of none at all.
                                           MatchCase{"nl_NL.UTF-8", ""}, MatchCase{"C", ""},
                                           MatchCase{"POSIX", ""}, MatchCase{"C.UTF-8", ""},
                                           MatchCase{"", ""}, MatchCase{"deu", ""}));

// The desktop's variables, for one case.
std::map<std::string, std::string> gEnvironment;
const char* FakeGetenv(const char* name) {
    auto it = gEnvironment.find(name);
    return it == gEnvironment.end() ? nullptr : it->second.c_str();
}

struct EnvironmentCase {
    const char* what;
    std::map<std::string, std::string> variables;
    const char* chosen;
};

class SystemLanguage : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(SystemLanguage, FollowsGettextsOrder) {
    gEnvironment = GetParam().variables;
    EXPECT_EQ(Languages::FirstSpoken(Languages::SystemPreferences(&FakeGetenv)), GetParam().chosen)
        << GetParam().what;
    gEnvironment.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemLanguage,
    ::testing::Values(
        EnvironmentCase{"nothing set", {}, "en"},
        EnvironmentCase{"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de"},
        EnvironmentCase{
            "LC_MESSAGES before LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        EnvironmentCase{"LC_ALL before both",
                        {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}},
                        "ja"},
        EnvironmentCase{"an empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},
        EnvironmentCase{"LANGUAGE's list before the locale",
                        {{"LANGUAGE", "nl:pt_BR:de"}, {"LANG", "fr_FR.UTF-8"}},
                        "pt-BR"},
        EnvironmentCase{
            "LANGUAGE's empty entries are skipped", {{"LANGUAGE", "::ja:"}, {"LANG", "de_DE.UTF-8"}}, "ja"},
        EnvironmentCase{"LANGUAGE with none of ours falls to the locale",
                        {{"LANGUAGE", "nl:sv"}, {"LANG", "zh_CN.UTF-8"}},
                        "zh-CN"},
        // The C locale asks for the program's own texts: LANGUAGE is not read, as gettext does.
        EnvironmentCase{"the C locale", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "en"},
        EnvironmentCase{"a locale of none of ours", {{"LANG", "nl_NL.UTF-8"}}, "en"}));

TEST(Languages, TheStoredNumbersKeepTheirLanguages) {
    // A player's "Language" preference is a place in this list: its order only ever grows at the end.
    const char* order[] = {"en", "es", "pt-BR", "fr", "de", "ja", "zh-CN"};
    ASSERT_EQ(Languages::All().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_STREQ(Languages::All()[i].tag, order[i]);
        EXPECT_EQ(Languages::IndexOf(order[i]), static_cast<int>(i));
    }
    EXPECT_EQ(Languages::IndexOf("nl"), -1);
    EXPECT_EQ(Languages::Find("nl"), nullptr);
    // Only the languages whose letters DejaVu lacks have a font of their own.
    for (const Languages::Info& info : Languages::All())
        EXPECT_EQ(info.font != nullptr, std::string(info.tag) == "ja" || std::string(info.tag) == "zh-CN")
            << info.tag;
}

}  // namespace
}  // namespace platform
