// The main menu: its entrance on every show, and sharing through the Android bridge, the desktop or the
// platform's share service.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "flow/FlowFixture.h"
#include "platform/services/ShareService.h"
#include "support/RecordingAndroidBridge.h"

using namespace platform;
using quibblo::MainMenuPanel;

namespace {

// Adds access to the main menu and its animator to the flow fixture, which loads the game's scene,
// clicks buttons by name and lets time run.
class MainMenuPanelTest : public flowtest::FlowFixture {
protected:
    MainMenuPanel* Menu() const {
        // Looked up on every call and not kept, so the tests call Load before they use it.
        return world.GetRoot(0)->Find("UI/MainMenu")->GetComponent<MainMenuPanel>();
    }
    Animator* MenuAnimator() const { return Menu()->GetComponent<Animator>(); }
    // The whole shared text: message, line feed and link. All three ways of sharing are compared
    // with this one string.
    const std::string TEXT = std::string("嘿！查看鼓点奇遇记...") + "\n" +
                             "https://play.google.com/store/apps/details?id=com.Tessarine.Quibblo";
};

TEST_F(MainMenuPanelTest, EveryShowPlaysTheEntranceTheFirstOneIncluded) {
    Load();
    EXPECT_TRUE(Shown("MainMenu"));
    // A trigger stays set until the animator uses it, so the show can be seen here before a frame
    // has run.
    EXPECT_TRUE(MenuAnimator()->IsTriggerSet("show")) << "the game manager's show, before its first frame";
    // Reset by hand, so that a trigger found set later must come from a new show.
    MenuAnimator()->ResetTrigger("show");
    Click("Stage1Button");
    Run(0.1f);
    EXPECT_FALSE(MenuAnimator()->IsTriggerSet("show")) << "hiding plays nothing";
    Click("ExitButton");
    // Leaving the stage shows the menu again, which must set the trigger a second time.
    EXPECT_TRUE(MenuAnimator()->IsTriggerSet("show"));
}

TEST_F(MainMenuPanelTest, SharingOnAndroidSendsTheMessageALineFeedAndTheLinkInOneIntent) {
    RecordingAndroidBridge bridge;
    world.SetService<AndroidBridge>(&bridge);
    Load();
    Click("ShareButton");
    const std::string action = "<android.content.Intent.ACTION_SEND>";
    const std::string extra = "<android.content.Intent.EXTRA_TEXT>";
    // Handles are numbered in the order they are given out, so the numbers check the order too.
    // The class is #1 and the intent #2; string fields take no number, so setAction returns #3.
    // The returned #3, #4 and #5 go unused: each call is made on #2, which is also what
    // startActivity gets.
    EXPECT_EQ(bridge.Calls(), (std::vector<std::string>{
                                  "GetClass android.content.Intent -> #1",
                                  "NewObject android.content.Intent() -> #2",
                                  "GetStaticStringField #1 ACTION_SEND -> \"" + action + "\"",
                                  "CallObjectMethod #2 setAction(\"" + action + "\") -> #3",
                                  "CallObjectMethod #2 setType(\"text/plain\") -> #4",
                                  "GetStaticStringField #1 EXTRA_TEXT -> \"" + extra + "\"",
                                  "CallObjectMethod #2 putExtra(\"" + extra + "\", \"" + TEXT + "\") -> #5",
                                  "GetClass org.libsdl.app.SDLActivity -> #6",
                                  "GetStaticObjectField #6 mSingleton -> #7",
                                  "CallVoidMethod #7 startActivity(#2)",
                              }));
    EXPECT_FALSE(log.Contains("Share: " + TEXT)) << "the Android path only";
}

// With neither a bridge nor a share service registered by the test, the desktop way of sharing is
// taken, and without a window the log is all it can use.
TEST_F(MainMenuPanelTest, WithoutAWindowTheDesktopShareWritesTheTextToTheLog) {
    Load();
    Click("ShareButton");
    EXPECT_TRUE(log.Contains("Share: " + TEXT));
    EXPECT_FALSE(Find("ShareNotice")) << "nothing was copied, so no notice";
}

// A share service that answers as it is told, keeping the texts it was given.
class AnsweringShare : public ShareService {
public:
    // The answer is a public field, so one service can stay registered while the test changes what
    // it says between clicks.
    explicit AnsweringShare(ShareResult answer) : answer(answer) {}
    ShareResult ShareText(const std::string& text) override {
        texts.push_back(text);
        return answer;
    }
    ShareResult answer;
    std::vector<std::string> texts;
};

// "Link copied!" tells the player the link is on the clipboard: it is shown for a copy only, not when a
// share sheet took the text (the sheet shows what happens) and not when nothing was copied.
TEST_F(MainMenuPanelTest, TheCopiedNoticeIsShownForACopyOnly) {
    // Each result is paired with whether the notice must appear after it.
    const std::pair<ShareResult, bool> cases[] = {
        {ShareResult::COPIED, true},
        {ShareResult::SHARED, false},
        {ShareResult::LOGGED, false},
        {ShareResult::FAILED, false},
    };
    // The first answer does not matter, as the loop sets one before each click.
    AnsweringShare share(ShareResult::FAILED);
    world.SetService<ShareService>(&share);
    Load();
    for (const auto& [answer, notice] : cases) {
        SCOPED_TRACE(static_cast<int>(answer));
        share.answer = answer;
        // Emptied for each case, so that the comparison below also proves one click shares exactly
        // once.
        share.texts.clear();
        Click("ShareButton");
        EXPECT_EQ(share.texts, std::vector<std::string>{TEXT});
        EXPECT_EQ(Find("ShareNotice") != nullptr, notice);
        // Runs a little past the notice's time, which checks that it goes away and lets the next
        // case start without one left over.
        Run(MainMenuPanel::SHARE_NOTICE_SECONDS + 0.1f);
        EXPECT_EQ(Find("ShareNotice"), nullptr) << "the notice goes";
    }
}

}  // namespace
