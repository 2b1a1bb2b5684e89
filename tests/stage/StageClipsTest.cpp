// A stage that opens with its pictures only (the page streams its performers' clips in behind it): its
// clips are fetched one performer at a time in the order of the loop bar, a picked-up icon's first; an
// icon whose clips are coming shows a ring; a drop before they are in waits with its character in place
// and its performer joins on the first loop start after they arrive. Where every file is installed (the
// desktop), nothing of this shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/FlowFixture.h"
#include "platform/ui/Image.h"
#include "stage/Conductor.h"
#include "support/ScriptedDownloads.h"

using namespace platform;
using quibblo::LoopIcon;
using quibblo::Stage;

namespace {

/// A loop bar of icons 1, 2, 3 and the ghost (999), in that order.
std::string StageWithThreeIcons() {
    std::string json = flowtest::StageJson("One", false);
    std::string more;
    for (int id : {2, 3})
        more += R"({ "name": "LoopIcon )" + std::to_string(id) + R"(", "rect": { "pos": [)" +
                std::to_string(-600 + 100 * id) + R"(, 0], "size": [120, 120] }, "components": [
        { "type": "Image" }, { "type": "LoopIcon", "ID": )" +
                std::to_string(id) + R"(, "icon": "LoopBar/LoopIcon )" + std::to_string(id) + R"(" } ] }, )";
    json.insert(json.find(R"({ "name": "LoopIcon 999")"), more);
    return json;
}

class StageClipsTest : public flowtest::FlowFixture {
protected:
    StageClipsTest() { Write("stage_1.json", StageWithThreeIcons()); }

    /// Stage 1 open on its pictures alone (the dark stage's pictures in too), with the clip downloads
    /// given here in.
    void OpenStageOne(const std::vector<std::string>& clipsIn = {}) {
        world.SetService<AssetDownloads>(&downloads);
        downloads.Set("stage1", DownloadState::READY, 1000);
        downloads.Set("stage2", DownloadState::READY, 1000);
        for (const std::string& group : clipsIn)
            downloads.Set(group, DownloadState::READY, 1000);
        Load();
        Click("Stage1Button");
        ASSERT_EQ(CurrentMark(), "One") << "the stage opens before its clips";
        Run(DT);  // its first frame
    }
    LoopIcon* Icon(int id) const {
        return CurrentStage()
            ->GetGameObject()
            .Find("LoopBar/LoopIcon " + std::to_string(id))
            ->GetComponent<LoopIcon>();
    }
    /// The icon's ring's fill, or -1 while it shows none.
    float Ring(int id) const {
        Image* ring = Icon(id)->ClipsRing();
        return ring ? ring->fillAmount : -1.0f;
    }
    void PickUp(int id) {
        PointerEventData data;
        Icon(id)->OnBeginDrag(data);
    }
    void Let(int id) {
        PointerEventData data;
        Icon(id)->OnEndDrag(data);
    }

    test::ScriptedDownloads downloads;
};

TEST_F(StageClipsTest, TheStageOpensOnItsPicturesAndItsClipsComeOneAtATimeInTheOrderOfTheLoopBar) {
    OpenStageOne();
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01"})) << "one download at a time";
    for (int id : {1, 2, 3, Stage::HORROR_ICON_ID})
        EXPECT_EQ(Ring(id), 0.0f) << "icon " << id << " shows its ring, empty";

    downloads.Set("stage1.p01", DownloadState::DOWNLOADING, 500);
    Run(0.2f);
    EXPECT_FLOAT_EQ(Ring(1), 0.5f);
    EXPECT_EQ(Ring(2), 0.0f);

    downloads.Set("stage1.p01", DownloadState::READY, 1000);
    Run(0.2f);
    EXPECT_EQ(Ring(1), -1.0f) << "its clips are in: no ring";
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01", "stage1.p02"}));

    // A failed download does not hold up the rest, and is asked for again after them.
    downloads.Set("stage1.p02", DownloadState::FAILED);
    Run(0.1f);
    EXPECT_TRUE(log.Contains("Stage => the clips stage1.p02 did not come: they are asked for again"));
    downloads.Set("stage1.p03", DownloadState::READY, 1000);
    Run(0.1f);
    downloads.Set("stage2.p20", DownloadState::READY, 1000);
    Run(4.0f);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01", "stage1.p02", "stage1.p03",
                                                           "stage2.p20", "stage1.p02"}))
        << "the ghost's are the horror performer's of the dark stage, last in the bar";
    EXPECT_EQ(Ring(2), 0.0f);
    EXPECT_EQ(Ring(Stage::HORROR_ICON_ID), -1.0f);

    // Failing again, it waits twice as long each time: a page gone offline does not ask all the time.
    downloads.fetched.clear();
    downloads.Set("stage1.p02", DownloadState::FAILED);
    Run(5.0f);
    EXPECT_TRUE(downloads.fetched.empty()) << "not within 5 s of a second failure";
    Run(1.5f);
    EXPECT_EQ(downloads.fetched, std::vector<std::string>{"stage1.p02"}) << "6 s after it";
}

TEST_F(StageClipsTest, APickedUpIconsClipsGoToTheFrontAndComeNext) {
    OpenStageOne();
    PickUp(3);
    Let(3);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01"})) << "the one under way goes on";
    downloads.Set("stage1.p01", DownloadState::READY, 1000);
    Run(DT);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01", "stage1.p03"}));
    downloads.Set("stage1.p03", DownloadState::READY, 1000);
    Run(DT);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p01", "stage1.p03", "stage1.p02"}));

    // Picked up while its failure is waited out and nothing else comes in, its clips are asked for at once.
    downloads.Set("stage2.p20", DownloadState::READY, 1000);
    downloads.Set("stage1.p02", DownloadState::FAILED);
    Run(DT);
    downloads.fetched.clear();
    PickUp(2);
    Let(2);
    EXPECT_EQ(downloads.fetched, (std::vector<std::string>{"stage1.p02"}));
}

TEST_F(StageClipsTest, ADropBeforeItsClipsWaitsInPlaceAndItsPerformerJoinsOnTheFirstLoopStartAfterThey) {
    OpenStageOne({"stage1.p01"});
    Drop(1, 1);
    Run(0.5f);
    Stage& stage = *CurrentStage();
    ASSERT_EQ(stage.currentBeatboxers.size(), 1u);
    ASSERT_TRUE(stage.conductor->isPlaying);

    Drop(2, 3);
    EXPECT_TRUE(log.Contains("Stage => loop icon 2 waits for its clips on guy 3"));
    EXPECT_EQ(stage.currentBeatboxers.size(), 1u) << "no performer without its clips";
    EXPECT_TRUE(stage.idleGuyList[2]->isShown) << "the character stays in place";
    EXPECT_FALSE(Icon(2)->enable) << "the icon is taken";
    EXPECT_EQ(Ring(2), 0.0f);
    Drop(3, 3);
    EXPECT_EQ(stage.waitingDrops.size(), 1u) << "a character that waits takes no other drop";
    EXPECT_EQ(stage.currentBeatboxers.size(), 1u);

    Run(0.7f);  // into the middle of a loop
    downloads.Set("stage1.p02", DownloadState::READY, 1000);
    const double arrived = world.GameTime();
    const double loopSeconds = stage.conductor->beatLength * stage.conductor->beatsPerLoop;
    double previousTimer = stage.conductor->loopTIMER;
    double loopStart = -1;
    double joined = -1;
    for (int tick = 0; tick < 400 && joined < 0; ++tick) {
        world.Tick(DT);
        if (loopStart < 0 && stage.conductor->loopTIMER < previousTimer)
            loopStart = world.GameTime();
        previousTimer = stage.conductor->loopTIMER;
        if (stage.currentBeatboxers.size() == 2 && stage.currentBeatboxers[1]->isFirsLoopPlayed)
            joined = world.GameTime();
        if (loopStart < 0 && stage.currentBeatboxers.size() == 2) {
            EXPECT_FALSE(stage.currentBeatboxers[1]->isFirsLoopPlayed) << "nothing off the beat";
        }
    }
    EXPECT_TRUE(log.Contains("Stage => the clips of loop icon 2 are in: its performer joins on guy 3"));
    ASSERT_GT(joined, 0) << "the performer joined";
    EXPECT_DOUBLE_EQ(joined, loopStart) << "on the first loop start after its clips came";
    EXPECT_LT(joined - arrived, loopSeconds);
    const std::string told = log.Texts(LogLevel::INFO).back();
    EXPECT_EQ(told.substr(0, told.find(',')),
              "Stage => loop icon 2 joins on the loop start 1.0000 loops into the rhythm")
        << "the log tells where the join fell, for the page's test";
    EXPECT_FALSE(stage.idleGuyList[2]->isShown) << "the performer has the character's place";
    EXPECT_EQ(stage.currentBeatboxers[1]->GetGameObject().GetName(), "Beatboxer 3");
    EXPECT_EQ(Ring(2), -1.0f);
}

TEST_F(StageClipsTest, StoppingTheMixGivesUpADropThatWaits) {
    OpenStageOne();
    Drop(2, 3);
    ASSERT_EQ(CurrentStage()->waitingDrops.size(), 1u);
    CurrentStage()->StopAllLoops();
    EXPECT_TRUE(Icon(2)->enable) << "the icon is back";
    downloads.Set("stage1.p02", DownloadState::READY, 1000);
    Run(1.0f);
    EXPECT_TRUE(CurrentStage()->currentBeatboxers.empty()) << "no performer comes after the stop";
    EXPECT_TRUE(CurrentStage()->idleGuyList[2]->isShown);
}

TEST_F(StageClipsTest, WhereEveryFileIsInstalledNothingIsFetchedNoRingShowsAndADropPerformsAtOnce) {
    Load();  // the platform's own downloads: on the desktop every file is there
    Click("Stage1Button");
    Run(DT);
    for (int id : {1, 2, 3, Stage::HORROR_ICON_ID})
        EXPECT_EQ(Ring(id), -1.0f);
    EXPECT_TRUE(CurrentStage()->clipQueue.empty());
    Drop(2, 3);
    EXPECT_EQ(CurrentStage()->currentBeatboxers.size(), 1u);
    EXPECT_TRUE(CurrentStage()->waitingDrops.empty());
}

}  // namespace
