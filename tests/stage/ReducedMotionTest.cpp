// Reduced motion ("ReducedMotion" = 1): the characters blink but never glance around, and the big slides
// become fades in place that keep the slide's timing to the tick, so that the rest of the game cannot
// tell them apart: a leaving performer fades where it stands and gives its icon and character back on
// the tick the slide would have; a returning character fades in where it stands.
#include <gtest/gtest.h>

#include <algorithm>

#include "StageFixture.h"
#include "common/PlayerSettings.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;

namespace {

class ReducedMotionTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        Build();
        Run(1.0f, DT);  // the row has risen
    }
    void Reduce(bool on) {
        PreferenceStore::Of(world).SetInt(quibblo::PlayerSettings::REDUCED_MOTION_KEY, on ? 1 : 0);
    }
    /// Ticks from a performer's stop to its icon's "Enable()" line, with the performer's look each tick.
    struct Leaving {
        int ticks = 0;
        std::vector<float> y, alpha;
    };
    Leaving Stop(quibblo::Beatboxer* b, int iconId) {
        Leaving out;
        const std::string given = "LoopIcon " + std::to_string(iconId) + "  =>  Enable()";
        const Image* body = b->GetGameObject().GetComponent<Image>();
        b->StopPerforming();
        auto GivenBack = [&] {
            const auto lines = Info();
            return std::find(lines.begin(), lines.end(), given) != lines.end();
        };
        while (!GivenBack() && out.ticks < 200) {
            world.Tick(DT);
            ++out.ticks;
            out.y.push_back(b->GetTransform().anchoredPosition.y);
            out.alpha.push_back(body->DrawnColor().a);
        }
        return out;
    }
    static constexpr float DT = 1.0f / 240.0f;
};

TEST_F(ReducedMotionTest, ALeavingPerformerFadesWhereItStandsAndGivesBackOnTheSlidesTick) {
    quibblo::Beatboxer* sliding = DropOn(Icon(1), Guy(2));
    world.Tick(DT);
    const Leaving slide = Stop(sliding, 1);
    EXPECT_LT(slide.y[static_cast<std::size_t>(slide.ticks / 2)], -500)
        << "without reduced motion it slides down";

    Reduce(true);
    quibblo::Beatboxer* fading = DropOn(Icon(2), Guy(5));
    world.Tick(DT);
    const float standsAt = fading->GetTransform().anchoredPosition.y;
    const Leaving fade = Stop(fading, 2);
    EXPECT_EQ(fade.ticks, slide.ticks) << "the icon and the character come back on the same tick";
    const int slideTicks = static_cast<int>(0.3f / DT);
    for (int i = 0; i + 1 < slideTicks; ++i) {
        EXPECT_FLOAT_EQ(fade.y[static_cast<std::size_t>(i)], standsAt) << "tick " << i;
        if (i > 0) {
            EXPECT_LT(fade.alpha[static_cast<std::size_t>(i)], fade.alpha[static_cast<std::size_t>(i - 1)]);
        }
    }
    EXPECT_FLOAT_EQ(fade.alpha.back(), 0);
    EXPECT_FLOAT_EQ(fade.y.back(), -2000) << "unseen, it ends where the slide would";

    // Its character comes back fading in where it stands, instead of rising from below.
    quibblo::IdleGuy* guy = Guy(5);
    EXPECT_EQ(guy->GetTransform().anchoredPosition, guy->PerformingPosition());
    const CanvasGroup* group = guy->GetGameObject().GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_LT(group->Alpha(), 0.1f);
    Run(0.3f, DT);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(ReducedMotionTest, CharactersStillBlinkButNeverGlanceAround) {
    std::vector<Animator*> animators;
    for (int id = 1; id <= 7; ++id) {
        animators.push_back(AddAnimator(Guy(id)->GetGameObject()));
        Guy(id)->animator = animators.back();
    }
    // A minute as usual, then two with reduced motion; the triggers stay set in this controller, so each
    // is counted and cleared every second.
    int glancesBefore = 0, glances = 0;
    std::vector<int> blinks(animators.size());
    for (int second = 0; second < 180; ++second) {
        if (second == 60)
            Reduce(true);
        Run(1.0f, 0.05f);
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            (second < 60 ? glancesBefore : glances) += a->IsTriggerSet("LookAround") ? 1 : 0;
            if (second >= 60)
                blinks[i] += a->IsTriggerSet("Blink_1") || a->IsTriggerSet("Blink_2") ? 1 : 0;
            for (const char* t : {"LookAround", "Blink_1", "Blink_2"})
                a->ResetTrigger(t);
        }
    }
    EXPECT_GT(glancesBefore, 0);
    EXPECT_EQ(glances, 0);
    for (int b : blinks)
        EXPECT_GE(b, 5) << "a blink every 2 to 10 s, two out of three of them";
}

}  // namespace
