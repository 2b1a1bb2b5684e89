// Tweens: the three properties, easing from the value at the start, and targets that go away.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace platform;

TEST(TweenTest, MovesEachPropertyFromWhereItWasToTheTarget) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    parent->GetTransform().anchoredPosition = {100, 0};
    GameObject* g = world.CreateGameObject("g", parent);
    g->GetTransform().anchoredPosition = {10, 20};
    g->GetTransform().localScale = {1.2f, 1.2f, 1.2f};
    world.Tweens().LocalScale(*g, {1, 1, 1}, 0.1f);
    world.Tweens().AnchoredPosition(*g, {30, 20}, 0.2f, Ease::Linear);
    world.Tick(0.05f);
    EXPECT_GT(g->GetTransform().localScale.x, 1.0f);
    EXPECT_LT(g->GetTransform().localScale.x, 1.2f);
    EXPECT_FLOAT_EQ(g->GetTransform().anchoredPosition.x, 15) << "a quarter of the way, linearly";
    world.Tick(0.05f);
    EXPECT_EQ(g->GetTransform().localScale, (Vector3{1, 1, 1})) << "exactly the target at the end";
    world.Tick(0.1f);
    EXPECT_EQ(g->GetTransform().anchoredPosition, (Vector2{30, 20}));
    EXPECT_EQ(world.Tweens().Count(), 0u);

    // World positions are targets in world space, whatever the parent.
    world.Tweens().WorldPosition(*g, {0, 0, 0}, 0.1f);
    world.Tick(0.1f);
    EXPECT_EQ(g->GetTransform().GetWorldPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(g->GetTransform().anchoredPosition, (Vector2{-100, 0}));
}

TEST(TweenTest, ADurationOfZeroSetsTheTargetAtOnce) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    world.Tweens().WorldPosition(*g, {5, 6, 0}, 0);
    EXPECT_EQ(g->GetTransform().GetWorldPosition(), (Vector3{5, 6, 0}));
    EXPECT_EQ(world.Tweens().Count(), 0u);
}

TEST(TweenTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    world.Tweens().AnchoredPosition(*g, {100, 0}, 1.0f);
    world.Destroy(g);
    world.Tick(0.1f);  // the tween writes, then the object goes at the end of the tick
    world.Tick(0.1f);  // the target is gone: the tween ends without touching freed memory
    EXPECT_EQ(world.Tweens().Count(), 0u);
}

TEST(TweenTest, EasingCurvesStartAtZeroAndEndAtOne) {
    for (EaseFunction f :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBack}) {
        EXPECT_NEAR(f(0), 0, 1e-6);
        EXPECT_NEAR(f(1), 1, 1e-6);
    }
    EXPECT_GT(Ease::OutQuad(0.5f), 0.5f) << "the default eases out: fast, then settling";
}
