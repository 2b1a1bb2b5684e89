// Every text of the game in every language, laid out in its own box: the check itself on a small fixture,
// then on the game's scene, its panels and stages, at a desktop's size and a phone's, with a table of one
// row per language.
#include "platform/i18n/TextFitCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/i18n/Languages.h"
#include "platform/i18n/Translator.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/UiAssets.h"

namespace platform {
namespace {

// Tries TextFitCheck on labels built by hand, whose boxes and texts are chosen to give known
// problems, and then on the built game. For the game, GameTexts sets up a world for one language
// and one screen, loads the scene with its extra templates, and collects the problems of the
// labels as they stand and again with the texts from FILLED. The last test does this for each
// language on each screen and sorts the problems by the first words of their description, so that
// wording is data here as well as a message. Problems are turned into lines of text here for the
// failure messages.
std::string Describe(const std::vector<TextFitCheck::Problem>& problems, const std::string& language) {
    std::string out;
    for (const TextFitCheck::Problem& p : problems)
        out += "  [" + language + "] " + p.box + " (" + std::to_string(static_cast<int>(p.size.x)) + "x" +
               std::to_string(static_cast<int>(p.size.y)) + "): \"" + p.text + "\" " + p.what + "\n";
    return out;
}

TEST(TextFitCheck, NamesTheLabelTheTextAndWhatIsWrong) {
    const test::TempFolder folder = test::UiAssetFolder();
    // The table is keyed by the English text. The first translation is too long for its box; the
    // second is short enough but ends in a character the font has no glyph for, so each label
    // gives one problem of a different kind.
    folder.Write("lang/de.json", R"({"language": "de", "texts": {"Language": "Sprache der Benutzeroberfläche",
        "Age": "Alter 中"}})");
    World world;
    Screen::Set(world, 1920, 1080, 1);
    Assets assets(folder.Path().string(), &world);
    Translator translator(&assets);
    // The check is given only the world, so the assets and the translator are registered there as
    // services.
    world.SetService<Assets>(&assets);
    world.SetService<Translator>(&translator);
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto label = [&](const char* name, const char* text, int floor) {
        GameObject* g = world.CreateGameObject(name, canvas);
        g->GetTransform().sizeDelta = {190, 44};
        Text* t = g->AddComponent<Text>();
        t->text = text;
        t->fontSize = 32;
        // Without wrapping, a long text can only fit by shrinking from 32 towards the floor given
        // here.
        t->wrapping = false;
        t->minFontSize = floor;
        return t;
    };
    label("Language Label", "Language", 22);
    label("Age Label", "Age", 22);
    label("Empty", "", 0);
    int counted = 0;
    EXPECT_TRUE(TextFitCheck::CheckAll(world, &counted).empty()) << "English fits";
    // Three labels were made, but the one with an empty text is left out of the count.
    EXPECT_EQ(counted, 2) << "a label with nothing to show is not laid out";

    // The labels are not set again: they still hold the English keys, and the check has to measure
    // the German texts.
    translator.SetLanguage("de");
    const auto problems = TextFitCheck::CheckAll(world);
    ASSERT_EQ(problems.size(), 2u) << Describe(problems, "de");
    // The problems come in the order the labels were made, and the box is the path from the canvas
    // down.
    EXPECT_EQ(problems[0].box, "Canvas/Language Label");
    EXPECT_EQ(problems[0].text, "Sprache der Benutzeroberfläche");
    // The size named is the smallest one allowed, so the text is too wide even after shrinking
    // from 32 to 22.
    EXPECT_EQ(problems[0].what, "overflows its box at size 22 (its floor)");
    EXPECT_EQ(problems[1].box, "Canvas/Age Label");
    // U+4E2D is the Chinese character in the German text for "Age". Only the start of the message
    // is compared.
    EXPECT_EQ(problems[1].what.rfind("has no glyph for U+4E2D", 0), 0u) << problems[1].what;
}

TEST(TextFitCheck, FindsALabelDrawnOverAControlShownWithIt) {
    const test::TempFolder folder = test::UiAssetFolder();
    World world;
    Screen::Set(world, 1920, 1080, 1);
    Assets assets(folder.Path().string(), &world);
    world.SetService<Assets>(&assets);
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* row = world.CreateGameObject("Row", canvas);
    GameObject* g = world.CreateGameObject("Reduced motion Label", row);
    // With both boxes centred on the same point before the offset, the label spans -210 to 210 and
    // the toggle, 132 wide at 60, spans -6 to 126. The text starts at the left edge, so it meets
    // the toggle once it is more than 204 wide.
    g->GetTransform().sizeDelta = {420, 44};
    Text* label = g->AddComponent<Text>();
    label->text = "Weniger Bewegung";
    label->fontSize = 32;
    label->wrapping = false;
    label->alignment = TextAnchor::MIDDLE_LEFT;
    GameObject* toggle = world.CreateGameObject("Toggle", row);
    toggle->GetTransform().anchoredPosition = {60, 0};
    toggle->GetTransform().sizeDelta = {132, 64};
    toggle->AddComponent<Button>();
    const auto problems = TextFitCheck::CheckAll(world);
    ASSERT_EQ(problems.size(), 1u) << Describe(problems, "de");
    EXPECT_EQ(problems[0].what, "is drawn over Canvas/Row/Toggle");
    // A control on a page that is not shown covers nothing; nor does a button's own label.
    toggle->SetActive(false);
    EXPECT_TRUE(TextFitCheck::CheckAll(world).empty());
    // Shown again, so that the empty result below comes from the label being the button's own and
    // not from a hidden control.
    toggle->SetActive(true);
    g->SetParent(toggle);
    EXPECT_TRUE(TextFitCheck::CheckAll(world).empty());
}

// The game's texts with placeholders, filled with long values, in the labels that show them.
struct Filled {
    // Path below the scene's root object, as GameObject::Find takes it.
    const char* box;
    // The English text, with {0}, {1} and so on where the values go.
    const char* format;
    // Values by place, the first for {0}; empty for a text without placeholders.
    std::vector<std::string> values;
};
// A label has one row for each text listed for it, and the rows are checked one at a time. The
// sentence about taps, for example, is filled with 3, 12 and "+250 ms" and measured as a whole.
const std::vector<Filled> FILLED = {
    {"Settings/SettingsPanel/Content/Card/AgeText", "{0} years old", {"100"}},
    {"Settings/SettingsPanel/Content/Card/AgeText", "Not given yet", {}},
    {"Settings/GrownUpGate/Content/Card/ReasonText", "To turn safe mode off, a grown-up answers this:", {}},
    {"Settings/GrownUpGate/Content/Card/ReasonText", "To change the age, a grown-up answers this:", {}},
    {"Settings/GrownUpGate/Content/Card/StatusText", "Type the answer, then OK.", {}},
    {"Settings/GrownUpGate/Content/Card/StatusText", "Not quite. Here is a new one ({0} tries left).", {"2"}},
    {"Settings/GrownUpGate/Content/Card/StatusText", "Not quite. Here is a new one ({0} try left).", {"1"}},
    {"Settings/CalibrationPanel/Content/Card/StatusText",
     "Only {0} of your {1} taps were on a click: the setting stays at {2}. Try again?",
     {"3", "12", "+250 ms"}},
    {"Settings/CalibrationPanel/Content/Card/StatusText",
     "Your sound comes {0} late: the beat ring, the dancing and the mouths now wait for it.",
     {"+250 ms"}},
    {"Settings/CalibrationPanel/Content/Card/StatusText",
     "There is no click to listen to: the setting stays as it is.",
     {}},
    {"Settings/CalibrationPanel/Content/Card/StatusText", "Listen, and tap on every click.", {}},
    {"Settings/CalibrationPanel/Content/Card/StatusText", "Your sound delay now: {0}", {"+250 ms"}},
    {"Settings/CalibrationPanel/Content/Card/TapCount", "Taps: {0}", {"12"}},
    {"UI/MainMenu/Content/Cards/Stage1Button/Download/Status/Text", "Download failed: tap to try again", {}},
    {"UI/MainMenu/Content/Cards/Stage1Button/Download/Status/Text", "Loading {0}%", {"100"}},
    {"UI/MixList/Content/ExportBar/Status", "Making a song of {0}... {1}%", {"Moonlit Graves", "100"}},
    {"UI/MixList/Content/UndoBar/Status", "Deleted {0}", {"Moonlit Graves"}},
    {"UI/FirstRunGuide/Content/GuideBubble/GuideWords",
     "Tab to a loop and press Enter. Pick a friend with the arrows, then press Enter again!",
     {}},
    {"UI/FirstRunGuide/Content/GuideBubble/GuideWords",
     "Drop one more loop with Tab and Enter. It waits for its turn!",
     {}},
    {"UI/FirstRunGuide/Content/GuideBubble/GuideWords",
     "Tab to a singer and press Enter to send it away.",
     {}},
};

struct Screenful {
    const char* name;
    // In pixels of the device: the phone's 2532 by 1170 at density 3 is 844 by 390 units.
    int width, height;
    float density;
};

// The game's scene with every label it can show: its panels (the age gate among them), a row of "My
// mixes" and the three stages, each with their texts, in one language.
class GameTexts {
public:
    // The screen, the services and the language are set before the scene loads, so its objects
    // find them from the start. If the scene cannot be loaded, the constructor returns with loaded
    // still false.
    GameTexts(const std::string& language, const Screenful& screen) {
        Screen::Set(world, screen.width, screen.height, screen.density);
        assets.decodePictures = false;
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<Translator>(&translator);
        translator.SetLanguage(language);
        if (!LoadScene(world, assets, "scenes/main.json"))
            return;
        GameObject* game = world.GetRoot(0);
        // The row goes below the list's own Rows object, so its labels are among those that
        // CheckAll visits.
        if (const Template* row = assets.Load<Template>("templates/ui/mix_row.json"))
            row->Instantiate(world, game->Find("UI/MixList/Content/Rows"), &assets);
        // Each stage on its own, as the game shows one at a time.
        for (const char* path :
             {"templates/stage_1.json", "templates/stage_2.json", "templates/stage_4.json"})
            if (const Template* t = assets.Load<Template>(path))
                t->Instantiate(world, nullptr, &assets);
        // One tick runs the new objects before anything is measured; only then does the fixture
        // count as loaded.
        world.Tick();
        loaded = true;
    }
    /// The problems of every label, and of the labels that show texts made in code, filled.
    std::vector<TextFitCheck::Problem> Check(int& counted) {
        // Has to come before the loop below, which overwrites the texts of some of these labels.
        // Each filled text then adds one to the count, so a label can be counted more than once.
        auto problems = TextFitCheck::CheckAll(world, &counted);
        // The scene's root is still root 0, although the stages were added after it without a
        // parent.
        GameObject* game = world.GetRoot(0);
        for (const Filled& f : FILLED) {
            GameObject* g = game->Find(f.box);
            Text* label = g ? g->GetComponent<Text>() : nullptr;
            if (!label) {
                // A path that leads to no label is reported as a problem, so a renamed object
                // cannot quietly drop out of the check. It is not added to the count.
                problems.push_back({f.box, {}, f.format, "is no label of the scene"});
                continue;
            }
            // Replaces the text of the row before when both name the same label, so the check must
            // follow at once.
            label->SetTextFormat(f.format, f.values);
            ++counted;
            for (TextFitCheck::Problem& p : TextFitCheck::Check(*label))
                problems.push_back(std::move(p));
        }
        // The Language row's button: the language's own name, in its own letters.
        if (GameObject* g =
                game->Find("Settings/SettingsPanel/Content/Card/LanguageRow/LanguageButton/Label")) {
            Text* label = g->GetComponent<Text>();
            // Find gives null for a tag it does not know. The test first asserts that the
            // translator took on a tag from Languages::All, so there is an entry here.
            label->SetText(Languages::Find(translator.Language())->name);
            ++counted;
            for (TextFitCheck::Problem& p : TextFitCheck::Check(*label))
                problems.push_back(std::move(p));
        }
        return problems;
    }

    // To be checked before Check is called, which relies on the scene's root being there.
    bool loaded = false;
    // Before the world: its settings save as the world's objects go.
    MemoryPreferenceStore prefs;
    World world;
    // Assets is given the world's address and the translator that of the assets, so these members
    // have to be declared, and so built, in this order.
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    Translator translator{&assets};
};

TEST(GameTextsFit, EveryTextOfEveryLanguageFitsItsBox) {
    const Screenful screens[] = {{"desktop 1920x1080", 1920, 1080, 1.0f},
                                 {"phone 844x390 @3x", 2532, 1170, 3.0f}};
    std::string table = "language  screen               texts  overflowing  missing glyphs  over a control\n";
    std::string failures;
    for (const Languages::Info& language : Languages::All()) {
        for (const Screenful& screen : screens) {
            // A new world for each pair of language and screen, so no filled text or size carries
            // over from the run before.
            GameTexts game(language.tag, screen);
            ASSERT_TRUE(game.loaded) << "the built scene (" << QUIBBLO_BUILD_DIR << "/assets)";
            ASSERT_EQ(game.translator.Language(), language.tag);
            int counted = 0;
            const auto problems = game.Check(counted);
            int overflowing = 0, missing = 0;
            int covering = 0;
            // The conditional picks one of the three counters and += 1 raises that one. Whatever
            // starts with neither phrase counts as overflowing, which includes "is no label of the
            // scene".
            for (const auto& p : problems)
                (p.what.rfind("has no glyph", 0) == 0    ? missing
                 : p.what.rfind("is drawn over", 0) == 0 ? covering
                                                         : overflowing) += 1;
            // A row takes 83 characters with its line break while the fields keep to their widths;
            // snprintf would cut a longer one at the buffer's end.
            char row[160];
            std::snprintf(row, sizeof row, "%-9s %-20s %6d %12d %15d %15d\n", language.tag, screen.name,
                          counted, overflowing, missing, covering);
            table += row;
            failures += Describe(problems, std::string(language.tag) + ", " + screen.name);
            // Guards against an empty pass: with few labels visited, finding no problems would
            // prove little.
            EXPECT_GT(counted, 100) << "every label laid out";
        }
    }
    std::printf("%s", table.c_str());
    // The failures of all the runs are gathered first, so one failing test lists each language and
    // screen that has a problem. The table is printed when the test passes too.
    EXPECT_EQ(failures, "") << table;
}

}  // namespace
}  // namespace platform
