// The first-run guide on a small stage: its four steps come in order and each ends only when the player
// does what it shows (a drop; a performer sent away; a performer seen waiting that joins; the stop-all);
// Skip ends them all at any step; "TutorialDone" is stored and keeps it away, and asked for again it comes
// back from its first step on the next stage; the keys are named for a keyboard player; it stays away
// while a panel covers the stage and on the horror stage.
#include "ui/FirstRunGuide.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/PlayerSettings.h"
#include "flow/GameManager.h"
#include "platform/scene/Assets.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "stage/StageFixture.h"
#include "ui/GenericPanel.h"
#include "ui/MainMenuPanel.h"

namespace {

using quibblo::FirstRunGuide;
using Step = quibblo::FirstRunGuide::Step;
using Hint = quibblo::FirstRunGuide::Hint;

constexpr float DT = 1.0f / 240.0f;

// A panel over the stage; its content is set as the scene sets it.
class CoveringPanel : public quibblo::GenericPanel {
public:
    using GenericPanel::content;
};

class FirstRunGuideTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        platform::Screen::Set(world, 1920, 1080, 1.0f);
        world.SetService<platform::PreferenceStore>(&prefs);
        stagetest::StageOptions options;
        options.performerTemplates = 4;
        options.iconIds = {1, 2, 3, 4};
        Build(options);
    }
    /// The game's start: its settings, then the guide with its pictures, words and skip button.
    void StartGame() {
        settings = world.CreateGameObject("PlayerSettings")->AddComponent<quibblo::PlayerSettings>();
        platform::GameObject* root = Stretched("FirstRunGuide", canvas);
        platform::GameObject* content = Stretched("Content", root);
        platform::GameObject* handObject = world.CreateGameObject("GuideHand", content);
        handObject->GetTransform().sizeDelta = {140, 180};
        handObject->GetTransform().pivot = {0.38f, 0.96f};
        platform::GameObject* ghostObject = world.CreateGameObject("GuideGhost", content);
        platform::GameObject* bubbleObject = world.CreateGameObject("GuideBubble", content);
        bubbleObject->GetTransform().anchorMin = bubbleObject->GetTransform().anchorMax = {0.5f, 1};
        bubbleObject->GetTransform().anchoredPosition = {0, -220};
        bubbleObject->GetTransform().sizeDelta = {1100, 124};
        platform::GameObject* words = Stretched("GuideWords", bubbleObject);
        skipObject = world.CreateGameObject("GuideSkipButton", bubbleObject);
        skipObject->AddComponent<platform::Image>();
        guide = root->AddComponent<FirstRunGuide>();
        guide->content = content;
        guide->hand = handObject->AddComponent<platform::Image>();
        guide->ghost = ghostObject->AddComponent<platform::Image>();
        guide->bubble = bubbleObject->AddComponent<platform::Image>();
        guide->bubbleText = words->AddComponent<platform::Text>();
        guide->skipButton = skipObject->AddComponent<platform::Button>();
        panelObject = world.CreateGameObject("Menu", canvas);
        panelObject->SetActive(false);
        auto* covering = panelObject->AddComponent<CoveringPanel>();
        covering->content = Stretched("Content", panelObject);
        panelObject->SetActive(true);
        panel = covering;
        guide->panels.emplace_back(panel);
    }
    platform::GameObject* Stretched(const std::string& name, platform::GameObject* parent) {
        platform::GameObject* g = world.CreateGameObject(name, parent);
        g->GetTransform().anchorMin = {0, 0};
        g->GetTransform().anchorMax = {1, 1};
        g->GetTransform().sizeDelta = {0, 0};
        return g;
    }
    void Seconds(float s) { Run(s, DT); }
    /// The guide's lines written so far.
    std::vector<std::string> GuideLines() const {
        std::vector<std::string> lines;
        for (const std::string& l : Info())
            if (l.rfind("FirstRunGuide => step", 0) == 0 || l.rfind("FirstRunGuide => the", 0) == 0 ||
                l.rfind("FirstRunGuide => skipped", 0) == 0 || l.rfind("FirstRunGuide => shown", 0) == 0)
                lines.push_back(l);
        return lines;
    }
    std::optional<int> Stored() const {
        const int v = prefs.GetInt(quibblo::PlayerSettings::TUTORIAL_DONE_KEY, -99);
        return v == -99 ? std::nullopt : std::optional<int>(v);
    }
    /// Sends the performer away as a tap does.
    void TapAway(quibblo::Beatboxer* b) { b->OnSubmit(); }
    quibblo::IdleGuy* FreeGuy() const {
        for (const auto& g : stage->idleGuyList)
            if (g && g->isShown)
                return g.Get();
        return nullptr;
    }
    quibblo::LoopIcon* FreeIcon() const {
        for (auto* icon : icons)
            if (icon->enable)
                return icon;
        return nullptr;
    }
    quibblo::Beatboxer* Drop() { return DropOn(FreeIcon(), FreeGuy()); }
    /// Plays through to the start of the step.
    void ReachStep(int n) {
        Seconds(1.5f);
        if (n >= 2) {
            Drop();
            world.Tick(DT);
        }
        if (n >= 3) {
            TapAway(stage->currentBeatboxers.back().Get());
            world.Tick(DT);
        }
        if (n >= 4) {
            Drop();  // at once: the rhythm had stopped
            world.Tick(DT);
            Drop();  // waits for the next loop
            Seconds(5.0f);
        }
        ASSERT_EQ(static_cast<int>(guide->CurrentStep()), n);
    }

    platform::MemoryPreferenceStore prefs;
    quibblo::PlayerSettings* settings = nullptr;
    FirstRunGuide* guide = nullptr;
    platform::GameObject* skipObject = nullptr;
    platform::GameObject* panelObject = nullptr;
    quibblo::GenericPanel* panel = nullptr;
};

TEST_F(FirstRunGuideTest, TheStepsComeInOrderAndEachEndsOnlyWhenThePlayerDoesWhatItShows) {
    StartGame();
    Seconds(0.5f);
    EXPECT_EQ(guide->Showing(), Hint::NONE) << "the row is still rising";
    Seconds(1.0f);
    EXPECT_EQ(guide->Showing(), Hint::DRAG);
    EXPECT_EQ(guide->Saying(), "Drag a loop onto a friend!");

    // 1. An icon let go over nothing is no drop.
    BeginDrag(Icon(1));
    EndDrag(Icon(1));
    Seconds(0.5f);
    EXPECT_EQ(guide->CurrentStep(), Step::DRAG);
    quibblo::Beatboxer* first = DropOn(Icon(1), Guy(2));
    ASSERT_NE(first, nullptr);
    world.Tick(DT);
    EXPECT_EQ(guide->CurrentStep(), Step::SEND_AWAY);
    EXPECT_EQ(guide->Showing(), Hint::PERFORMER);

    // 2. Another drop does not end it; sending a performer away does.
    quibblo::Beatboxer* second = DropOn(Icon(2), Guy(4));
    ASSERT_NE(second, nullptr);
    Seconds(0.5f);
    EXPECT_EQ(guide->CurrentStep(), Step::SEND_AWAY);
    TapAway(second);
    world.Tick(DT);
    EXPECT_EQ(guide->CurrentStep(), Step::RING);
    EXPECT_EQ(guide->Showing(), Hint::DRAG) << "one more loop, first";
    EXPECT_EQ(guide->Saying(), "Drop one more loop. It waits for its turn!");

    // 3. A performer that starts at once (nothing sang) has no ring to watch: the step goes on.
    TapAway(first);
    Seconds(0.5f);
    ASSERT_TRUE(stage->currentBeatboxers.empty());
    Drop();
    Seconds(0.5f);
    EXPECT_EQ(guide->CurrentStep(), Step::RING);
    quibblo::Beatboxer* waiting = Drop();
    ASSERT_NE(waiting, nullptr);
    world.Tick(DT);
    ASSERT_TRUE(waiting->IsWaiting());
    EXPECT_EQ(guide->Showing(), Hint::RING);
    EXPECT_EQ(guide->Saying(), "It joins when the ring is full!");
    Seconds(1.0f);
    EXPECT_EQ(guide->CurrentStep(), Step::RING) << "still waiting";
    Seconds(4.0f);  // a loop is 4.8 s
    ASSERT_FALSE(waiting->IsWaiting());
    EXPECT_EQ(guide->CurrentStep(), Step::STOP_ALL);
    EXPECT_EQ(guide->Showing(), Hint::STOP_ALL);
    EXPECT_EQ(guide->Saying(), "Press the big button to stop everyone.");

    // 4. Only the stop-all ends it.
    TapAway(waiting);
    world.Tick(DT);
    EXPECT_EQ(guide->CurrentStep(), Step::STOP_ALL);
    EXPECT_FALSE(Stored().has_value()) << "nothing stored before the end";
    const int saves = prefs.SaveCount();
    stopAllButton->OnSubmit();
    world.Tick(DT);
    EXPECT_EQ(guide->CurrentStep(), Step::DONE);
    EXPECT_EQ(Stored(), 1);
    EXPECT_GT(prefs.SaveCount(), saves) << "saved when it changes";
    EXPECT_EQ(guide->Saying(), "You've got it! Have fun!");
    Seconds(3.1f);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    EXPECT_FALSE(guide->content->ActiveSelf());

    EXPECT_EQ(GuideLines(), (std::vector<std::string>{
                                "FirstRunGuide => step 1 of 4: drag a loop onto a character",
                                "FirstRunGuide => step 2 of 4: tap the performer to send it away",
                                "FirstRunGuide => step 3 of 4: drop one more loop and watch its wait ring",
                                "FirstRunGuide => step 4 of 4: press the stop-all button",
                                "FirstRunGuide => the guide is done: TutorialDone = 1"}));
}

class FirstRunGuideSkipTest : public FirstRunGuideTest, public ::testing::WithParamInterface<int> {};

TEST_P(FirstRunGuideSkipTest, SkipEndsEveryStepForGood) {
    StartGame();
    ReachStep(GetParam());
    EXPECT_EQ(guide->Showing() == Hint::NONE, false);
    skipObject->GetComponent<platform::Button>()->OnSubmit();
    EXPECT_EQ(guide->CurrentStep(), Step::DONE);
    EXPECT_FALSE(guide->content->ActiveSelf()) << "gone at once";
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(GuideLines().back(),
              "FirstRunGuide => skipped at step " + std::to_string(GetParam()) + ": TutorialDone = 1");
    // Playing on shows nothing, nor does the next start.
    Drop();
    Seconds(6.0f);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    FirstRunGuide* next = world.CreateGameObject("Next")->AddComponent<FirstRunGuide>();
    world.Tick(DT);
    EXPECT_EQ(next->CurrentStep(), Step::DONE);
}

INSTANTIATE_TEST_SUITE_P(AtEveryStep, FirstRunGuideSkipTest, ::testing::Values(1, 2, 3, 4));

TEST_F(FirstRunGuideTest, TheStoredKeyKeepsItAwayAndAskedForAgainItComesBackOnTheNextStage) {
    prefs.SetInt(quibblo::PlayerSettings::TUTORIAL_DONE_KEY, 1);
    StartGame();
    Seconds(2.0f);
    EXPECT_EQ(guide->CurrentStep(), Step::DONE);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    Drop();
    Seconds(1.0f);
    EXPECT_TRUE(GuideLines().empty());

    // The settings' button, while this stage is still there: not on it.
    settings->SetTutorialDone(false);
    EXPECT_EQ(Stored(), 0);
    Seconds(2.0f);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    EXPECT_EQ(
        GuideLines(),
        (std::vector<std::string>{"FirstRunGuide => shown again from the next stage: TutorialDone = 0"}));
    // The next stage made: from the first step.
    platform::GameObject* next = Stretched("Stage 2", canvas);
    next->AddComponent<quibblo::Conductor>();
    next->AddComponent<quibblo::Stage>();
    Seconds(1.5f);
    EXPECT_EQ(guide->CurrentStep(), Step::DRAG);
    EXPECT_EQ(guide->Saying(), "Drag a loop onto a friend!");
    EXPECT_EQ(GuideLines().back(), "FirstRunGuide => step 1 of 4: drag a loop onto a character");
}

TEST_F(FirstRunGuideTest, AKeyboardPlayerReadsTheKeys) {
    // Each step's words for the keys name the keys that do it; a pointer's name none.
    const struct {
        Step step;
        Hint hint;
        std::vector<std::string> keys;
    } cases[] = {{Step::DRAG, Hint::DRAG, {"Tab", "Enter", "arrows"}},
                 {Step::SEND_AWAY, Hint::PERFORMER, {"Tab", "Enter"}},
                 {Step::RING, Hint::DRAG, {"Tab", "Enter"}},
                 {Step::STOP_ALL, Hint::STOP_ALL, {"Space"}}};
    for (const auto& c : cases) {
        const std::string keys = FirstRunGuide::Words(c.step, c.hint, true);
        const std::string pointer = FirstRunGuide::Words(c.step, c.hint, false);
        for (const std::string& key : c.keys) {
            EXPECT_NE(keys.find(key), std::string::npos) << keys << " names " << key;
            EXPECT_EQ(pointer.find(key), std::string::npos) << pointer;
        }
    }
    EXPECT_STREQ(FirstRunGuide::Words(Step::RING, Hint::RING, true),
                 FirstRunGuide::Words(Step::RING, Hint::RING, false))
        << "waiting needs no key";

    // On the stage: the words follow the focus ring.
    platform::FocusNavigator* navigator =
        world.CreateGameObject("Focus")->AddComponent<platform::FocusNavigator>();
    StartGame();
    Seconds(1.5f);
    EXPECT_EQ(guide->Saying(), FirstRunGuide::Words(Step::DRAG, Hint::DRAG, false));
    navigator->Focus(&Icon(1)->GetGameObject());
    world.Tick(DT);
    ASSERT_TRUE(navigator->RingShown());
    EXPECT_EQ(guide->Saying(), FirstRunGuide::Words(Step::DRAG, Hint::DRAG, true));
    navigator->Focus(nullptr);
    world.Tick(DT);
    EXPECT_EQ(guide->Saying(), FirstRunGuide::Words(Step::DRAG, Hint::DRAG, false));
}

TEST_F(FirstRunGuideTest, ItStaysAwayUnderAPanelAndOnTheHorrorStageAndWaitsWhereItWas) {
    StartGame();
    ReachStep(2);
    panel->Show();
    world.Tick(DT);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    EXPECT_FALSE(guide->content->ActiveSelf());
    panel->Hide();
    world.Tick(DT);
    EXPECT_EQ(guide->Showing(), Hint::PERFORMER);
    EXPECT_EQ(guide->CurrentStep(), Step::SEND_AWAY);

    // The horror stage: nothing explains the scare, and sending its performers away ends nothing.
    stage->idleGuyPositionNeedSpawn = 3;
    world.Tick(DT);
    EXPECT_EQ(guide->Showing(), Hint::NONE);
    TapAway(stage->currentBeatboxers.back().Get());
    world.Tick(DT);
    EXPECT_EQ(guide->CurrentStep(), Step::SEND_AWAY);
}

// The game's own scene: over a first stage the hand and the words let every touch through to the stage
// (only the skip button takes one), and the guide is drawn under the menu.
class FirstRunGuideSceneTest : public ::testing::Test {
protected:
    FirstRunGuideSceneTest() {
        platform::Screen::Set(world, 1280, 720, 1);
        assets.decodePictures = false;  // nothing is drawn
        world.SetService<platform::Assets>(&assets);
        world.SetService<platform::PreferenceStore>(&prefs);
        prefs.SetInt("GDPR", 1);  // a grown-up past the age gate, on a first stage
        prefs.SetInt("PLAYER_YEAR_OLD", 30);
    }
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 240 + 0.5); i < n; ++i)
            world.Tick();
    }
    platform::GameObject* Find(const std::string& name) { return world.FindActiveByName(name); }

    platform::MemoryPreferenceStore prefs;
    platform::Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    platform::World world;
    platform::EventSystem events{world};
};

TEST_F(FirstRunGuideSceneTest, TheHandAndTheWordsLetEveryTouchThroughToTheStage) {
    ASSERT_TRUE(platform::LoadScene(world, assets, "scenes/main.json"));
    Seconds(2);
    quibblo::GameManager::Instance()->StartNewStage(1);
    quibblo::GameManager::Instance()->mainMenuPanel->Hide();
    Seconds(3);
    platform::GameObject* guideObject = Find("FirstRunGuide");
    ASSERT_NE(guideObject, nullptr);
    auto* guide = guideObject->GetComponent<FirstRunGuide>();
    ASSERT_EQ(guide->Showing(), Hint::DRAG);
    const auto inGuide = [guideObject](const platform::GameObject* g) {
        for (; g; g = g->GetParent())
            if (g == guideObject)
                return true;
        return false;
    };
    for (const char* name : {"GuideHand", "GuideWords", "GuideBubble"}) {
        const platform::Vector2 at = platform::FocusNavigator::ScreenRect(*Find(name)).Center();
        EXPECT_FALSE(inGuide(events.Raycast(at))) << name << " takes no touch";
    }
    const platform::Vector2 skip = platform::FocusNavigator::ScreenRect(*Find("GuideSkipButton")).Center();
    EXPECT_TRUE(inGuide(events.Raycast(skip)));
    // The menu over the stage covers the guide too.
    quibblo::GameManager::Instance()->mainMenuPanel->Show();
    world.Tick();
    EXPECT_EQ(guide->Showing(), Hint::NONE);
}

}  // namespace
