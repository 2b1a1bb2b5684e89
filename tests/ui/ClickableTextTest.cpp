// Link text: a click on a rich-text label opens the link under the pointer through the URL opener, with
// its two log lines; a click between links writes only the first.
#include "ui/ClickableText.h"

#include <gtest/gtest.h>

#include <string>

#include "../platform/ui/UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/scene/Assets.h"
#include "platform/ui/RichText.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlOpener.h"
#include "support/UiAssets.h"

using namespace platform;

namespace quibblo {
namespace {

// Puts one label with two links, 0 for the terms and 1 for the privacy policy, on a canvas and
// records both the log and the URLs opened. Tests find a link's place through the label's own
// layout, so they do not depend on the exact widths of the font.
class ClickableTextTest : public ::testing::Test {
protected:
    ClickableTextTest() {
        scene.world.SetService<Assets>(&assets);
        scene.world.SetService<UrlOpener>(&urls);
        GameObject* g = scene.world.CreateGameObject("PrivacyLine", scene.canvasObject);
        // Wide enough to keep the sentence on one line: RunCentre looks for links in the first
        // line only.
        g->GetTransform().sizeDelta = {1400, 120};
        label = g->AddComponent<RichText>();
        label->fontSize = 40;
        label->text =
            "Read the <link=\"https://example.com/terms\">terms</link> and the "
            "<link=\"https://example.com/privacy\">privacy policy</link>, please.";
        g->AddComponent<ClickableText>();
        scene.world.Tick();
    }
    /// The canvas point in the middle of the run of link `link` (or of the first plain run for -1).
    Vector2 RunCentre(int link) {
        const TextLayout& layout = label->GetLayout();
        const TextLayout::Line& line = layout.Lines()[0];
        for (int r = 0; r < line.runCount; ++r) {
            // Runs of all lines share one list; a line names its part of it by firstRun and
            // runCount.
            const TextLayout::Run& run = layout.Runs()[line.firstRun + r];
            if (run.link == link)
                return label->GetTransform()
                    .TransformPoint(Vector3{(run.x0 + run.x1) / 2, (line.top + line.bottom) / 2, 0})
                    .XY();
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so a point must
        // still be returned.
        ADD_FAILURE() << "no run for link " << link;
        return {};
    }
    // Press and release at the same point, which the event system turns into a click.
    void Click(Vector2 canvasPoint) {
        scene.Down(canvasPoint);
        scene.Up(canvasPoint);
    }

    // The order matters, as members are built from top to bottom: assets needs the folder's path
    // and the address of the scene's world.
    test::TempFolder files = test::UiAssetFolder();
    uitest::UiScene scene{1280, 720};
    Assets assets{files.Path().string(), &scene.world};
    RecordingUrlOpener urls;
    LogCapture log;
    RichText* label = nullptr;
};

TEST_F(ClickableTextTest, AClickOnALinkOpensItsIdAfterTwoLines) {
    // Links are counted from 0, so 1 is the privacy policy.
    Click(RunCentre(1));
    // Then the opener's own line.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"ClickableText =>OnPointerClick()",
                                                     "OpenURL => https://example.com/privacy",
                                                     "Open URL: https://example.com/privacy"}));
    EXPECT_EQ(urls.Urls(), (std::vector<std::string>{"https://example.com/privacy"}));
}

TEST_F(ClickableTextTest, AClickBetweenLinksOnlyWritesTheFirstLine) {
    // -1 picks the first run outside any link, so the label is still hit and only the search for a
    // link comes up empty.
    Click(RunCentre(-1));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"ClickableText =>OnPointerClick()"}));
    EXPECT_TRUE(urls.Urls().empty());
}

TEST_F(ClickableTextTest, TheLinkUnderTheMouseWinsOverTheOneAtTheEventsPosition) {
    // The mouse rests on the terms; the click event names a point on the privacy link.
    scene.events.PointerMove(scene.Pixel(RunCentre(0)));
    scene.world.Tick();
    PointerEventData click;
    click.position = scene.ScreenPoint(RunCentre(1));
    // The handler is called directly, because a click made through the scene would put the mouse
    // and the event at the same point and could not tell the two apart.
    label->GetComponent<ClickableText>()->OnPointerClick(click);
    EXPECT_EQ(urls.Urls(), (std::vector<std::string>{"https://example.com/terms"}));
}

TEST_F(ClickableTextTest, WhenTheMouseIsElsewhereTheEventsPositionIsTriedThroughTheMainCamera) {
    scene.events.PointerMove(0, 0);
    scene.world.Tick();
    PointerEventData click;
    click.position = scene.ScreenPoint(RunCentre(0));
    // No link lies under the mouse now, so the event's position decides. Together with the test
    // before, this fixes the order: first the mouse, then the event.
    label->GetComponent<ClickableText>()->OnPointerClick(click);
    EXPECT_EQ(urls.Urls(), (std::vector<std::string>{"https://example.com/terms"}));
}

TEST_F(ClickableTextTest, ALinkThatIsNoSafeUrlIsRefusedByTheOpenerWithAWarning) {
    struct Case {
        const char* id;
        bool opened;
    };
    // The scheme and the characters decide: javascript: and file: are refused, and so is an https
    // address with a line break in it, while mailto: and a scheme in capitals pass.
    const Case cases[] = {{"javascript:alert(1)", false},      {"file:///etc/passwd", false},
                          {"https://example.com/a\nb", false}, {"not a url", false},
                          {"mailto:hello@example.com", true},  {"HTTPS://EXAMPLE.COM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        label->text = std::string("<link=\"") + c.id + "\">tap here</link>";
        scene.world.Tick();
        // Cleared for each case, so that the warnings counted below belong to this link alone.
        log.Clear();
        // The opener's list grows over the whole loop, so each case compares it with its size
        // before the click.
        const std::size_t before = urls.Urls().size();
        Click(RunCentre(0));
        // This line is expected for refused links too: the text component logs and hands over any
        // id, and the check is left to the opener.
        EXPECT_TRUE(log.Contains(std::string("OpenURL => ") + c.id)) << "handed to the opener unchanged";
        EXPECT_EQ(urls.Urls().size(), before + (c.opened ? 1 : 0));
        EXPECT_EQ(log.Texts(LogLevel::WARNING).size(), c.opened ? 0u : 1u);
    }
}

}  // namespace
}  // namespace quibblo
