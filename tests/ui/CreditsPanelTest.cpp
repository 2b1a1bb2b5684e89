// The credits on the game's own scene: the tab of the page shown is drawn selected from the first opening,
// and the licences are as large as the credits' own text, over as many pages of their tab as they need.
#include "ui/CreditsPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Loads the built main scene and works its credits panel through the same buttons a player has.
// Load has to run first in each test, as it finds the panel that the helpers below ask about. The
// helpers look objects up by name under the panel's card, so a renamed page, tab or button in the
// scene breaks them.
class CreditsPanelTest : public ::testing::Test {
protected:
    CreditsPanelTest() {
        Screen::Set(world, 1280, 720, 1);
        assets.decodePictures = false;  // nothing is drawn
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        prefs.SetInt("GDPR", 1);
        prefs.SetInt("PLAYER_YEAR_OLD", 30);
    }
    // Kept out of the constructor because the ASSERT macros return from the function they stand
    // in, which a constructor does not allow.
    void Load() {
        ASSERT_TRUE(LoadScene(world, assets, "scenes/main.json"));
        world.Tick();
        GameObject* g = world.GetRoot(0)->Find("Settings/CreditsPanel");
        ASSERT_NE(g, nullptr);
        credits = g->GetComponent<quibblo::CreditsPanel>();
        ASSERT_NE(credits, nullptr);
    }
    GameObject* Card(const std::string& name) const {
        return world.GetRoot(0)->Find("Settings/CreditsPanel/Content/Card/" + name);
    }
    bool Selected(const char* tab) const {
        return Card(tab)->GetComponent<Graphic>()->color == credits->selectedTabColor;
    }
    // A page that does not exist counts as not shown, the same as one that is switched off.
    bool Shown(const std::string& name) const {
        GameObject* g = Card(name);
        return g && g->ActiveInHierarchy();
    }
    // Runs the button's handlers directly, without a pointer, so it does not check that the button
    // can be reached on the screen.
    void Click(const std::string& name) { Card(name)->GetComponent<Button>()->onClick.Invoke(); }

    MemoryPreferenceStore prefs;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    // Declared after the preferences and the assets, so it is destroyed before them and its
    // services outlast it.
    World world;
    quibblo::CreditsPanel* credits = nullptr;
};

TEST_F(CreditsPanelTest, TheFirstTabIsSelectedWhenTheCreditsFirstOpen) {
    Load();
    credits->Show();  // its tabs have never been active before
    EXPECT_TRUE(Shown("CreditsPage"));
    EXPECT_TRUE(Selected("CreditsTab"));
    EXPECT_FALSE(Selected("FontsTab"));
    EXPECT_FALSE(Selected("SoundFontTab"));
    EXPECT_FALSE(Shown("NextPageButton")) << "the credits fit on one page";
    EXPECT_FALSE(Shown("PreviousPageButton"));
}

TEST_F(CreditsPanelTest, EachLicenceIsAsLargeAsTheCreditsAndTurnsOverThePagesOfItsTab) {
    Load();
    credits->Show();
    const int body = Card("CreditsPage/Text")->GetComponent<Text>()->fontSize;
    struct Case {
        const char* tab;
        const char* firstPage;
    };
    for (const Case& c : {Case{"FontsTab", "FontsPage"}, Case{"SoundFontTab", "SoundFontPage"}}) {
        SCOPED_TRACE(c.tab);
        Click(c.tab);
        ASSERT_TRUE(Shown(c.firstPage));
        EXPECT_TRUE(Selected(c.tab));
        EXPECT_FALSE(Selected("CreditsTab"));
        EXPECT_FALSE(Shown("PreviousPageButton"));
        int pages = 1;
        std::string page = c.firstPage;
        while (Shown("NextPageButton")) {
            EXPECT_GE(Card(page + "/Text")->GetComponent<Text>()->fontSize, body) << page;
            Click("NextPageButton");
            // The first page has the bare name and the later ones a number from 2 on: "FontsPage",
            // "FontsPage 2", "FontsPage 3".
            page = std::string(c.firstPage) + " " + std::to_string(++pages);
            ASSERT_TRUE(Shown(page)) << "the next page of the same licence";
            EXPECT_TRUE(Selected(c.tab)) << "its tab stays selected";
            EXPECT_TRUE(Shown("PreviousPageButton"));
        }
        // The loop measures a page before it turns it, so the last page, which has no next button,
        // is measured here.
        EXPECT_GE(Card(page + "/Text")->GetComponent<Text>()->fontSize, body) << page;
        EXPECT_GE(pages, 2) << "a licence does not fit one page at the body's size";
        Click("PreviousPageButton");
        EXPECT_TRUE(Shown("NextPageButton"));
        // `page` still names the last page, which the step back must have hidden.
        EXPECT_FALSE(Shown(page));
    }
    // The panel closes on a page of the last licence, so opening it again must go back to the
    // credits and not to where it was left.
    credits->Hide();
    credits->Show();
    EXPECT_TRUE(Shown("CreditsPage")) << "the credits page opens with the panel";
    EXPECT_TRUE(Selected("CreditsTab"));
}

}  // namespace
