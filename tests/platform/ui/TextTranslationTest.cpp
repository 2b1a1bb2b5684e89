// Labels in the player's language: the words shown follow the language at once (texts with placeholders
// too), a label's own rule fits a longer translation in its box, and Japanese wraps between characters.
#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestScene.h"
#include "platform/i18n/Translator.h"
#include "platform/media/Font.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "support/LogCapture.h"
#include "support/UiAssets.h"

namespace platform::uitest {
namespace {

// The constructor puts a German and a French catalogue in a temporary asset folder and registers
// the assets and the translator as services of the scene's World, where labels made under its
// canvas can reach them. French has only the placeholder text, so "Settings" and "Play" have no
// French.
class TextTranslationTest : public ::testing::Test {
protected:
    TextTranslationTest() {
        folder.Write("lang/de.json", R"({"language": "de", "texts": {"Settings": "Einstellungen",
            "{0} years old": "{0} Jahre alt", "Play": "Spiel"}})");
        folder.Write("lang/fr.json", R"({"language": "fr", "texts": {"{0} years old": "{0} ans"}})");
        scene.world.SetService<Assets>(&assets);
        scene.world.SetService<Translator>(&translator);
    }
    // Sets the fields directly rather than through SetText, so the tests also cover labels whose
    // text was assigned that way.
    Text* Label(const char* text, Vector2 size, int fontSize = 36) {
        GameObject* g = scene.world.CreateGameObject("Label", scene.canvasObject);
        g->GetTransform().sizeDelta = size;
        Text* t = g->AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        return t;
    }
    // The order of these members matters: assets needs the folder's path and the scene's World,
    // and translator needs assets. The catalogues are written after translator is constructed, so
    // they must be read no earlier than SetLanguage.
    test::TempFolder folder = test::UiAssetFolder();
    UiScene scene;
    Assets assets{folder.Path().string(), &scene.world};
    Translator translator{&assets};
};

TEST_F(TextTranslationTest, ALabelShowsItsTextInTheLanguageShownAndKeepsItsEnglish) {
    Text* label = Label("Settings", {600, 60});
    Text* name = Label("Play", {600, 60});
    name->translate = false;  // a player's name for a mix, say
    EXPECT_EQ(label->DisplayText(), "Settings");
    translator.SetLanguage("de");
    EXPECT_EQ(label->DisplayText(), "Einstellungen");
    EXPECT_EQ(label->GetText(), "Settings");
    EXPECT_EQ(name->DisplayText(), "Play");
    // A text missing from the catalogue falls back to its English instead of showing empty.
    Text* untranslated = Label("Not in the catalogue", {600, 60});
    EXPECT_EQ(untranslated->DisplayText(), "Not in the catalogue");
    translator.SetLanguage("en");
    EXPECT_EQ(label->DisplayText(), "Settings");
}

TEST_F(TextTranslationTest, ATextWithPlaceholdersIsFilledAgainWhenTheLanguageChanges) {
    Text* age = Label("", {600, 60});
    age->SetTextFormat("{0} years old", {"9"});
    // The filled text "9 years old" is no catalogue key, so the label has to keep the pattern and
    // its values apart to translate them later.
    EXPECT_EQ(age->GetText(), "9 years old");
    EXPECT_EQ(age->DisplayText(), "9 years old");
    translator.SetLanguage("de");
    EXPECT_EQ(age->DisplayText(), "9 Jahre alt");
    // Going straight from German to French shows that the pattern is filled afresh, not the German
    // result reworked.
    translator.SetLanguage("fr");
    EXPECT_EQ(age->DisplayText(), "9 ans");
    // A text set since, through the field or SetText, has no placeholders left to fill.
    age->text = "Settings";
    // Had the old pattern survived the assignment, this would show "9 Jahre alt".
    translator.SetLanguage("de");
    EXPECT_EQ(age->DisplayText(), "Einstellungen");
    age->SetTextFormat("{0} years old", {"10"});
    age->SetText("Play");
    EXPECT_EQ(age->DisplayText(), "Spiel");
}

TEST_F(TextTranslationTest, PlaceholdersThatNameNoValueLeaveTheTextAsWrittenWithAnErrorLine) {
    Text* label = Label("", {600, 60});
    // Doubled braces stand for literal ones: "{{" gives "{", "{0}" gives "3" and "}}" gives "}".
    label->SetTextFormat("{{{0}}} of {1}", {"3", "5"});
    EXPECT_EQ(label->GetText(), "{3} of 5");
    LogCapture log;
    // {1} has no value here, and the whole text stays as written, not half filled as "3 of {1}".
    label->SetTextFormat("{0} of {1}", {"3"});
    EXPECT_EQ(label->GetText(), "{0} of {1}");
    label->SetTextFormat("{name} left", {"3"});
    EXPECT_EQ(label->GetText(), "{name} left");
    // One error for each of the two failing calls; the capture starts after the good one.
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 2u);
}

TEST_F(TextTranslationTest, ALabelShrinksToFitDownToItsFloorAndNoFurther) {
    translator.SetLanguage("de");
    Text* fits = Label("Settings", {200, 44}, 36);
    fits->wrapping = false;
    fits->minFontSize = 12;
    // Shrinking is only put to the test if the German is wider than the box at 36.
    ASSERT_GT(fits->ResolveFont()->MeasureWidth(36, "Einstellungen"), 200)
        << "the fixture is too wide already";
    const int size = fits->DrawnFontSize();
    EXPECT_LT(size, 36);
    EXPECT_FALSE(fits->Overflows());
    // The largest size that fits: one more is too wide.
    EXPECT_GT(fits->ResolveFont()->MeasureWidth(size + 1, "Einstellungen"), 200);

    // Half the width: even at 30 the word is too wide, so the floor wins over fitting.
    Text* floored = Label("Settings", {100, 44}, 36);
    floored->wrapping = false;
    floored->minFontSize = 30;
    EXPECT_EQ(floored->DrawnFontSize(), 30);
    EXPECT_TRUE(floored->Overflows());

    Text* rigid = Label("Settings", {100, 44}, 36);
    rigid->wrapping = false;  // no rule: it keeps its size, and overflows
    EXPECT_EQ(rigid->DrawnFontSize(), 36);
    EXPECT_TRUE(rigid->Overflows());
}

TEST_F(TextTranslationTest, AWrappedLabelShrinksOnlyWhenItsLinesAreTooTall) {
    Text* two = Label("Settings and more settings", {300, 90}, 32);
    two->minFontSize = 16;
    EXPECT_EQ(two->DrawnFontSize(), 32) << "two lines of 32 fit in 90";
    EXPECT_EQ(two->GetLayout().Lines().size(), 2u);
    // Same text and width as above, so only the lower box can force the smaller size.
    Text* low = Label("Settings and more settings", {300, 50}, 32);
    low->minFontSize = 16;
    EXPECT_LT(low->DrawnFontSize(), 32);
    EXPECT_FALSE(low->Overflows());
}

TEST(TextLayoutWrap, JapaneseBreaksBetweenCharactersButNeverBeforeAClosingMark) {
    const std::filesystem::path cjk =
        std::filesystem::path(QUIBBLO_BUILD_DIR) / "assets/lang/NotoSansCJKjp-Regular.otf";
    ASSERT_TRUE(std::filesystem::exists(cjk)) << cjk;
    Font font(cjk.string());
    const std::string text = "あいうえおかきくけこ。さしすせそ";
    const int em = font.MeasureWidth(30, "あ");
    TextLayout layout;
    TextLayout::Settings s;
    s.font = &font;
    s.fontSize = 30;
    // Ten and a half characters wide: ten fit, an eleventh does not, and the spare half absorbs
    // rounding.
    s.rect = Rect{0, 0, static_cast<float>(em * 10 + em / 2), 400};
    layout.Build(s, text, {});
    ASSERT_EQ(layout.Lines().size(), 2u) << "ten characters a line";
    // A run's start is a byte offset into the UTF-8 text, where each of these kana takes three
    // bytes; hence the 3 below.
    const TextLayout::Run& second = layout.Runs()[static_cast<std::size_t>(layout.Lines()[1].firstRun)];
    // The tenth character's line would leave "。" to begin the next: it goes with こ to the next line.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(second.start), 3), "こ");
    EXPECT_FALSE(layout.Overflows(s));
    // Latin words inside stay whole.
    layout.Build(s, "あいうえおかきくQuibblo", {});
    // Eight characters leave room for two and a half, too little for the word, which moves down
    // whole.
    ASSERT_EQ(layout.Lines().size(), 2u);
    const TextLayout::Run& latin = layout.Runs()[static_cast<std::size_t>(layout.Lines()[1].firstRun)];
    EXPECT_EQ(std::string("あいうえおかきくQuibblo").substr(static_cast<std::size_t>(latin.start)),
              "Quibblo");
}

}  // namespace
}  // namespace platform::uitest
