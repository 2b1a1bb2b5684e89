// A stage copied from template files, as the game loads it: every editor field of the stage's classes
// is read by name, references resolve inside the template, and the copy plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Assets.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace platform;
using quibblo::Beatboxer;
using quibblo::IdleGuy;
using quibblo::LoopIcon;
using quibblo::Stage;

namespace {

// References are paths from the root of the template ("LoopBar/LoopIcon 1"), while prefabs are
// file names the asset store looks up. The order of beatboxerPrefabs matters: an icon with ID n
// brings the nth entry, so ID 2 gives performer_b.json. LoopIcon 2 leaves out "enable", and the
// test drags that icon, so it also relies on the value the class starts with.
const char* STAGE_JSON = R"({
  "name": "Stage 1", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
  "components": [
    { "type": "Conductor", "debug": true },
    { "type": "Stage", "tempo": 120, "beatsPerLoop": 8, "exitButton": "ExitButton",
      "stopAllLoopButton": "StopAllLoopButton", "idleGuyPrefab": "idle_guy.json", "guysContainer": "Guys",
      "totalGuys": 5, "spaceBetweenGuys": 300,
      "beatboxerPrefabs": ["performer_a.json", "performer_b.json"],
      "bgImage": "Background", "bgSprites": [], "horrorLoopIcon": null } ],
  "children": [
    { "name": "Background", "components": [ { "type": "Image", "raycastTarget": false } ] },
    { "name": "Guys", "rect": { "pos": [0, -700], "size": [0, 0] } },
    { "name": "LoopBar", "rect": { "pos": [0, -450], "size": [1600, 150] }, "children": [
      { "name": "LoopIcon 1", "rect": { "pos": [-600, 0], "size": [120, 120] }, "components": [
        { "type": "Image" },
        { "type": "LoopIcon", "ID": 1, "icon": "LoopBar/LoopIcon 1", "enable": true, "enableColor": [1, 1, 1, 1],
          "disableColor": [0.25, 0.25, 0.25, 1] } ] },
      { "name": "LoopIcon 2", "rect": { "pos": [-440, 0], "size": [120, 120] }, "components": [
        { "type": "Image" },
        { "type": "LoopIcon", "ID": 2, "icon": "LoopBar/LoopIcon 2", "enableColor": [1, 1, 1, 1],
          "disableColor": [0.25, 0.25, 0.25, 1] } ] } ] },
    { "name": "StopAllLoopButton", "rect": { "pos": [800, 400] }, "components": [
      { "type": "Image" }, { "type": "Button" },
      { "type": "StopAllLoopButton", "beatIndicator": "StopAllLoopButton/BeatIndicator",
        "blockImage": "StopAllLoopButton/Block" } ],
      "children": [
        { "name": "BeatIndicator", "components": [ { "type": "Image", "raycastTarget": false } ] },
        { "name": "Block", "components": [ { "type": "Image" } ] } ] },
    { "name": "ExitButton", "rect": { "pos": [-800, 400] }, "components": [ { "type": "Image" }, { "type": "Button" } ] }
  ] })";

// The image reference "." means the object that holds the component, so the guy uses the Image
// listed beside it. The colour is unusual on purpose of the later check of originalColor.
const char* IDLE_GUY_JSON = R"({
  "name": "IdleGuy", "rect": { "size": [180, 360] },
  "components": [ { "type": "Image", "color": [0.9, 0.8, 0.7, 1] },
                  { "type": "IdleGuy", "state": 0, "image": ".", "isShown": true } ] })";

// The mark becomes the name of an empty child, the one difference between the two performer files,
// so a test can tell which of them a copy came from. Both loops are null, so the performer runs
// here without any clip.
std::string PerformerJson(const std::string& mark) {
    return R"({ "name": "Performer", "rect": { "size": [200, 400] },
      "components": [ { "type": "Image" },
        { "type": "Beatboxer", "active": false, "audioSource_1": "Loop1", "audioSource_2": "Loop2",
          "loop_1": null, "loop_2": null, "animator": null, "tempo": 100, "beatsPerLoop": 16 } ],
      "children": [
        { "name": "Loop1", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
        { "name": "Loop2", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
        { "name": ")" +
           mark + R"(" } ] })";
}

// Writes the four template files to a temporary folder and prepares a world with its services and
// a canvas, so that a test only has to load and instantiate the stage. The files must exist before
// the first load, because the stage names the other three.
class StageTemplateTest : public ::testing::Test {
protected:
    StageTemplateTest() {
        Write("stage.json", STAGE_JSON);
        Write("idle_guy.json", IDLE_GUY_JSON);
        Write("performer_a.json", PerformerJson("A"));
        Write("performer_b.json", PerformerJson("B"));
        world.SetService<Assets>(&assets);
        world.SetService<quibblo::StageServices>(&services);
        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void Write(const std::string& name, const std::string& text) { dir.Write(name, text); }

    // Declared before assets, whose initializer reads this folder's path.
    test::TempFolder dir{"stage"};
    // Declared before the world, which is given its address, so it is destroyed after the world.
    stagetest::RecordingServices services;
    World world;
    Assets assets{dir.Path().string(), &world};
    // Members are built before the constructor's body runs, so messages from the set-up are
    // captured too.
    LogCapture log;
    GameObject* canvas = nullptr;
};

TEST_F(StageTemplateTest, ACopyOfTheStageTemplateReadsItsFieldsAndPlays) {
    const Template* t = assets.Load<Template>("stage.json");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate(world, canvas, &assets);
    ASSERT_TRUE(root);
    auto* stage = root->GetComponent<Stage>();
    ASSERT_TRUE(stage);
    // No tick has run yet, so Instantiate itself must have set the instance.
    EXPECT_EQ(Stage::Instance, stage);
    world.Tick(0.1f);
    world.Tick(0.1f);
    // Comparing with an empty list, rather than testing for emptiness, prints the messages
    // themselves on failure.
    EXPECT_EQ(log.Texts(LogLevel::ERROR), std::vector<std::string>{}) << "every field and reference resolves";

    // The Conductor's own entry sets only debug; 120 and 8 stand in the Stage's entry.
    EXPECT_EQ(stage->conductor->tempo, 120);
    EXPECT_EQ(stage->conductor->beatsPerLoop, 8);
    EXPECT_TRUE(stage->conductor->debug);
    // An ASSERT, since the loop below indexes five entries.
    ASSERT_EQ(stage->idleGuyList.size(), 5u);
    // Five guys 300 apart, centred on 0: x = (i - 2) * 300, so i = 0 gives -600 and i = 4 gives
    // 600.
    const float xs[] = {-600, -300, 0, 300, 600};
    for (int i = 0; i < 5; ++i) {
        IdleGuy* guy = stage->idleGuyList[i].Get();
        EXPECT_EQ(guy->GetGameObject().GetPath(), "Canvas/Stage 1/Guys/IdleGuy " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(guy->PerformingPosition().x, xs[i]);
        EXPECT_EQ(guy->originalColor, (Color{0.9f, 0.8f, 0.7f, 1}));
    }

    GameObject* iconObject = root->Find("LoopBar/LoopIcon 2");
    ASSERT_TRUE(iconObject);
    auto* icon = iconObject->GetComponent<LoopIcon>();
    PointerEventData data;
    // The order is that of a real drop: the drag starts, the pointer enters a guy, and the end of
    // the drag uses the guy entered last. Index 3 is the fourth guy, hence "Beatboxer 4" below.
    icon->OnBeginDrag(data);
    stage->idleGuyList[3]->OnPointerEnter(data);
    icon->OnEndDrag(data);
    // The icon in use now shows its disableColor.
    EXPECT_EQ(icon->icon->color, (Color{0.25f, 0.25f, 0.25f, 1}));
    GameObject* performer = root->Find("Guys/Beatboxer 4");
    ASSERT_TRUE(performer);
    EXPECT_TRUE(performer->Find("B")) << "ID 2 is the second performer template";
    auto* b = performer->GetComponent<Beatboxer>();
    EXPECT_TRUE(b->audioSource_1);
    EXPECT_TRUE(b->audioSource_2);
    // Two different sources show that each name was resolved separately, not to the first
    // AudioSource found.
    EXPECT_NE(b->audioSource_1, b->audioSource_2);
    // The rhythm is checked only after a tick, which lets the new performer start.
    world.Tick(0.1f);
    EXPECT_TRUE(stage->conductor->isPlaying);
    EXPECT_TRUE(log.Contains("Conductor => RequestStartRhythym() => STARTED "));

    // Invoking the Button's own event tests the whole chain from the click to the conductor, which
    // has stopped without another tick.
    root->Find("StopAllLoopButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_TRUE(log.Contains("GameManager => StopAllLoops(1)"));
    EXPECT_FALSE(stage->conductor->isPlaying);
    root->Find("ExitButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(services.calls.back(), "HandleRequestExitStage");
}

}  // namespace
