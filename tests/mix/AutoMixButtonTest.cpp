// The die: one new performer a loop, a performer of each missing group first, never one already on the
// stage, only from enabled icons, and it stops when the stage is full or the player says so.
#include "mix/AutoMixButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "stage/StageFixture.h"

namespace {

using quibblo::AutoMixButton;

constexpr float DT = 1.0f / 240;
constexpr float LOOP = 60.0f / 200 * 16;  // the fixture's default tempo

class AutoMixButtonTest : public stagetest::StageFixture {
protected:
    // Icons 1-12: beats 1-5, effects 6-10, melodies 11-12, and the horror icon, which the die never takes.
    void Make(int guys, std::vector<int> iconIds) {
        stagetest::StageOptions o;
        o.performerTemplates = 12;
        o.totalGuys = guys;
        o.iconIds = std::move(iconIds);
        Build(o);
        platform::GameObject* go = world.CreateGameObject("AutoMixButton", stageObject);
        die = go->AddComponent<AutoMixButton>();
        Run(1, DT);  // the characters have risen
    }
    std::vector<int> OnStage() const {
        std::vector<int> ids;
        for (const auto& b : stage->currentBeatboxers)
            ids.push_back(b->selectedLoopIcon->ID);
        return ids;
    }
    static int Group(int id) { return (id - 1) / 5; }

    AutoMixButton* die = nullptr;
};

TEST_F(AutoMixButtonTest, FillsOnePerformerALoopWithEachGroupFirstAndNeverTwiceTheSame) {
    Make(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, quibblo::Stage::HORROR_ICON_ID});
    ASSERT_NE(DropOn(Icon(1), Guy(4)), nullptr);  // the player's beat
    Icon(7)->Disable();                           // an icon the player cannot use now
    Run(0.5f, DT);
    die->Toggle();
    EXPECT_EQ(OnStage().size(), 2u) << "the first drop is at once";
    std::vector<std::size_t> counts;
    for (int loop = 0; loop < 6; ++loop) {
        Run(LOOP, DT);
        counts.push_back(OnStage().size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 4, 5, 6, 7, 7}));
    EXPECT_FALSE(die->IsFilling()) << "a full stage ends the filling";

    const std::vector<int> ids = OnStage();
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "a performer twice";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), 0) << "a disabled icon was used";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), quibblo::Stage::HORROR_ICON_ID), 0);
    // After the player's beat, the two missing groups come first, in either order.
    EXPECT_EQ(std::set<int>({Group(ids[1]), Group(ids[2])}), (std::set<int>{1, 2}));
    for (const auto& guy : stage->idleGuyList)
        EXPECT_FALSE(guy->isShown);
}

TEST_F(AutoMixButtonTest, EndsWhenPressedAgainOrWhenNoIconIsLeft) {
    struct Case {
        const char* what;
        std::vector<int> icons;
        bool pressAgain;
        std::size_t performers;  // after three loops
    };
    const Case cases[] = {
        {"a second press ends it", {1, 2, 3, 4, 5, 6}, true, 1},
        {"two icons for seven characters", {1, 6}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage = nullptr;
        world.Destroy(canvas);
        Run(0.1f, DT);
        icons.clear();
        performerTemplates.clear();
        Make(7, c.icons);
        die->Toggle();
        if (c.pressAgain)
            die->Toggle();
        Run(3 * LOOP, DT);
        EXPECT_EQ(OnStage().size(), c.performers);
        EXPECT_FALSE(die->IsFilling());
    }
}

}  // namespace
