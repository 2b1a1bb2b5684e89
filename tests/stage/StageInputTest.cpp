// The stage under a real pointer: a drag from the loop bar across two characters, and a swipe down on
// a performer, delivered by the UI event system.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Screen.h"
#include "stage/SwipeDetection.h"

using namespace platform;
using quibblo::Beatboxer;

namespace {

class StageInputTest : public stagetest::StageFixture {
protected:
    // googletest calls this before each test, so the bodies start with a default stage after 20
    // ticks of 0.05 s.
    void SetUp() override {
        Build();
        Run(1.0f, DT);  // the row has risen
    }
    /// The top-left pixel (as the injection calls take it) of an object's centre.
    Vector2 PixelOf(const GameObject& g) const {
        Vector2 screen =
            RectTransformUtility::WorldToScreenPoint(Camera::Main(), g.GetTransform().GetWorldPosition());
        // Screen points count y from the bottom, the injected pointer from the top. On a screen
        // 1080 high, y = 100 becomes 980.
        return {screen.x, static_cast<float>(Screen::Height()) - screen.y};
    }
    /// The lines among `wanted` in the order the log wrote them.
    std::vector<std::string> Only(const std::vector<std::string>& wanted) const {
        // Repeats are kept, so a second enter or exit of the same character would fail the
        // comparison, while unrelated lines do not disturb it.
        std::vector<std::string> out;
        for (const std::string& line : Info())
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end())
                out.push_back(line);
        return out;
    }
    static constexpr float DT = 0.05f;
    // A member of the derived class, so it is built after the world it refers to and destroyed
    // before it.
    EventSystem events{world};
};

TEST_F(StageInputTest, ADragAcrossTwoCharactersLeavesTheFirstBeforeEnteringTheSecondAndDropsOnIt) {
    // Positions are read before the drag begins, because the icon then moves with the pointer.
    const Vector2 icon = PixelOf(Icon(1)->GetGameObject());
    const Vector2 guy2 = PixelOf(Guy(2)->GetGameObject());
    const Vector2 guy3 = PixelOf(Guy(3)->GetGameObject());
    events.PointerDown(icon);
    // A tick follows each injected event, so that press, moves and release are handled in separate
    // frames.
    world.Tick(DT);
    events.PointerMove(icon + Vector2{0, -30});  // past the drag threshold
    world.Tick(DT);
    EXPECT_EQ(stage->selectedLoopIcon, Icon(1));
    events.PointerMove(guy2);
    world.Tick(DT);
    EXPECT_EQ(stage->selectedIdleGuy, Guy(2));
    EXPECT_NEAR(PixelOf(Icon(1)->GetGameObject()).x, guy2.x, 0.5f) << "the icon follows the finger";
    events.PointerMove(guy3);
    world.Tick(DT);
    // Released where the pointer already is, so the drop target is the character entered in the
    // frame before.
    events.PointerUp(guy3);
    world.Tick(DT);

    // The exit from 2 has to come before the enter of 3. In the other order, the late exit could
    // clear the selection just made and the drop would find no character.
    EXPECT_EQ(
        Only({"GameManager => HandlePointerEnter_IdleGuy 2", "GameManager => HandlePointerExit_IdleGuy 2",
              "GameManager => HandlePointerEnter_IdleGuy 3", "Stage => HandleEndDrag_LoopIcon()",
              "Drop Loop 1 to  guy 3"}),
        (std::vector<std::string>{
            "GameManager => HandlePointerEnter_IdleGuy 2",
            "GameManager => HandlePointerExit_IdleGuy 2",
            "GameManager => HandlePointerEnter_IdleGuy 3",
            "Stage => HandleEndDrag_LoopIcon()",
            "Drop Loop 1 to  guy 3",
        }));
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    EXPECT_EQ(stage->currentBeatboxers[0]->GetGameObject().GetName(), "Beatboxer 3");
    EXPECT_TRUE(Guy(2)->isShown);
    EXPECT_FALSE(Guy(3)->isShown);
}

TEST_F(StageInputTest, ASwipeDownThatEndsOnThePerformerStopsItOnceAndTheClickStillLogs) {
    // The performer is set up through the handlers directly; the real pointer is used just for the
    // swipe.
    Beatboxer* b = DropOn(Icon(2), Guy(4));
    Run(0.2f, DT);  // started and settled
    ASSERT_TRUE(b->active);
    const Vector2 at = PixelOf(b->GetGameObject());
    // Marks the end of the log so far, which keeps the lines of the drop out of the comparison
    // below.
    const std::size_t mark = Info().size();
    events.PointerDown(at);
    world.Tick(DT);
    events.PointerMove(at + Vector2{5, 30});  // top-left pixels: 30 down the screen
    world.Tick(DT);
    events.PointerUp(at + Vector2{5, 30});
    world.Tick(DT);
    // The stop appears once although a swipe and a click both come from this gesture. The click
    // still arrives because press and release are on the same performer.
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{
                                   "Swipe down",
                                   "Beatboxer() =>  StopPerforming()",
                                   "Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
                                   "Click on 4",
                               }));
    // b can still be read: the logged delay before destruction is 1 s, and three ticks of 0.05 s
    // have passed.
    EXPECT_FALSE(b->active);
    // It was the sole performer, so the rhythm stops with it.
    EXPECT_FALSE(conductor->isPlaying);
}

TEST_F(StageInputTest, TheSwipeDetectorReportsTheFirstTouchWhenItEnds) {
    world.CreateGameObject("SwipeDetection")->AddComponent<quibblo::SwipeDetection>();
    // Gives the new detector one frame to start before the touch arrives.
    world.Tick(DT);
    // Top-left pixels: from (100, 100) to (40, 120) in screen pixels with y up.
    const float h = static_cast<float>(Screen::Height());
    const std::size_t mark = Info().size();
    events.PointerDown(100, h - 100);
    world.Tick(DT);
    events.PointerMove(70, h - 110);
    world.Tick(DT);
    // A frame without movement: a resting finger must not count as the end of the touch.
    world.Tick(DT);
    EXPECT_TRUE(InfoSince(mark).empty()) << "nothing while the touch moves or rests";
    // The whole path counts: 60 to the left against 20 up, so the larger, horizontal part decides
    // and the result is left.
    events.PointerUp(40, h - 120);
    world.Tick(DT);
    world.Tick(DT);
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{"Swipe left"}));
}

TEST_F(StageInputTest, TheSwipeDetectorWatchesTheFirstFingerOnly) {
    world.CreateGameObject("SwipeDetection")->AddComponent<quibblo::SwipeDetection>();
    world.Tick(DT);
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // SDL gives touch positions as fractions of the window from 0 to 1, so pixels are divided by
    // the width and height. The tick inside gives each finger event its own frame.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / w;
        e.tfinger.y = y / h;
        events.FeedSdlEvent(e);
        world.Tick(DT);
    };
    const std::size_t mark = Info().size();
    finger(SDL_FINGERDOWN, 1, 100, h - 100);
    finger(SDL_FINGERDOWN, 2, 900, 200);
    finger(SDL_FINGERMOTION, 2, 700, 250);
    // Finger 2 has moved 200 to the left by now, enough to read as a swipe if it were watched,
    // while finger 1 is still down.
    finger(SDL_FINGERUP, 2, 700, 250);
    world.Tick(DT);
    EXPECT_TRUE(InfoSince(mark).empty()) << "a second finger that touches and lifts is not reported";
    // With y up, finger 1 went from (100, 100) to (120, 300): 20 across against 200 up, so the
    // swipe is up. The lifting of finger 2 has not ended its tracking.
    finger(SDL_FINGERUP, 1, 120, h - 300);
    world.Tick(DT);
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{"Swipe up"}));
}

}  // namespace
