// Clips as a player sees them: every property kind interpolated (or stepped) between its keys, on the
// animator's object or a child, looping or played once, and position offsets that move with the game's
// own tweens.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>

#include "AnimatorFixture.h"
#include "platform/core/Log.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Image.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace platform;
using namespace platform::test;

namespace {

// Saves a 4 by 4 picture of one colour for the sprite rows to load. A failed ASSERT here returns
// from this helper and not from the calling test, which then carries on and fails again when it
// loads the picture.
void WritePng(const std::string& file, Color color) {
    auto sprite = Sprite::Solid(4, 4, color);
    ASSERT_NE(sprite->Surface(), nullptr);
    ASSERT_EQ(IMG_SavePNG(sprite->Surface(), file.c_str()), 0) << IMG_GetError();
}

// The four channels all differ, so a check can tell which of them a colour or alpha track has left
// alone.
constexpr Color PRESET_COLOR{0.2f, 0.4f, 0.6f, 0.3f};
// Neither coordinate is zero, so an offset added to the start gives a different result from the
// same value written as an absolute position.
constexpr Vector2 START{10, 20};

// One row of the table: a single track, the moment to look at it, and the check for that moment.
// The test puts path and track into a clip one second long that does not loop.
struct PropertyCase {
    const char* what;
    const char* path;   // the track's target below the animator's object "Guy"
    const char* track;  // the track's property and keys
    float at;           // seconds into the clip
    // A plain function pointer, so the lambdas in the table cannot capture anything. What they
    // need comes in as the target found by path and the Assets that loaded the sprites.
    void (*check)(GameObject& target, Assets& assets);
};

// The animated object "Guy" has the children "Eyes" (no picture) and "Eyes/Pupils" (an Image); every
// object starts at anchored position START, and every Image in PRESET_COLOR.
const PropertyCase PROPERTY_CASES[] = {
    {"position offset on the object itself", "",
     R"("property": "position", "keys": [[0, [0, 0]], [1, [8, -4]]])", 0.25f,
     [](GameObject& g, Assets&) {
         // A quarter of the way from (0, 0) to (8, -4) is (2, -1). Added to START, that puts the
         // object at (12, 19).
         EXPECT_FLOAT_EQ(g.GetTransform().anchoredPosition.x, START.x + 2);
         EXPECT_FLOAT_EQ(g.GetTransform().anchoredPosition.y, START.y - 1);
     }},
    {"position offset on a child by path", "Eyes/Pupils",
     R"("property": "position", "keys": [[0, [0, 0]], [1, [8, -4]]])", 1.0f,
     [](GameObject& g, Assets&) {
         // The moment is exactly the clip's end, where the last key's whole offset applies. The
         // child moves in its own anchored position, from (10, 20) to (18, 16).
         EXPECT_FLOAT_EQ(g.GetTransform().anchoredPosition.x, START.x + 8);
         EXPECT_FLOAT_EQ(g.GetTransform().anchoredPosition.y, START.y - 4);
     }},
    {"scale from a number to [x, y]", "", R"("property": "scale", "keys": [[0, 1], [1, [3, 2]]])", 0.5f,
     [](GameObject& g, Assets&) {
         // The plain number 1 scales x, y and z alike, while [3, 2] leaves z at 1. Halfway between
         // them is (2, 1.5, 1).
         EXPECT_EQ(g.GetTransform().localScale, (Vector3{2, 1.5f, 1}));
     }},
    {"scale in three axes", "Eyes", R"("property": "scale", "keys": [[0, [1, 1, 1]], [1, [1, 1, 3]]])", 0.5f,
     [](GameObject& g, Assets&) { EXPECT_FLOAT_EQ(g.GetTransform().localScale.z, 2); }},
    {"rotation through a middle key", "", R"("property": "rotation", "keys": [[0, 0], [0.5, 90], [1, 0]])",
     0.75f, [](GameObject& g, Assets&) { EXPECT_FLOAT_EQ(g.GetTransform().localRotation, 45); }},
    {"before the first key the first value holds", "",
     R"("property": "rotation", "keys": [[0.5, 30], [1, 60]])", 0.25f,
     [](GameObject& g, Assets&) { EXPECT_FLOAT_EQ(g.GetTransform().localRotation, 30); }},
    {"two keys at one time make a jump", "",
     R"("property": "rotation", "keys": [[0, 0], [0.5, 10], [0.5, 50], [1, 50]])", 0.5f,
     [](GameObject& g, Assets&) { EXPECT_FLOAT_EQ(g.GetTransform().localRotation, 50); }},
    {"colour with alpha", "Eyes/Pupils",
     R"("property": "color", "keys": [[0, [1, 1, 1, 1]], [1, [0, 0.5, 1, 0]]])", 0.5f,
     [](GameObject& g, Assets&) {
         // Halfway from white to (0, 0.5, 1, 0). Blue is 1 in both keys and so does not move,
         // while green goes from 1 to 0.5 and stands at 0.75.
         Color c = g.GetComponent<Image>()->color;
         EXPECT_FLOAT_EQ(c.r, 0.5f);
         EXPECT_FLOAT_EQ(c.g, 0.75f);
         EXPECT_FLOAT_EQ(c.b, 1.0f);
         EXPECT_FLOAT_EQ(c.a, 0.5f);
     }},
    {"colour without alpha leaves alpha alone", "Eyes/Pupils",
     R"("property": "color", "keys": [[0, "#000000"], [1, "#FFFFFF"]])", 0.5f,
     [](GameObject& g, Assets&) {
         // Keys written as #RRGGBB carry no alpha, so red and blue reach 0.5 while the alpha stays
         // at the 0.3 it was given before the clip ran.
         Color c = g.GetComponent<Image>()->color;
         EXPECT_FLOAT_EQ(c.r, 0.5f);
         EXPECT_FLOAT_EQ(c.b, 0.5f);
         EXPECT_FLOAT_EQ(c.a, PRESET_COLOR.a);
     }},
    {"alpha alone", "Eyes/Pupils", R"("property": "alpha", "keys": [[0, 1], [1, 0]])", 0.25f,
     [](GameObject& g, Assets&) {
         // An alpha track fades the picture without tinting it: 1 falls to 0.75 after a quarter of
         // the clip, and red and green keep their preset values.
         Color c = g.GetComponent<Image>()->color;
         EXPECT_FLOAT_EQ(c.a, 0.75f);
         EXPECT_FLOAT_EQ(c.r, PRESET_COLOR.r);
         EXPECT_FLOAT_EQ(c.g, PRESET_COLOR.g);
     }},
    {"colour on an object without a picture does nothing", "Eyes",
     R"("property": "color", "keys": [[0, [1, 0, 0, 1]], [1, [1, 0, 0, 0]]])", 0.5f,
     [](GameObject& g, Assets&) {
         // The track must neither add a Graphic to its target nor fall back on one further down,
         // so both the target and its child are looked at.
         EXPECT_EQ(g.GetComponent<Graphic>(), nullptr);
         EXPECT_EQ(g.Find("Pupils")->GetComponent<Image>()->color, PRESET_COLOR) << "not the child's picture";
     }},
    {"active steps: first key", "Eyes",
     R"("property": "active", "keys": [[0, true], [0.5, false], [1, true]])", 0.25f,
     [](GameObject& g, Assets&) { EXPECT_TRUE(g.ActiveSelf()); }},
    {"active steps: from its key on, not halfway", "Eyes",
     R"("property": "active", "keys": [[0, true], [0.5, false], [1, true]])", 0.75f,
     [](GameObject& g, Assets&) {
         // 0.75 s is midway between the false key at 0.5 and the true key at 1. An active track
         // does not blend or round, so the earlier key holds until the later one is reached. The
         // child is then off through its parent.
         EXPECT_FALSE(g.ActiveSelf());
         EXPECT_FALSE(g.Find("Pupils")->ActiveInHierarchy());
     }},
    {"sprite steps: first key", "Eyes/Pupils",
     R"("property": "sprite", "keys": [[0, "a.png"], [0.5, "b.png"], [0.75, null]])", 0.25f,
     [](GameObject& g, Assets& assets) {
         // Compares pointers, so it relies on Assets giving the same Sprite for the same path to
         // the clip and to this check.
         EXPECT_EQ(g.GetComponent<Image>()->sprite, assets.Load<Sprite>("a.png"));
     }},
    {"sprite steps: at its key", "Eyes/Pupils",
     R"("property": "sprite", "keys": [[0, "a.png"], [0.5, "b.png"], [0.75, null]])", 0.5f,
     [](GameObject& g, Assets& assets) {
         // A key's value applies from its own time on: at exactly 0.5 s the second picture is
         // already showing.
         EXPECT_EQ(g.GetComponent<Image>()->sprite, assets.Load<Sprite>("b.png"));
     }},
    {"sprite steps: to no picture", "Eyes/Pupils",
     R"("property": "sprite", "keys": [[0, "a.png"], [0.5, "b.png"], [0.75, null]])", 0.875f,
     [](GameObject& g, Assets&) { EXPECT_EQ(g.GetComponent<Image>()->sprite, nullptr); }},
};

// Runs the whole table with a new World, Assets and controller per row, so nothing a clip wrote in
// one row can carry over into the next. The pictures are written once and shared by the rows.
TEST(AnimationClipProperties, EachKindFollowsItsKeys) {
    test::TempFolder folder{"anim"};
    WritePng((folder / "a.png").string(), {1, 0, 0, 1});
    WritePng((folder / "b.png").string(), {0, 0, 1, 1});
    for (const PropertyCase& c : PROPERTY_CASES) {
        // The rows share the same check lines, so the trace is what tells a failure's row apart.
        SCOPED_TRACE(c.what);
        World world;
        Assets assets(folder.Path().string(), &world);
        // Has to exist before the controller is parsed, or errors in the row's own JSON would not
        // be captured.
        LogCapture log;
        std::string clip =
            std::string(R"({ "length": 1, "tracks": [ { "path": ")") + c.path + "\", " + c.track + " } ] }";
        // The Assets are passed in so that the sprite tracks can turn "a.png" and "b.png" into
        // pictures. Tests whose clips name no files pass nullptr instead.
        auto controller = AnimatorController::Parse(OneStateController(clip), "props.json", &assets);
        ASSERT_NE(controller, nullptr);
        // The [0] is evaluated only when the check fails, and then the list has at least one
        // entry.
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << log.Texts(LogLevel::ERROR)[0];

        GameObject* guy = world.CreateGameObject("Guy");
        GameObject* eyes = world.CreateGameObject("Eyes", guy);
        GameObject* pupils = world.CreateGameObject("Pupils", eyes);
        for (GameObject* g : {guy, eyes, pupils})
            g->GetTransform().anchoredPosition = START;
        // Pupils is the one object with a picture. The row that aims a colour at Eyes depends on
        // that.
        pupils->AddComponent<Image>()->color = PRESET_COLOR;
        Animator* animator = guy->AddComponent<Animator>();
        animator->controller = controller.get();

        // The moments in the table are whole multiples of STEP, so the rounding moves none of
        // them: 0.875 s is exactly 14 ticks.
        const int ticks = static_cast<int>(std::lround(c.at / STEP));
        for (int i = 0; i < ticks; ++i)
            world.Tick(STEP);
        // An empty path stands for the animator's own object. The lookup has to find switched-off
        // objects too, since one row has just made Eyes inactive.
        GameObject* target = *c.path ? guy->Find(c.path) : guy;
        ASSERT_NE(target, nullptr);
        c.check(*target, assets);
    }
}

// Plays the same one-second turn looping and once, first past its end and then against a value
// written by the game. The two differ in what they show at 1.25 s and in whether they still own
// the rotation afterwards.
TEST(AnimationClipPlayback, LoopingClipStartsOverAndOneShotClipHoldsThenLetsGo) {
    struct Case {
        bool loop;
        float at125;        // rotation 1.25 s in
        bool keepsWriting;  // whether a value the game writes after that is overwritten
    };
    // 1.25 s is 0.25 s into the second lap, so the loop stands at 90 * 0.25 = 22.5 degrees. The
    // one-shot clip has stopped at its last key, 90.
    const Case cases[] = {{true, 22.5f, true}, {false, 90.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "looping" : "one-shot");
        World world;
        GameObject* g = world.CreateGameObject("Spinner");
        auto controller = AnimatorController::Parse(
            OneStateController(std::string(R"({ "loop": )") + (c.loop ? "true" : "false") +
                               R"(, "tracks": [ { "property": "rotation", "keys": [[0, 0], [1, 90]] } ] })"),
            "spin.json", nullptr);
        ASSERT_NE(controller, nullptr);
        Animator* animator = g->AddComponent<Animator>();
        animator->controller = controller.get();
        for (int i = 0; i < 20; ++i)
            world.Tick(STEP);
        EXPECT_FLOAT_EQ(g->GetTransform().localRotation, c.at125);
        // Stands in for game code that writes the animated property between two ticks.
        g->GetTransform().localRotation = 5;
        world.Tick(STEP);
        // The loop computes its value from the clip time and not from what it finds on the object,
        // so it goes to 22.5 + 5.625 = 28.125. The finished clip no longer writes, and the 5
        // stays.
        const float expected = c.keepsWriting ? 22.5f + 90.0f * STEP : 5.0f;
        EXPECT_FLOAT_EQ(g->GetTransform().localRotation, expected);
        // Finishing a one-shot clip does not leave its state. With no transition to follow, the
        // animator stays in S.
        EXPECT_EQ(animator->CurrentStateName(), "S");
    }
}

// Idle has no clip, so nothing would put the closed eyes right later. If the transition left Blink
// before the clip's end had been applied, they would stay on for good.
TEST(AnimationClipPlayback, LastKeysLandWhenAnExitTimeTransitionLeavesOnThatTick) {
    // A blink: the closed eyes go off again at the clip's very end, the tick that also leaves the state.
    auto controller = AnimatorController::Parse(R"({
      "parameters": [ { "name": "Blink_1", "type": "trigger" } ],
      "states": [ { "name": "Idle" },
                  { "name": "Blink", "clip": { "tracks": [
                      { "path": "Closed", "property": "active", "keys": [[0, true], [0.1, false]] } ] } } ],
      "transitions": [ { "from": "*", "to": "Blink", "conditions": [ { "trigger": "Blink_1" } ] },
                       { "from": "Blink", "to": "Idle", "exitTime": 1 } ] })",
                                                "blink.json", nullptr);
    ASSERT_NE(controller, nullptr);
    World world;
    GameObject* guy = world.CreateGameObject("Guy");
    GameObject* closed = world.CreateGameObject("Closed", guy);
    // Starts off, so finding it on after the first tick shows that the clip's key at time 0 was
    // applied on entering the state.
    closed->SetActive(false);
    Animator* animator = guy->AddComponent<Animator>();
    animator->controller = controller.get();
    animator->SetTrigger("Blink_1");
    world.Tick(STEP);  // enters the blink at its start
    EXPECT_TRUE(closed->ActiveSelf());
    // The clip is now 0.0625 s in, short of both its last key at 0.1 s and the exit time. An
    // exitTime of 1 means one whole clip length, here 0.1 s, and not one second.
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Blink");
    EXPECT_TRUE(closed->ActiveSelf());
    world.Tick(STEP);  // 0.125 s: past the end (0.1 s) and out of the state in one step
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(closed->ActiveSelf());
}

// --- position offsets and the game's own movement -------------------------------------------------

// A one-shot clip that raises the object by 20 units a second for 2 s.
const char* const RAISE =
    R"({ "tracks": [ { "property": "position", "keys": [[0, [0, 0]], [2, [0, 40]]] } ] })";
// Must agree with RAISE, whose y goes from 0 to 40 in 2 s. The expected heights below are this
// speed times the time played.
constexpr float RAISE_SPEED = 20;

class PositionOffsets : public AnimatorFixture {
protected:
    void SetUp() override {
        // Placed before the first tick, so (100, 0) is the game's own place that the offsets are
        // added to.
        object->GetTransform().anchoredPosition = {100, 0};
        Use(OneStateController(RAISE));
    }
    // Read between ticks this is the drawn place, with the clip's offset in it. Code in an Update
    // hook sees the place without it.
    Vector2 Position() const { return object->GetTransform().anchoredPosition; }
};

TEST_F(PositionOffsets, OffsetIsAddedToWhereTheObjectStood) {
    Run(0.5f);
    EXPECT_FLOAT_EQ(Position().x, 100);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 0.5f);
    // Brings the time to 3.5 s, well past the clip's 2 s, so the height stops at 40 and does not
    // grow to 70.
    Run(3.0f);
    EXPECT_FLOAT_EQ(Position().y, 40) << "holds the last offset";
}

TEST_F(PositionOffsets, TweenOfAnchoredPositionAndOffsetCompose) {
    // The tween moves x from 100 to 300 and keeps y at 0 while the clip raises y, so both write
    // the same anchored position in each of the first eight ticks. This works only if the offset
    // is off the object while the tween writes and is added again afterwards.
    world.Tweens().AnchoredPosition(*object, {300, 0}, 0.5f, Ease::Linear);
    Run(0.25f);
    EXPECT_FLOAT_EQ(Position().x, 200);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 0.25f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(Position().x, 300) << "the tween reaches its target: the animation does not pull it back";
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 0.5f) << "and none of the offset is lost to the tween";
    // Past the tween's end the clip goes on alone: x stays at 300 and y reaches 20 * 1.5 = 30.
    Run(1.0f);
    EXPECT_FLOAT_EQ(Position().x, 300);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 1.5f);
}

// The game's code, moving the object from its Update hook at one tick and noting what it saw.
class Mover : public Component {
public:
    // Compared with the tick counter, whose first tick is 1, so tick 9 ends at 9 / 16 = 0.5625 s.
    std::uint64_t atTick = 0;
    Vector2 to;
    Vector2 seen;

protected:
    void Update() override {
        if (Time::TickCount() != atTick)
            return;
        // Noted before the move below, or it would just be a copy of the new place.
        seen = GetTransform().anchoredPosition;
        GetTransform().anchoredPosition = to;
    }
};

// After tick 8 the object is drawn at y = 10, yet Update on tick 9 must find 0. The move then
// becomes the new base, and the offset goes on from where it was: -50 + 30 = -20 after 1.5 s.
TEST_F(PositionOffsets, GameSeesAndMovesTheObjectWithoutTheOffset) {
    Mover* mover = object->AddComponent<Mover>();
    mover->atTick = 9;  // 0.5625 s
    mover->to = {-50, -50};
    Run(1.5f);
    EXPECT_FLOAT_EQ(mover->seen.x, 100);
    EXPECT_FLOAT_EQ(mover->seen.y, 0) << "the game's own place, not the drawn one";
    EXPECT_FLOAT_EQ(Position().x, -50);
    EXPECT_FLOAT_EQ(Position().y, -50 + RAISE_SPEED * 1.5f);
}

// Game code that switches the animator off from its Update hook at one tick.
class Stopper : public Component {
public:
    std::uint64_t atTick = 0;
    // Has to be set before the chosen tick comes, because Update uses it without a check.
    Animator* animator = nullptr;

protected:
    void Update() override {
        if (Time::TickCount() == atTick)
            animator->SetEnabled(false);
    }
};

// Update runs before the animator's part of the tick, at a moment when the offset is off the
// object. Switching off there must put the last offset back: 20 * 8 / 16 = 10 from the eight ticks
// played, not 0 and not a ninth step.
TEST_F(PositionOffsets, AnimatorSwitchedOffByTheGameMidTickLeavesTheObjectWhereItWasDrawn) {
    Stopper* stopper = object->AddComponent<Stopper>();
    stopper->animator = animator;
    stopper->atTick = 9;
    Run(1.0f);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 8 * STEP) << "as drawn after the last tick it played";
}

TEST_F(PositionOffsets, DisabledAnimatorLeavesTheObjectWhereItWasDrawn) {
    Run(0.5f);
    animator->SetEnabled(false);
    Run(0.5f);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 0.5f);
    // The half second spent disabled does not count as clip time. The clip goes on from 0.5 s to
    // 1.0 s, which makes the height 20 and not 30.
    animator->SetEnabled(true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(Position().y, RAISE_SPEED * 1.0f) << "carries on from where it stopped";
}

// A looping offset must not build up. The tween has moved the base from 100 to 140 by 0.25 s, and
// at 1.0 s the bob is back at (0, 0), which leaves exactly 140.
TEST_F(PositionOffsets, ReturningToAZeroOffsetComesBackToTheGamesPlace) {
    auto back =
        AnimatorController::Parse(OneStateController(R"({ "loop": true, "tracks": [ { "property": "position",
            "keys": [[0, [0, 0]], [0.5, [6, 12]], [1, [0, 0]]] } ] })"),
                                  "bob.json", nullptr);
    ASSERT_NE(back, nullptr);
    // Replaces the fixture's controller before the first tick, so the raising clip has not moved
    // anything yet.
    animator->controller = back.get();
    world.Tweens().AnchoredPosition(*object, {140, 0}, 0.25f, Ease::Linear);
    Run(1.0f);
    EXPECT_FLOAT_EQ(Position().x, 140)
        << "a whole number of bobs later the object stands where the game put it";
    // At 1.5 s the second bob is at its middle key, 0.5 s in, so the whole offset (6, 12) is added
    // to (140, 0).
    Run(0.5f);
    EXPECT_FLOAT_EQ(Position().x, 146);
    EXPECT_FLOAT_EQ(Position().y, 12);
}

}  // namespace
