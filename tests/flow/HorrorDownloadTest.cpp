// Horror mode when the dark stage's files are not on the device yet (the page downloads each stage's files
// when they are first wanted): a stage with a ghost fetches them behind it, a ghost dropped before they are
// in keeps the cover up with their progress and builds the horror stage once they come, and a download that
// fails says so on the cover and leaves the player on the stage they were on, never on the menu.
#include <gtest/gtest.h>

#include <string>

#include "common/PlayerSettings.h"
#include "flow/FlowFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/ScriptedDownloads.h"

using namespace platform;
using quibblo::ScreenBlocker;
using quibblo::Stage;

namespace {

class HorrorDownloadTest : public flowtest::FlowFixture {
protected:
    /// Stage 1 open with a performer singing, the dark stage's pictures in `horror`'s state and the horror
    /// performer's clips in `horrorClips`'s.
    void OpenStageOne(DownloadState horror, DownloadState horrorClips = DownloadState::NOT_STARTED) {
        world.SetService<AssetDownloads>(&downloads);
        downloads.Set("stage1", DownloadState::READY);
        downloads.Set("stage1.p01", DownloadState::READY);
        downloads.Set("stage2", horror);
        if (horrorClips != DownloadState::NOT_STARTED)
            downloads.Set("stage2.p20", horrorClips);
        Load();
        Click("Stage1Button");
        Run(1.0f);
        Drop(1, 2);
        Run(0.2f);
        ASSERT_EQ(CurrentMark(), "One");
    }
    GameObject* Progress() const { return world.GetRoot(0)->Find("UI/ScreenBlocker/Content/Progress"); }
    std::string ProgressText() const {
        return Progress()->ActiveSelf() ? Progress()->Find("Label")->GetComponent<Text>()->GetText() : "";
    }
    float Ring() const { return Progress()->Find("Ring")->GetComponent<Image>()->fillAmount; }

    test::ScriptedDownloads downloads;
};

TEST_F(HorrorDownloadTest, AStageWithAGhostFetchesTheDarkStagesFilesBehindItButNotInSafeMode) {
    OpenStageOne(DownloadState::NOT_STARTED);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage2", "stage2.p20"}))
        << "its pictures, and the horror performer's clips as the last of the bar's";

    world.UnloadScene();
    world.Tick(DT);
    downloads.fetched.clear();
    prefs.SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, 1);
    OpenStageOne(DownloadState::NOT_STARTED);
    EXPECT_TRUE(downloads.fetched.empty()) << "no ghost to call for it in safe mode";
}

TEST_F(HorrorDownloadTest,
       AGhostDroppedBeforeTheFilesAreInWaitsUnderTheCoverAndBuildsTheHorrorStageWhenTheyCome) {
    OpenStageOne(DownloadState::DOWNLOADING, DownloadState::DOWNLOADING);
    Ref<Stage> old(CurrentStage());
    Drop(Stage::HORROR_ICON_ID, 5);
    EXPECT_EQ(Count("GameManager => HandleAllLoopsStopedEvent"), 1u) << "the mix stops at once";
    Run(0.3f);
    EXPECT_TRUE(ScreenBlocker::Instance->isShown());
    EXPECT_EQ(CurrentStage(), old.Get()) << "the stage stays under the cover while the files come";
    EXPECT_EQ(ProgressText(), "The lights are going out... 0%");

    // The dark stage's pictures and its horror performer's clips, told together.
    downloads.Set("stage2", DownloadState::DOWNLOADING, 420);
    downloads.Set("stage2.p20", DownloadState::DOWNLOADING, 420);
    Run(0.1f);
    EXPECT_EQ(ProgressText(), "The lights are going out... 42%");
    EXPECT_FLOAT_EQ(Ring(), 0.42f);
    Run(5.0f);
    EXPECT_TRUE(ScreenBlocker::Instance->isShown()) << "a slow download keeps the cover up";

    downloads.Set("stage2", DownloadState::READY, 1000);
    Run(0.5f);
    EXPECT_EQ(CurrentStage(), old.Get()) << "no horror stage before its performer's clips are in";
    EXPECT_EQ(ProgressText(), "The lights are going out... 71%");

    downloads.Set("stage2.p20", DownloadState::READY, 1000);
    Run(0.1f);
    ASSERT_EQ(CurrentMark(), "Two");
    EXPECT_FALSE(old);
    ASSERT_EQ(CurrentStage()->currentBeatboxers.size(), 1u);
    EXPECT_EQ(CurrentStage()->currentBeatboxers[0]->GetGameObject().GetName(), "Beatboxer 5");
    Run(1.5f);
    EXPECT_FALSE(ScreenBlocker::Instance->isShown());
    EXPECT_FALSE(Shown("MainMenu"));
}

TEST_F(HorrorDownloadTest, AFailedDownloadSaysSoAndLeavesThePlayerOnTheirStageWithItsMixStopped) {
    OpenStageOne(DownloadState::DOWNLOADING);
    Ref<Stage> old(CurrentStage());
    Drop(Stage::HORROR_ICON_ID, 5);
    Run(0.3f);
    downloads.Set("stage2", DownloadState::FAILED);
    Run(0.1f);
    EXPECT_EQ(ProgressText(), "The dark stage could not be downloaded");
    EXPECT_TRUE(log.Contains("GameManager => the files of stage 2 did not come: no horror mode"));
    Run(3.0f);
    EXPECT_FALSE(ScreenBlocker::Instance->isShown());
    ASSERT_EQ(CurrentStage(), old.Get()) << "back on the stage they came from";
    EXPECT_FALSE(Shown("MainMenu")) << "never the menu";
    EXPECT_TRUE(CurrentStage()->currentBeatboxers.empty()) << "its mix stopped";
    EXPECT_FALSE(CurrentStage()->selectedIdleGuy) << "the ghost's character is no longer chosen";

    // The stage plays on: a drop makes a performer, and a second ghost tries the download again.
    Drop(1, 3);
    Run(0.2f);
    EXPECT_EQ(CurrentStage()->currentBeatboxers.size(), 1u);
    downloads.fetched.clear();
    Drop(Stage::HORROR_ICON_ID, 4);
    Run(0.3f);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage2", "stage2.p20"}))
        << "the pictures again, and the performer's clips the stage had asked for already";
}

}  // namespace
