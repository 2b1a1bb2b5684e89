// Rich text: the link markup, and the hit test that tells which link lies under a screen point.
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/media/Font.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Camera.h"
#include "support/UiAssets.h"

namespace platform::uitest {
namespace {

// Checks how RichText splits link markup into shown text and link ids, and which link a screen
// point falls on. The markup half is a table run through one parameterised test. The hit half lays
// out labels with a font, takes the middle of each run from the layout, carries it to the screen
// and expects the hit test to name that run's link, or -1 for plain text. As those points come
// from the layout itself, a separate test ties the layout to the widths the font measures.
struct MarkupCase {
    const char* name;
    const char* source;
    const char* shown;
    std::vector<std::string> ids;
};

class RichTextMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextMarkup, SplitsTextAndLinks) {
    UiScene scene;
    auto* label = scene.world.CreateGameObject("Label", scene.canvasObject)->AddComponent<RichText>();
    label->text = GetParam().source;
    EXPECT_EQ(label->DisplayText(), GetParam().shown);
    // Has to stop the test on a mismatch: the loop below runs to the label's count and would read
    // past the end of ids if the label found more links than expected.
    ASSERT_EQ(label->LinkCount(), static_cast<int>(GetParam().ids.size()));
    for (int i = 0; i < label->LinkCount(); ++i)
        EXPECT_EQ(label->GetLinkId(i), GetParam().ids[i]);
    EXPECT_EQ(label->GetLinkId(label->LinkCount()), "");
    // Indexes out of range give an empty id, so the -1 of a missed hit test can be passed straight
    // in.
    EXPECT_EQ(label->GetLinkId(-1), "");
}

// An empty id list means no link may be found. In the last row the quote never closes, so the
// whole tag is shown as written. The first field becomes part of the test's name, where GoogleTest
// wants only letters and digits, hence no spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextMarkup,
    ::testing::Values(
        MarkupCase{"Plain", "no links here", "no links here", {}},
        MarkupCase{"TwoLinks",
                   "See <link=\"https://a.example/t\">terms</link> and <link=\"p\">privacy</link>.",
                   "See terms and privacy.",
                   {"https://a.example/t", "p"}},
        MarkupCase{
            "SingleQuotesAndBareIds", "<link='one'>1</link> <link=two>2</link>", "1 2", {"one", "two"}},
        MarkupCase{"UnclosedLinkRunsToTheEnd", "go <link=\"x\">there", "go there", {"x"}},
        MarkupCase{"OtherTagsStayText", "a <b>bold</b> <link=\"y\">move</link>", "a <b>bold</b> move", {"y"}},
        MarkupCase{"BrokenTagStaysText", "a <link=\"z>b", "a <link=\"z>b", {}}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

class RichTextHit : public ::testing::Test {
protected:
    RichTextHit() : assets(files.Path().string(), &scene.world) { scene.world.SetService<Assets>(&assets); }

    // The label sits off the canvas centre, so a hit test that forgot its position would miss.
    RichText* MakeLabel(Vector2 size, const std::string& text) {
        GameObject* g = scene.world.CreateGameObject("Label", scene.canvasObject);
        g->GetTransform().anchoredPosition = {100, -50};
        g->GetTransform().sizeDelta = size;
        auto* label = g->AddComponent<RichText>();
        label->fontSize = 40;
        label->text = text;
        return label;
    }
    /// The screen point at the middle of a run of the label's layout.
    Vector2 RunCentre(const RichText& label, const TextLayout::Line& line, const TextLayout::Run& run) {
        // Runs and lines are measured in the label's own space, so the midpoint has to go through
        // the label's transform before it becomes a screen point.
        Vector2 local{(run.x0 + run.x1) / 2, (line.top + line.bottom) / 2};
        return scene.ScreenPoint(label.GetTransform().TransformPoint(Vector3(local)).XY());
    }

    // Declared before assets, as scene is, because the constructor builds assets from both.
    test::TempFolder files = test::UiAssetFolder();
    UiScene scene{1280, 720};
    Assets assets;
};

TEST_F(RichTextHit, EachLinkAnswersWithItsIndexAndTheRestWithMinusOne) {
    RichText* label = MakeLabel(
        {1400, 300}, "Read the <link=\"terms\">terms</link> or the <link=\"privacy\">privacy policy</link>");
    // Scaled and turned, so the hit test has to undo the label's whole transform and not just its
    // offset.
    label->GetTransform().localScale = {1.25f, 1.25f, 1};
    label->GetTransform().localRotation = 8;
    const TextLayout& layout = label->GetLayout();
    ASSERT_EQ(layout.Lines().size(), 1u);
    // Counts the runs met per link. Without it the loop would also pass if the layout had no link
    // runs at all.
    int seen[2] = {0, 0};
    for (const TextLayout::Line& line : layout.Lines()) {
        for (int r = 0; r < line.runCount; ++r) {
            const TextLayout::Run& run = layout.Runs()[line.firstRun + r];
            Vector2 p = RunCentre(*label, line, run);
            EXPECT_EQ(label->FindIntersectingLink(p, Camera::Main()), run.link);
            EXPECT_EQ(label->FindIntersectingLink(p, nullptr), run.link);
            if (run.link >= 0)
                ++seen[run.link];
        }
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 1);
    // Beside the text's line, and outside the label.
    const TextLayout::Line& line = layout.Lines()[0];
    // 20 units under the line, where the label still has room but no text: being inside the label
    // is not enough for a hit.
    Vector2 below =
        scene.ScreenPoint(label->GetTransform().TransformPoint(Vector3{0, line.bottom - 20, 0}).XY());
    EXPECT_EQ(label->FindIntersectingLink(below, nullptr), -1);
    EXPECT_EQ(label->FindIntersectingLink({0, 0}, nullptr), -1);
}

// "Read the " is measured with the same font at the same size: the first link starts where the
// words before it end, and "terms" is as wide as the font says.
TEST_F(RichTextHit, LinkRunsStandWhereTheFontPutsTheirCharacters) {
    RichText* label = MakeLabel({1400, 300}, "Read the <link=\"terms\">terms</link>");
    Font* font = label->ResolveFont();
    ASSERT_NE(font, nullptr);
    const TextLayout& layout = label->GetLayout();
    ASSERT_EQ(layout.Runs().size(), 2u);
    const TextLayout::Run& link = layout.Runs()[1];
    Rect rect = label->GetTransform().GetRect();
    // The rect's x is the label's left edge, -700 for a width of 1400 about its centre, so the
    // link starts at -700 plus the width of the words before it.
    EXPECT_FLOAT_EQ(link.x0, rect.x + font->MeasureWidth(40, "Read the "));
    EXPECT_FLOAT_EQ(link.x1, rect.x + font->MeasureWidth(40, "Read the terms"));
    EXPECT_FLOAT_EQ(layout.Lines()[0].top, rect.y + rect.height);  // upper left by default
}

// A link broken over two lines answers on both.
TEST_F(RichTextHit, WrappedLinkAnswersOnEveryLine) {
    // Too narrow for the sentence at size 40, which forces a break inside the link.
    RichText* label =
        MakeLabel({330, 400}, "Please read our <link=\"privacy\">privacy policy today</link> now");
    const TextLayout& layout = label->GetLayout();
    ASSERT_GE(layout.Lines().size(), 2u);
    std::vector<int> linesWithTheLink;
    for (std::size_t l = 0; l < layout.Lines().size(); ++l) {
        const TextLayout::Line& line = layout.Lines()[l];
        for (int r = 0; r < line.runCount; ++r) {
            const TextLayout::Run& run = layout.Runs()[line.firstRun + r];
            // No run may stick out past the right edge; the 1 allows for rounding.
            EXPECT_LE(run.x1, label->GetTransform().GetRect().Max().x + 1);
            // The only link has index 0, so this passes over the plain words around it.
            if (run.link != 0)
                continue;
            linesWithTheLink.push_back(static_cast<int>(l));
            EXPECT_EQ(label->FindIntersectingLink(RunCentre(*label, line, run), nullptr), 0);
        }
    }
    EXPECT_GE(linesWithTheLink.size(), 2u);
}

// Centred and bottom alignment move the runs, and the hit test follows them.
TEST_F(RichTextHit, AlignmentMovesTheLinks) {
    RichText* label = MakeLabel({1000, 300}, "<link=\"a\">centre</link>");
    // Set before the layout is asked for. The run's middle should then be at 0, and the line's
    // bottom at -150, half the height of 300 below the centre.
    label->alignment = TextAnchor::LOWER_CENTER;
    const TextLayout& layout = label->GetLayout();
    ASSERT_EQ(layout.Runs().size(), 1u);
    const TextLayout::Run& run = layout.Runs()[0];
    EXPECT_NEAR((run.x0 + run.x1) / 2, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(layout.Lines()[0].bottom, -150.0f);
    EXPECT_EQ(label->FindIntersectingLink(RunCentre(*label, layout.Lines()[0], run), nullptr), 0);
    // Lies 20 units in from the left and top edges, where the text would begin under the default
    // alignment. A hit here would mean the test still used the unaligned place.
    Vector2 upperLeft = scene.ScreenPoint(label->GetTransform().TransformPoint(Vector3{-480, 130, 0}).XY());
    EXPECT_EQ(label->FindIntersectingLink(upperLeft, nullptr), -1);
}

}  // namespace
}  // namespace platform::uitest
