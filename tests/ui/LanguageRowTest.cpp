// The settings' Language row on the game's own scene: each press moves the whole game on to the next
// language at once, in the row's own words, and the choice is kept over the system's language.
#include "ui/LanguageRow.h"
#include "ui/SettingsPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/i18n/LanguageSetting.h"
#include "platform/i18n/Translator.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

class LanguageRowTest : public ::testing::Test {
protected:
    LanguageRowTest() {
        Screen::Set(world, 1920, 1080, 1);
        assets.decodePictures = false;
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<Translator>(&translator);
        world.AddSystem(&translator);
        prefs.SetInt("GDPR", 1);
        prefs.SetInt("PLAYER_YEAR_OLD", 30);
    }
    // The scene, with the settings open (as a player opens them to reach the row).
    void Load() {
        ASSERT_TRUE(LoadScene(world, assets, "scenes/main.json"));
        world.Tick();
        world.GetRoot(0)->Find("Settings/SettingsPanel")->GetComponent<quibblo::SettingsPanel>()->Show();
        world.Tick();
    }
    std::string Shown(const std::string& path) const {
        return world.GetRoot(0)->Find(CARD + path)->GetComponent<Text>()->DisplayText();
    }
    void Press() {
        world.GetRoot(0)->Find(CARD + "LanguageRow/LanguageButton")->GetComponent<Button>()->onClick.Invoke();
        world.Tick();
    }

    const std::string CARD = "Settings/SettingsPanel/Content/Card/";
    // The services before the World: its objects let go of them as it goes.
    MemoryPreferenceStore prefs;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    Translator translator{&assets};
    World world;
};

TEST_F(LanguageRowTest, EachPressShowsTheNextLanguageAtOnceAndKeepsIt) {
    Load();
    EXPECT_EQ(Shown("LanguageRow/LanguageButton/Label"), "English");
    EXPECT_EQ(Shown("Title"), "Settings");
    EXPECT_EQ(prefs.GetInt(LanguageSetting::KEY, -1), -1) << "nothing chosen yet: the system's language";
    struct Step {
        const char* tag;
        const char* name;
        const char* title;
        const char* row;
    };
    const Step steps[] = {
        {"es", "Español", "Ajustes", "Idioma"},   {"pt-BR", "Português (Brasil)", "Configurações", "Idioma"},
        {"fr", "Français", "Réglages", "Langue"}, {"de", "Deutsch", "Einstellungen", "Sprache"},
        {"ja", "日本語", "せってい", "言語"},     {"zh-CN", "简体中文", "设置", "语言"},
        {"en", "English", "Settings", "Language"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tag);
        Press();
        EXPECT_EQ(translator.Language(), s.tag);
        EXPECT_EQ(Shown("LanguageRow/LanguageButton/Label"), s.name);
        EXPECT_EQ(Shown("Title"), s.title);
        EXPECT_EQ(Shown("LanguageRow/Language Label"), s.row);
        EXPECT_EQ(LanguageSetting::Stored(prefs), s.tag);
    }
}

TEST_F(LanguageRowTest, AChosenLanguageComesBeforeTheSystemsOnTheNextStart) {
    Load();
    Press();  // Spanish
    EXPECT_EQ(prefs.GetInt(LanguageSetting::KEY, -1), 1);
    EXPECT_EQ(LanguageSetting::ForThisPlayer(prefs), "es");
    prefs.SetInt(LanguageSetting::KEY, 99);  // a preference file from elsewhere: no language of ours
    EXPECT_EQ(LanguageSetting::Stored(prefs), "");
}

TEST_F(LanguageRowTest, TextsMadeInCodeChangeWithTheLanguage) {
    Load();
    Text* age = world.GetRoot(0)->Find(CARD + "AgeText")->GetComponent<Text>();
    EXPECT_EQ(age->DisplayText(), "30 years old");
    for (int i = 0; i < 4; ++i)
        Press();  // to German
    EXPECT_EQ(age->DisplayText(), "30 Jahre alt");
    EXPECT_EQ(age->GetText(), "30 years old");
}

}  // namespace
