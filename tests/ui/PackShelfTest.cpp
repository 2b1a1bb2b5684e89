// The main menu's pages: our three stages first, then the listed stage packs three to a page, centred on
// a page of fewer, the arrows only where they lead, and a card's press naming its pack's index.
#include <gtest/gtest.h>

#include "packs/PackFixture.h"
#include "packs/PackLibrary.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TempFolder.h"
#include "ui/PackShelf.h"

namespace {

using platform::GameObject;
using quibblo::PackShelf;

// The fixture builds the menu by hand: three stage cards, three pack cards with their inner
// pictures and labels, and two arrows, all wired to one PackShelf. Build must run first in each
// test, as the pointers are null until then. Afterwards the tests turn pages with the arrows or
// ShowPage, read the visible state as one short string, and collect pressed packs in `chosen`.
class PackShelfTest : public ::testing::Test {
protected:
    platform::test::TempFolder temp{"packs"};
    quibblo::PackLibrary packs;
    platform::Assets assets{temp.Path().string(), &world};
    platform::World world;
    PackShelf* shelf = nullptr;
    std::vector<GameObject*> stages;
    std::vector<GameObject*> cards;
    GameObject* previous = nullptr;
    GameObject* next = nullptr;
    std::vector<int> chosen;

    /// A menu with `count` packs listed (the fixture pack, listed again and again).
    void Build(int count) {
        // One fixture folder is added `count` times, and each adding gives a further entry with
        // its own index. That is why the cards of different packs show the same name and author
        // below.
        packtest::PackFixture fixture(temp.Path() / "tones");
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(packs.AddPack(fixture.folder));
        // Services and card references are all in place before the Tick at the end of Build, the
        // first frame the shelf gets.
        world.SetService<quibblo::PackLibrary>(&packs);
        world.SetService<platform::Assets>(&assets);
        GameObject* root = world.CreateGameObject("Cards");
        shelf = root->AddComponent<PackShelf>();
        for (int i = 0; i < 3; ++i) {
            stages.push_back(world.CreateGameObject("Stage" + std::to_string(i) + "Button", root));
            shelf->stageCards.emplace_back(stages.back());
            GameObject* card = world.CreateGameObject("PackCard " + std::to_string(i + 1), root);
            // The x positions are -520, 0 and 520: the places of a full page, which the shelf has
            // to keep for three packs and change for fewer.
            card->GetTransform().anchoredPosition = {(i - 1) * 520.0f, -90};
            GameObject* picture = world.CreateGameObject("Picture", card);
            picture->AddComponent<platform::Image>();
            for (int place = 1; place <= 3; ++place) {
                GameObject* guy = world.CreateGameObject("Guy " + std::to_string(place), picture);
                // The shelf and the tests reach these objects by name, as in "Guy 1/Body", so the
                // names and the nesting are part of the set-up.
                for (const char* layer : {"Body", "Eyes", "Pupils", "Mouth", "Accessory"})
                    world.CreateGameObject(layer, guy)->AddComponent<platform::Image>();
            }
            world.CreateGameObject("Name", card)->AddComponent<platform::Text>();
            GameObject* author = world.CreateGameObject("Author", card);
            world.CreateGameObject("Shadow", author)->AddComponent<platform::Text>();
            world.CreateGameObject("Label", author)->AddComponent<platform::Text>();
            shelf->packCards.emplace_back(card->AddComponent<platform::Button>());
            cards.push_back(card);
        }
        previous = world.CreateGameObject("PreviousPage", root);
        next = world.CreateGameObject("NextPage", root);
        shelf->previousButton = previous->AddComponent<platform::Button>();
        shelf->nextButton = next->AddComponent<platform::Button>();
        // Presses are recorded in order, so one comparison at the end of a test covers both the
        // indices and their sequence.
        shelf->onPackChosen.Add(this, [this](int pack) { chosen.push_back(pack); });
        world.Tick(1.0f / 240);
    }

    /// Which of the stage cards, pack cards and arrows are shown: "SSS ppp <>" with '-' for hidden.
    std::string Shown() const {
        std::string s;
        for (GameObject* g : stages)
            s += g->ActiveSelf() ? 'S' : '-';
        s += ' ';
        for (GameObject* g : cards)
            s += g->ActiveSelf() ? 'p' : '-';
        // On the first page with four packs this gives "SSS --- ->": stages shown, cards hidden,
        // no way back, a way on.
        return s + ' ' + (previous->ActiveSelf() ? '<' : '-') + (next->ActiveSelf() ? '>' : '-');
    }
    // Takes the index from 0, while the objects are named from 1: X(0) is "PackCard 1".
    float X(int card) const {
        return cards[static_cast<std::size_t>(card)]->GetTransform().anchoredPosition.x;
    }
    void Press(GameObject* g) { g->GetComponent<platform::Button>()->onClick.Invoke(); }
};

// With no packs there is one page, and asking for page 1 stays on page 0 instead of showing an
// empty one.
TEST_F(PackShelfTest, WithoutPacksTheMenuIsOurStagesAlone) {
    Build(0);
    EXPECT_EQ(shelf->PageCount(), 1);
    EXPECT_EQ(Shown(), "SSS --- --");
    shelf->ShowPage(1);
    EXPECT_EQ(shelf->Page(), 0);
}

// Four packs at three a page need two pages, and the stages' page makes three. Page 1 holds packs
// 0 to 2 and page 2 holds pack 3 alone.
TEST_F(PackShelfTest, FourPacksTakeTwoPagesAfterOurStages) {
    Build(4);
    EXPECT_EQ(shelf->PageCount(), 3);
    EXPECT_EQ(Shown(), "SSS --- ->");
    Press(next);
    EXPECT_EQ(Shown(), "--- ppp <>");
    EXPECT_EQ((std::vector<float>{X(0), X(1), X(2)}), (std::vector<float>{-520, 0, 520}));
    EXPECT_EQ(cards[1]->Find("Name")->GetComponent<platform::Text>()->GetText(), "Test Tones");
    EXPECT_EQ(cards[1]->Find("Author/Shadow")->GetComponent<platform::Text>()->GetText(), "by The tests");
    EXPECT_EQ(cards[1]->Find("Author/Label")->GetComponent<platform::Text>()->GetText(), "by The tests");
    const platform::Sprite* picture = cards[1]->Find("Picture")->GetComponent<platform::Image>()->sprite;
    ASSERT_NE(picture, nullptr) << "the pack's first background";
    // On page 1 the third card stands for pack 2. On page 2 the first card stands for pack 3, so
    // the index reported must count the packs of the pages before.
    Press(cards[2]);
    Press(next);
    EXPECT_EQ(Shown(), "--- p-- <-");
    EXPECT_EQ(X(0), 0) << "one card, in the middle";
    Press(cards[0]);
    EXPECT_EQ(chosen, (std::vector<int>{2, 3}));
    Press(previous);
    Press(previous);
    EXPECT_EQ(Shown(), "SSS --- ->");
    // A page past the end is held to the last one, here 2.
    shelf->ShowPage(9);
    EXPECT_EQ(shelf->Page(), 2);
}

// Performers are told apart from places: with two of them, performer 0 takes "Guy 1" and performer
// 1 takes "Guy 3".
TEST_F(PackShelfTest, ACardShowsThePacksPerformersInItsPicture) {
    Build(1);
    Press(next);
    const quibblo::StagePack& pack = packs.Pack(0);
    GameObject* picture = cards[0]->Find("Picture");
    // The fixture's two performers stand at the sides, the middle place left empty.
    EXPECT_TRUE(picture->Find("Guy 1")->ActiveSelf());
    EXPECT_FALSE(picture->Find("Guy 2")->ActiveSelf());
    EXPECT_TRUE(picture->Find("Guy 3")->ActiveSelf());
    auto sprite = [&](const char* path) {
        return picture->Find(path)->GetComponent<platform::Image>()->sprite;
    };
    using Layer = quibblo::StagePack::Layer;
    // Loads the expected picture through the same Assets object the shelf uses. The checks compare
    // pointers, so they hold only when one path yields one shared Sprite.
    auto art = [&](std::size_t performer, Layer layer) {
        return assets.Load<platform::Sprite>(pack.performers[performer].art[layer]);
    };
    EXPECT_EQ(sprite("Guy 1/Body"), art(0, Layer::BODY)) << "an SVG layer, drawn";
    EXPECT_EQ(sprite("Guy 1/Mouth"), art(0, Layer::MOUTH_CLOSED));
    EXPECT_EQ(sprite("Guy 1/Accessory"), art(0, Layer::ACCESSORY));
    EXPECT_EQ(sprite("Guy 3/Pupils"), art(1, Layer::PUPILS));
    // Equal pointers could also both be null, so this asks for a real picture.
    EXPECT_NE(sprite("Guy 3/Body"), nullptr);
    // A layer without art is switched off, not left on with an empty image.
    EXPECT_FALSE(picture->Find("Guy 3/Accessory")->ActiveSelf()) << "the second performer has none";
}

}  // namespace
