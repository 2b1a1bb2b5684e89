// A stage card whose files are not on the device: picking it fetches them with a bar on the card, the stage
// opens once they are in, a failure says so and the next pick tries again, and only the stage picked last
// opens.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flow/FlowFixture.h"
#include "platform/files/AssetDownloads.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/ScriptedDownloads.h"
#include "ui/StageDownload.h"

using namespace platform;
using quibblo::StageDownload;

namespace {

class StageDownloadTest : public flowtest::FlowFixture {
protected:
    void LoadWithDownloads() {
        world.SetService<AssetDownloads>(&downloads);
        // The cards wait for what draws a stage; the performers' clips, streamed behind, are in here.
        for (const char* clips : {"stage1.p01", "stage2.p01", "stage2.p20", "stage4.p01"})
            downloads.Set(clips, DownloadState::READY, 1000);
        flowtest::FlowOptions o;
        o.stageDownloads = true;
        Load(o);
    }
    GameObject* Card(int stage) const {
        return world.GetRoot(0)->Find("UI/MainMenu/Content/Stage" + std::to_string(stage) + "Button");
    }
    bool BarShown(int stage) const { return Card(stage)->Find("Bar")->ActiveSelf(); }
    float Fill(int stage) const { return Card(stage)->Find("Bar/Fill")->GetComponent<Image>()->fillAmount; }
    /// The card's label, or "" while it is hidden.
    std::string Status(int stage) const {
        GameObject* status = Card(stage)->Find("Status");
        return status->ActiveSelf() ? status->Find("Text")->GetComponent<Text>()->GetText() : "";
    }

    platform::test::ScriptedDownloads downloads;
};

TEST_F(StageDownloadTest, APickedStageOpensOnceItsFilesAreInWithTheBarFillingMeanwhile) {
    const struct {
        int stage;
        const char* group;
        const char* mark;
    } cases[] = {{1, "stage1", "One"}, {2, "stage2", "Two"}, {4, "stage4", "Four"}};
    LoadWithDownloads();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_FALSE(BarShown(c.stage)) << "nothing is shown before the card is picked";
        EXPECT_EQ(Status(c.stage), "");

        Click("Stage" + std::to_string(c.stage) + "Button");
        EXPECT_EQ(downloads.fetched.back(), c.group);
        EXPECT_EQ(CurrentStage(), nullptr) << "no stage before its files are in";
        EXPECT_TRUE(Shown("MainMenu"));
        EXPECT_TRUE(BarShown(c.stage));
        EXPECT_EQ(Status(c.stage), "Loading 0%");

        downloads.Set(c.group, DownloadState::DOWNLOADING, 425);
        Run(DT);
        EXPECT_FLOAT_EQ(Fill(c.stage), 0.425f);
        EXPECT_EQ(Status(c.stage), "Loading 42%");
        EXPECT_EQ(CurrentStage(), nullptr);

        downloads.Set(c.group, DownloadState::READY, 1000);
        Run(DT);
        EXPECT_EQ(CurrentMark(), c.mark);
        EXPECT_FALSE(Shown("MainMenu"));
        EXPECT_FALSE(BarShown(c.stage));
        EXPECT_EQ(Status(c.stage), "");
        Run(DT);  // the stage's first frame wires its exit
        Click("ExitButton");
        Run(0.5f);
    }
    // Stage 1's ghost has the dark stage's files fetched behind it; the card of stage 2 joins that download.
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1", "stage2", "stage2", "stage4"}))
        << "one fetch for each whole download, and stage 2's behind stage 1";
}

TEST_F(StageDownloadTest, AFailedDownloadIsToldOnTheCardAndTheNextPickTriesAgain) {
    LoadWithDownloads();
    Click("Stage2Button");
    downloads.Set("stage2", DownloadState::DOWNLOADING, 600);
    Run(DT);
    downloads.Set("stage2", DownloadState::FAILED, 600);
    Run(DT);
    EXPECT_EQ(Status(2), StageDownload::FAILED_TEXT);
    EXPECT_FALSE(BarShown(2)) << "no bar stands still at a part that will not come";
    EXPECT_EQ(CurrentStage(), nullptr) << "nothing half downloaded is opened";
    Run(1.0f);
    EXPECT_EQ(CurrentStage(), nullptr);

    Click("Stage2Button");
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage2", "stage2"}));
    EXPECT_EQ(Status(2), "Loading 0%");
    EXPECT_TRUE(BarShown(2));
    downloads.Set("stage2", DownloadState::READY, 1000);
    Run(DT);
    EXPECT_EQ(CurrentMark(), "Two");
}

TEST_F(StageDownloadTest, OnlyTheStagePickedLastOpens) {
    LoadWithDownloads();
    Click("Stage1Button");
    Click("Stage2Button");
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1", "stage2"})) << "both come in";
    downloads.Set("stage1", DownloadState::READY, 1000);
    Run(DT);
    EXPECT_EQ(CurrentStage(), nullptr) << "the player has picked stage 2 since";
    EXPECT_FALSE(BarShown(1));

    // A stage whose files are there opens in the click, and a download that ends later changes nothing.
    downloads.Set("stage4", DownloadState::READY, 1000);
    Click("Stage4Button");
    EXPECT_EQ(CurrentMark(), "Four");
    downloads.Set("stage2", DownloadState::READY, 1000);
    Run(DT);
    EXPECT_EQ(CurrentMark(), "Four");

    // Back on the menu, a stage fetched before opens in the click.
    Click("ExitButton");
    Run(0.5f);
    Click("Stage1Button");
    EXPECT_EQ(CurrentMark(), "One");
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1", "stage2", "stage2"}))
        << "stage 4's ghost joined stage 2's download; once that is in, nothing is fetched behind stage 1";
}

TEST_F(StageDownloadTest, NoStageIsMadeBeforeItsFilesAreInWhoeverAsks) {
    // A kept mix, the horror switch or a shortcut asks the game manager directly, past the cards.
    LoadWithDownloads();
    gameManager->StartNewStage(4);
    EXPECT_EQ(CurrentStage(), nullptr);
    EXPECT_TRUE(log.Contains("GameManager => the files of stage 4 are not in yet: no stage is made"));
    EXPECT_EQ(downloads.fetched, std::vector<std::string>{"stage4"}) << "asked for, for the next try";
    downloads.Set("stage4", DownloadState::READY, 1000);
    gameManager->StartNewStage(4);
    EXPECT_EQ(CurrentMark(), "Four");
}

TEST_F(StageDownloadTest, WhereTheFilesAreInstalledTheCardOpensItsStageInTheClick) {
    flowtest::FlowOptions o;
    o.stageDownloads = true;
    Load(o);  // no downloads service: the platform's own, and on the desktop every file is there
    EXPECT_TRUE(AssetDownloads::Of(world).IsReady("stage1"));
    Click("Stage1Button");
    EXPECT_EQ(CurrentMark(), "One");
    EXPECT_FALSE(BarShown(1));
}

}  // namespace
