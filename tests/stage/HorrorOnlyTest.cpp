// A part that belongs to horror mode: gone in safe mode when it is made, its stand-in shown instead; a
// part made to follow the switch (the menu's) swaps back and forth with it, also when it was made hidden
// and when the age gate switches safe mode on; a stage's part keeps what it was made with. A neighbour that
// closes the part's gap stands moved exactly while the part is gone.
#include "stage/HorrorOnly.h"

#include <gtest/gtest.h>

#include "common/PlayerSettings.h"
#include "platform/core/World.h"
#include "platform/services/MemoryPreferenceStore.h"

using namespace platform;

namespace quibblo {
namespace {

class HorrorOnlyTest : public ::testing::Test {
protected:
    HorrorOnlyTest() { world.SetService<PreferenceStore>(&prefs); }

    void Make(bool safe, bool followSwitch) {
        prefs.SetInt(PlayerSettings::SAFE_MODE_KEY, safe ? 1 : 0);
        settings = world.CreateGameObject("PlayerSettings")->AddComponent<PlayerSettings>();
        standIn = world.CreateGameObject("StandIn");
        standIn->SetActive(false);
        neighbour = world.CreateGameObject("Neighbour");
        neighbour->GetTransform().anchoredPosition = {10, 20};
        part = world.CreateGameObject("Part");
        part->SetActive(false);
        HorrorOnly* marker = part->AddComponent<HorrorOnly>();
        marker->standIn = standIn;
        marker->followSwitch = followSwitch;
        marker->closeUp = {neighbour};
        marker->closeUpShift = {35, 0};
        part->SetActive(true);
        world.Tick();
    }
    // True when the horror part shows and its stand-in does not; fails when both or neither show, or
    // when the neighbour does not stand where the part's state puts it.
    bool HorrorShown() {
        EXPECT_NE(part->ActiveSelf(), standIn->ActiveSelf()) << "exactly one of the two is shown";
        const Vector2 at = neighbour->GetTransform().anchoredPosition;
        EXPECT_EQ(at.x, part->ActiveSelf() ? 10 : 45)
            << "the neighbour closes the gap while the part is gone";
        EXPECT_EQ(at.y, 20);
        return part->ActiveSelf();
    }

    MemoryPreferenceStore prefs;
    World world;
    PlayerSettings* settings = nullptr;
    GameObject* part = nullptr;
    GameObject* standIn = nullptr;
    GameObject* neighbour = nullptr;
};

TEST_F(HorrorOnlyTest, IsSettledAsItIsMadeAndFollowsTheSwitchOnlyWhenAskedTo) {
    const struct {
        bool safe, followSwitch;
        bool shownAfterSwitch;  // after safe mode is switched the other way
    } cases[] = {
        {false, false, true},
        {true, false, false},
        {false, true, false},
        {true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "safe " << c.safe << ", follows " << c.followSwitch);
        Make(c.safe, c.followSwitch);
        EXPECT_EQ(HorrorShown(), !c.safe);
        settings->SetSafeMode(!c.safe);
        world.Tick();
        EXPECT_EQ(HorrorShown(), c.shownAfterSwitch);
        settings->SetSafeMode(!c.safe);  // switched to what it is: nothing changes
        EXPECT_EQ(HorrorShown(), c.shownAfterSwitch);
        world.Destroy(part);
        world.Destroy(standIn);
        world.Destroy(neighbour);
        world.Destroy(&settings->GetGameObject());
        world.Tick();
    }
}

TEST_F(HorrorOnlyTest, TheAgeGatesSwitchReachesAPartThatFollowsIt) {
    Make(false, true);
    PlayerSettings::SwitchSafeModeOn(world);
    EXPECT_FALSE(HorrorShown());
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_EQ(prefs.GetInt(PlayerSettings::SAFE_MODE_KEY, 0), 1);
}

TEST_F(HorrorOnlyTest, APartGoneBeforeTheSettingsHearsNoMoreOfThem) {
    Make(true, true);
    world.Destroy(part);
    world.Tick();
    // A part still subscribed would be called after its end (the sanitizer run catches that) and hide
    // its stand-in.
    settings->SetSafeMode(false);
    EXPECT_TRUE(standIn->ActiveSelf());
}

}  // namespace
}  // namespace quibblo
