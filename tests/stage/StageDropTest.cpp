// The stage: its row of characters, hover tracking while an icon is dragged, and the drop paths.
#include <gtest/gtest.h>

#include "StageFixture.h"

using namespace platform;
using quibblo::Beatboxer;
using quibblo::IdleGuy;
using quibblo::LoopIcon;
using quibblo::Stage;

namespace {

// Drives a stage as a finger would and checks what each drop leaves behind: object state, log
// lines and calls to the game's services. BeginDrag makes the icon the stage's selectedLoopIcon,
// Enter makes a character its selectedIdleGuy, and EndDrag turns that pair into a performer or
// sends the icon home. StageDropTest builds a default stage and runs one frame before each test,
// while CustomStageTest leaves Build and the first frame to the test so that options can be set
// first. Time is stepped by hand with Tick and Run, so the order of ticks and pointer calls is
// part of what is tested.
class StageDropTest : public stagetest::StageFixture {
protected:
    // One frame does not settle everything: tests that read an icon's home or a character's
    // captured colour must tick again first.
    void SetUp() override {
        Build();
        world.Tick(0.1f);  // the stage's first frame: the row is created
    }
};

TEST_F(StageDropTest, TheRowIsCentredNamedNumberedAndRisesLeftToRight) {
    ASSERT_EQ(stage->idleGuyList.size(), 7u);
    // Neighbours stand 220 apart around the middle character, so x is (id - 4) * 220: character 1
    // is at -660, 4 at 0 and 7 at 660.
    const float xs[] = {-660, -440, -220, 0, 220, 440, 660};
    for (int id = 1; id <= 7; ++id) {
        IdleGuy* guy = Guy(id);
        ASSERT_TRUE(guy);
        EXPECT_EQ(guy->ID, id);
        EXPECT_EQ(guy->GetGameObject().GetName(), "IdleGuy " + std::to_string(id));
        EXPECT_EQ(guy->GetGameObject().GetParent(), container);
        EXPECT_FLOAT_EQ(guy->PerformingPosition().x, xs[id - 1]);
        // The height is checked as a range, not a number, so later checks compare with
        // PerformingPosition() instead of a fixed y.
        EXPECT_GE(guy->PerformingPosition().y, 500);
        EXPECT_LE(guy->PerformingPosition().y, 549);
        EXPECT_EQ(guy->GetTransform().anchoredPosition, (Vector2{xs[id - 1], -1000})) << "out of sight below";
        EXPECT_FLOAT_EQ(guy->delayBlowUp, 0.1f * static_cast<float>(id - 1));
    }
    // Steps of 0.05 s: character 7 waits 0.6 s from its first frame, then takes 0.2 s to stand.
    world.Tick(0.05f);  // the characters' first frame
    // This stops 0.55 s after the first frame, one step short of character 7's delay. Character 1
    // has no delay and needs 0.2 s, so it is already standing.
    Run(0.55f, 0.05f);
    EXPECT_EQ(Guy(7)->GetTransform().anchoredPosition.y, -1000) << "not risen before 0.6 s";
    EXPECT_EQ(Guy(1)->GetTransform().anchoredPosition, Guy(1)->PerformingPosition());
    // Now at 0.65 s, character 7 is 0.05 s into its 0.2 s rise and must be strictly between the
    // two heights.
    Run(0.1f, 0.05f);
    EXPECT_GT(Guy(7)->GetTransform().anchoredPosition.y, -1000) << "rising";
    EXPECT_LT(Guy(7)->GetTransform().anchoredPosition.y, Guy(7)->PerformingPosition().y);
    // This reaches 0.8 s, which is the 0.6 s delay plus the 0.2 s rise. The comparison is exact,
    // so the movement has to end on its target and not merely near it.
    Run(0.15f, 0.05f);
    EXPECT_EQ(Guy(7)->GetTransform().anchoredPosition, Guy(7)->PerformingPosition());
}

TEST_F(StageDropTest, DropOnACharacterHidesItGreysTheIconAndPlacesThePerformerInItsPlace) {
    world.Tick(0.1f);  // the icons capture their home
    LoopIcon* icon = Icon(1);
    IdleGuy* guy = Guy(3);
    const Vector2 home = icon->originalPosition;
    // Remembers how many info lines exist already, so that InfoSince(mark) returns just those
    // written by this drag.
    const std::size_t mark = Info().size();

    BeginDrag(icon);
    EXPECT_EQ(stage->selectedLoopIcon, icon);
    EXPECT_FALSE(icon->icon->raycastTarget) << "the character under the finger must see the pointer";
    icon->GetTransform().anchoredPosition = {300, 500};  // released somewhere over the row
    // The target comes from this pointer event, not from where the icon was put. It has to fall
    // between BeginDrag and EndDrag, because the stage ignores characters while no icon is
    // dragged.
    Enter(guy);
    EndDrag(icon);

    // The whole list is compared, so an extra, missing or reordered line fails. The icon is
    // disabled last, after the drop has been accepted.
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{
                                   "GameManager => HandlePointerEnter_IdleGuy 3",
                                   "Stage => HandleEndDrag_LoopIcon()",
                                   "Drop Loop 1 to  guy 3",
                                   "RiseUp() 3",
                                   "LoopIcon 1  =>  Disable()",
                               }));
    EXPECT_FALSE(guy->isShown);
    EXPECT_FALSE(guy->image->IsEnabled()) << "hidden at once";
    EXPECT_FALSE(icon->enable);
    EXPECT_EQ(icon->icon->color, icon->disableColor);
    EXPECT_TRUE(icon->icon->raycastTarget);
    // Home is held as a world position, which is why it is compared with GetWorldPosition() and
    // not with anchoredPosition.
    EXPECT_EQ(icon->GetTransform().GetWorldPosition().XY(), home) << "home at once";

    // ASSERT ends the test here if the count is wrong; otherwise the next line would index an
    // empty list.
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    Beatboxer* performer = stage->currentBeatboxers[0].Get();
    // The performer is named after the character it replaces (3), not after the icon that was
    // dropped (1).
    EXPECT_EQ(performer->GetGameObject().GetName(), "Beatboxer 3");
    EXPECT_EQ(performer->GetGameObject().GetParent(), container);
    EXPECT_EQ(performer->GetTransform().anchoredPosition, guy->PerformingPosition());
    EXPECT_EQ(performer->GetTransform().localScale, (Vector3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(performer->selectedIdleGuy, guy);
    EXPECT_EQ(performer->selectedLoopIcon, icon);
    EXPECT_EQ(performer->conductor, conductor);
    EXPECT_EQ(conductor->onStartPlayLoop.Count(), 2u) << "the do-nothing subscriber and the performer";
    // A completed drop clears both selections, so the next drag starts with neither an icon nor a
    // character chosen.
    EXPECT_FALSE(stage->selectedLoopIcon);
    EXPECT_FALSE(stage->selectedIdleGuy);
    EXPECT_FALSE(performer->active) << "it starts itself before its first frame";

    world.Tick(0.1f);
    EXPECT_TRUE(performer->active);
    EXPECT_TRUE(conductor->isPlaying) << "the ready performer started the rhythm";
    EXPECT_TRUE(log.Contains("GameManager => HandleBeatboxerReadyToPerform()"));
    Run(0.1f, 0.05f);
    EXPECT_EQ(performer->GetTransform().localScale, (Vector3{1, 1, 1})) << "pops in and settles in 0.1 s";
}

TEST_F(StageDropTest, DropOnEmptySpaceSendsTheIconHomeOverAThirdOfASecond) {
    world.Tick(0.1f);
    LoopIcon* icon = Icon(2);
    const Vector2 home = icon->originalPosition;
    BeginDrag(icon);
    icon->GetTransform().anchoredPosition = {400, 300};
    const Vector2 released = icon->GetTransform().GetWorldPosition().XY();
    EndDrag(icon);

    // No character was entered, so there is no target and no performer, wherever the icon was let
    // go.
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    EXPECT_FALSE(stage->selectedLoopIcon);
    EXPECT_TRUE(icon->enable);
    for (int id = 1; id <= 7; ++id)
        EXPECT_TRUE(Guy(id)->isShown);
    EXPECT_FALSE(log.Contains("Drop Loop 2 to  guy 1"));

    // After 0.15 s the icon must be at neither end, which rules out both a jump home and a flight
    // that has not begun. After another 0.15 s it must be exactly home.
    Run(0.15f, 0.05f);
    const Vector2 halfway = icon->GetTransform().GetWorldPosition().XY();
    EXPECT_NE(halfway, released);
    EXPECT_NE(halfway, home);
    Run(0.15f, 0.05f);
    EXPECT_EQ(icon->GetTransform().GetWorldPosition().XY(), home);

    BeginDrag(icon);  // it can be dragged again at once
    EXPECT_EQ(stage->selectedLoopIcon, icon);
}

// The bar keeps to the floor, whose place on the screen follows the screen's aspect: when the screen
// changes (a window resized, a phone's browser bar hidden), an icon flies home to its place in the bar.
TEST_F(StageDropTest, AnIconFliesToItsPlaceInTheBarEvenWhenTheBarMovesLater) {
    world.Tick(0.1f);  // the icons' first frame
    quibblo::LoopIcon* icon = Icon(1);
    const Vector2 home = icon->GetTransform().anchoredPosition;
    const Vector2 world0 = icon->GetTransform().GetWorldPosition().XY();
    // The bar moves after the icon's first frame, so a world position remembered from then would
    // now be 120 too low.
    loopBar->GetTransform().anchoredPosition += Vector2{0, 120};
    BeginDrag(icon);
    icon->GetTransform().anchoredPosition = {300, 500};
    EndDrag(icon);
    // 0.4 s is longer than the flight home, so the icon has landed when it is checked.
    Run(0.4f, 0.1f);
    EXPECT_EQ(icon->GetTransform().anchoredPosition, home);
    EXPECT_EQ(icon->GetTransform().GetWorldPosition().XY(), (world0 + Vector2{0, 120}))
        << "where the bar is now";
}

// Stages built with their own options.
class CustomStageTest : public stagetest::StageFixture {};

TEST_F(CustomStageTest, AnIconWhoseIdHasNoTemplateStaysWhereReleasedAndKeepsTheSelection) {
    stagetest::StageOptions o;  // two performer templates, an icon with ID 3
    // With two templates, ID 3 is one past the last, so the lookup fails although the drag and the
    // hover are ordinary.
    o.iconIds = {3};
    Build(o);
    world.Tick(0.1f);
    world.Tick(0.1f);
    LoopIcon* icon = Icon(3);
    IdleGuy* guy = Guy(4);
    BeginDrag(icon);
    icon->GetTransform().anchoredPosition = {250, 420};
    Enter(guy);
    EndDrag(icon);

    EXPECT_EQ(log.Texts(LogLevel::ERROR),
              (std::vector<std::string>{"Cannot get the Beatbox Prefab with ID = 3"}));
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    // The failed lookup leaves everything as it was: the character is not hidden, the icon is not
    // greyed and both selections stay set, unlike after a drop on empty space.
    EXPECT_TRUE(guy->isShown);
    EXPECT_TRUE(icon->enable);
    EXPECT_EQ(stage->selectedLoopIcon, icon);
    EXPECT_EQ(stage->selectedIdleGuy, guy);
    // Half a second is longer than a flight home takes, so an unchanged position shows that no
    // flight was started.
    Run(0.5f, 0.05f);
    EXPECT_EQ(icon->GetTransform().anchoredPosition, (Vector2{250, 420})) << "left where it was released";
}

TEST_F(CustomStageTest, TemplatesAreLookedUpByTheirPositionCountedFromOne) {
    stagetest::StageOptions o;
    o.performerTemplates = 3;
    // Empties the second of three places. The third template must still answer to ID 3 and not
    // move down to fill the gap.
    o.missingTemplates = {2};
    Build(o);
    struct Case {
        int id;
        const Template* expected;
    };
    // An ID maps to index ID - 1, so 1 gives element 0 and 3 gives element 2. The values -1, 0 and
    // 4 test just outside both ends, and 2 is in range but empty.
    const Case cases[] = {{-1, nullptr},
                          {0, nullptr},
                          {1, performerTemplates[0].get()},
                          {2, nullptr},
                          {3, performerTemplates[2].get()},
                          {4, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(stage->GetBeatboxerPrefabByID(c.id), c.expected) << "ID " << c.id;
}

TEST_F(StageDropTest, HoverAcrossTwoCharactersChoosesTheLastOneEntered) {
    LoopIcon* icon = Icon(1);
    const std::size_t mark = Info().size();
    BeginDrag(icon);
    Enter(Guy(2));
    EXPECT_EQ(stage->selectedIdleGuy, Guy(2));
    Exit(Guy(2));
    EXPECT_FALSE(stage->selectedIdleGuy) << "leaving any character clears the choice";
    // Enter follows Exit because leaving a character clears the choice; in the opposite order the
    // drop would have no target.
    Enter(Guy(3));
    EndDrag(icon);
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{
                                   "GameManager => HandlePointerEnter_IdleGuy 2",
                                   "GameManager => HandlePointerExit_IdleGuy 2",
                                   "GameManager => HandlePointerEnter_IdleGuy 3",
                                   "Stage => HandleEndDrag_LoopIcon()",
                                   "Drop Loop 1 to  guy 3",
                                   "RiseUp() 3",
                                   "LoopIcon 1  =>  Disable()",
                               }));
    EXPECT_TRUE(Guy(2)->isShown);
    EXPECT_FALSE(Guy(3)->isShown);
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    EXPECT_EQ(stage->currentBeatboxers[0]->selectedIdleGuy, Guy(3));
}

TEST_F(StageDropTest, TheCharacterUnderTheDraggedIconIsHighlightedUntilThePointerLeavesIt) {
    for (int id : {2, 3})
        Guy(id)->animator = AddAnimator(Guy(id)->GetGameObject());
    // This is a copy, so tinting the image below does not change the value it is compared with.
    Color original = Guy(2)->image->color;
    world.Tick(0.1f);  // the characters capture their colour
    BeginDrag(Icon(1));
    Enter(Guy(2));
    EXPECT_TRUE(Guy(2)->animator->GetBool("HighLight"));
    // Without a changed colour the check after Exit would pass even if nothing were restored.
    Guy(2)->image->color = {1, 0.5f, 0.5f, 1};  // as the highlight animation may tint it
    Exit(Guy(2));
    EXPECT_FALSE(Guy(2)->animator->GetBool("HighLight"));
    EXPECT_EQ(Guy(2)->image->color, original)
        << "leaving restores the colour captured before the first frame";
    Enter(Guy(3));
    EXPECT_TRUE(Guy(3)->animator->GetBool("HighLight"));
    // No Exit is sent for character 3, so its highlight has to be cleared by the drop itself.
    EndDrag(Icon(1));
    EXPECT_FALSE(Guy(3)->animator->GetBool("HighLight")) << "the fall clears it";
}

TEST_F(StageDropTest, WithoutADraggedIconCharactersAreNeitherChosenNorLogged) {
    const std::size_t mark = Info().size();
    Enter(Guy(2));
    Exit(Guy(2));
    EXPECT_FALSE(stage->selectedIdleGuy);
    EXPECT_TRUE(InfoSince(mark).empty());
}

TEST_F(StageDropTest, AHiddenCharacterIgnoresThePointer) {
    DropOn(Icon(1), Guy(5));
    int enters = 0;
    // Listens on the character directly. A count of zero shows that the hidden character raises no
    // event at all, rather than the stage ignoring one.
    Guy(5)->onPointerEnterEvent.Add(this, std::function<void(IdleGuy*)>([&](IdleGuy*) { ++enters; }));
    BeginDrag(Icon(2));
    Enter(Guy(5));
    EXPECT_EQ(enters, 0);
    EXPECT_FALSE(stage->selectedIdleGuy);
}

TEST_F(StageDropTest, ADisabledIconIgnoresItsDragAndTheStageHearsNothing) {
    DropOn(Icon(1), Guy(2));
    LoopIcon* icon = Icon(1);
    ASSERT_FALSE(icon->enable);
    const std::size_t mark = Info().size();
    const Vector2 before = icon->GetTransform().anchoredPosition;
    BeginDrag(icon);
    EXPECT_FALSE(stage->selectedLoopIcon);
    auto data = At({900, 500});
    icon->OnDrag(data);
    EndDrag(icon);
    EXPECT_EQ(icon->GetTransform().anchoredPosition, before);
    // Still true because the refused BeginDrag did not switch it off, as it does for an enabled
    // icon.
    EXPECT_TRUE(icon->icon->raycastTarget);
    EXPECT_TRUE(InfoSince(mark).empty());
}

// A drag that begins on a greyed icon just before it is given back stays ignored until the finger
// lifts: the icon does not follow the finger once enabled, nor end up over a character.
TEST_F(StageDropTest, ADragBegunOnAGreyedIconStaysIgnoredWhenTheIconIsGivenBackMidDrag) {
    DropOn(Icon(1), Guy(2));
    LoopIcon* icon = Icon(1);
    const Vector2 home = icon->GetTransform().anchoredPosition;
    BeginDrag(icon);
    // The icon becomes enabled between the start and the end of one drag. OnDrag and EndDrag
    // therefore cannot go by the enable flag alone; the refusal at BeginDrag has to last until the
    // finger lifts.
    icon->Enable();  // its performer's stop gives it back
    auto data = At({900, 500});
    icon->OnDrag(data);
    Enter(Guy(3));
    const std::size_t mark = Info().size();
    EndDrag(icon);
    EXPECT_EQ(icon->GetTransform().anchoredPosition, home);
    EXPECT_TRUE(icon->icon->raycastTarget);
    EXPECT_TRUE(InfoSince(mark).empty()) << "the stage hears no drop";
    // The one performer is from the first drop on character 2; the ignored drag over character 3
    // added none.
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);

    DropOn(icon, Guy(3));  // the next drag is an ordinary one
    EXPECT_EQ(stage->currentBeatboxers.size(), 2u);
}

TEST_F(StageDropTest, TheStageAsksForABannerAndAReviewFlowAndWiresItsExitButton) {
    // The list is compared whole and in order, so building the stage and running its first frame
    // may make no other service call.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"ShowBannerAds", "RequestInAppReview"}));
    exitButton->onClick.Invoke();
    EXPECT_EQ(services.calls.back(), "HandleRequestExitStage");
}

TEST_F(StageDropTest, InstanceIsTheStageCreatedLastAndTestsFalseOnceItIsDestroyed) {
    EXPECT_EQ(Stage::Instance, stage);
    // Destroying the canvas takes the stage with it. The check comes one frame later, and Instance
    // must then test false instead of pointing at a dead object.
    world.Destroy(canvas);
    world.Tick(0.1f);
    EXPECT_FALSE(Stage::Instance);
}

TEST_F(CustomStageTest, WithoutAStopAllButtonTheConductorKeepsItsOwnTempoAndLoopLength) {
    stagetest::StageOptions o;
    o.stopAllButton = false;
    // Tempo and loop length differ from the conductor's own 200 and 16, so the checks can tell
    // whose values are in use.
    o.tempo = 90;
    o.beatsPerLoop = 8;
    Build(o);
    world.Tick(0.1f);
    EXPECT_EQ(conductor->tempo, 200);
    EXPECT_EQ(conductor->beatsPerLoop, 16);
    // A beat lasts 60 / 200 = 0.3 s; the stage's tempo of 90 would have given about 0.67 s.
    EXPECT_FLOAT_EQ(conductor->beatLength, 0.3f);
}

TEST_F(CustomStageTest, WithAStopAllButtonTheConductorTakesTheStagesRhythm) {
    stagetest::StageOptions o;
    o.tempo = 90;
    o.beatsPerLoop = 8;
    // The same 90 and 8 as in the test above, but with the button present they do reach the
    // conductor.
    Build(o);
    world.Tick(0.1f);
    EXPECT_EQ(conductor->tempo, 90);
    EXPECT_EQ(conductor->beatsPerLoop, 8);
    EXPECT_EQ(conductor->stopAllLoopButton, stopAll);
    EXPECT_TRUE(blockImage->GetGameObject().ActiveSelf()) << "a new stage shows the button covered";
    EXPECT_EQ(beatIndicator->fillAmount, 0);
}

}  // namespace
