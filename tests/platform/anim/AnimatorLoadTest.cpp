// Controller and clip files: errors that name the file and the place, clips shared by path, the
// animator named in a template, and the demo's pulse.
#include <gtest/gtest.h>

#include <string>

#include "AnimatorFixture.h"
#include "platform/core/Log.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

using namespace platform;
using namespace platform::test;

namespace {

// Both pieces must stand in the same error line, in either order, so a place from one message and
// a text from another don't count as a match. Lines of other levels are not searched.
bool HasErrorWith(const LogCapture& log, const std::string& a, const std::string& b) {
    for (const std::string& line : log.Texts(LogLevel::ERROR))
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos)
            return true;
    return false;
}

// Asks for the captured lines without naming a level, unlike the search above, so a failed check
// can print what was logged around the error it was looking for.
std::string AllLines(const LogCapture& log) {
    std::string all;
    for (const std::string& line : log.Texts())
        all += line + "\n";
    return all;
}

// Each row is parsed from memory and judged on four things: nothing was thrown, an error names the
// file and place, the controller is null or not as expected, and the right number of transitions
// is left. A fault in the outer structure gives no controller, while a fault inside one entry
// costs that entry or less and the rest still loads.
TEST(AnimatorControllerFile, BadFilesNameTheFileAndThePlace) {
    // A place is a slash-separated path into the JSON with indices from zero, so
    // "transitions/0/conditions/0/trigger" is the trigger name in the first condition of the first
    // transition. The transitions count is not looked at when loads is false.
    struct Case {
        const char* what;
        const char* text;
        const char* place;  // where the error line says the fault is ("" for the whole file)
        const char* message;
        bool loads;               // whether the rest of the controller is still there
        std::size_t transitions;  // how many transitions survive, when it loads
    };
    // Where a row mixes good and bad transitions, the count shows that the good one survives: with
    // targets "Jump" and "B", the first is dropped and 1 is left. The misspelt-field row also
    // carries a correct exitTime, because without it the transition would have neither condition
    // nor exit time and would be dropped for that reason instead.
    const Case cases[] = {
        {"does not parse", R"({ "states": [ { "name": "A" } )", "", "does not parse", false, 0},
        {"not an object", R"([ 1, 2 ])", "/", "expected a controller", false, 0},
        {"no states", R"({ "states": [] })", "states", "at least one state", false, 0},
        {"unknown state to go to", R"({ "parameters": [ { "name": "go", "type": "trigger" } ],
            "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "Jump", "conditions": [ { "trigger": "go" } ] },
                             { "from": "A", "to": "B", "conditions": [ { "trigger": "go" } ] } ] })",
         "transitions/0/to", "unknown state \"Jump\"", true, 1},
        {"unknown state to come from", R"({ "parameters": [ { "name": "go", "type": "trigger" } ],
            "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B", "conditions": [ { "trigger": "go" } ] },
                             { "from": "Run", "to": "B", "conditions": [ { "trigger": "go" } ] } ] })",
         "transitions/1/from", "unknown state \"Run\"", true, 1},
        {"unknown parameter in a condition", R"({ "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B", "conditions": [ { "trigger": "jump" } ] } ] })",
         "transitions/0/conditions/0/trigger", "unknown parameter \"jump\"", true, 0},
        {"a bool named as a trigger", R"({ "parameters": [ { "name": "HighLight", "type": "bool" } ],
            "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B", "conditions": [ { "trigger": "HighLight" } ] } ] })",
         "transitions/0/conditions/0/trigger", "is not a trigger", true, 0},
        {"a bool condition without its value", R"({ "parameters": [ { "name": "HighLight", "type": "bool" } ],
            "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B", "conditions": [ { "bool": "HighLight" } ] } ] })",
         "transitions/0/conditions/0/value", "expected true or false", true, 0},
        {"a transition that would fire on every tick", R"({ "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B" } ] })",
         "transitions/0", "needs a condition or an exit time", true, 0},
        {"a misspelt field", R"({ "states": [ { "name": "A" }, { "name": "B" } ],
            "transitions": [ { "from": "A", "to": "B", "exitime": 1, "exitTime": 1 } ] })",
         "transitions/0/exitime", "unknown field", true, 1},
        {"a parameter of no known type", R"({ "parameters": [ { "name": "go", "type": "float" } ],
            "states": [ { "name": "A" } ] })",
         "parameters/0/type", "expected \"trigger\" or \"bool\"", true, 0},
        {"two states of one name", R"({ "states": [ { "name": "A" }, { "name": "A" } ] })", "states/1/name",
         "a second state \"A\"", true, 0},
        {"an unknown default state", R"({ "defaultState": "Sleep", "states": [ { "name": "A" } ] })",
         "defaultState", "no state \"Sleep\"", true, 0},
        {"an unknown property in an inline clip", R"({ "states": [ { "name": "A" }, { "name": "B", "clip": {
            "tracks": [ { "path": "", "property": "wobble", "keys": [[0, 1]] } ] } } ] })",
         "states/1/clip/tracks/0/property", "unknown property \"wobble\"", true, 0},
        {"a key that is not [time, value]", R"({ "states": [ { "name": "A", "clip": {
            "tracks": [ { "property": "alpha", "keys": [[0, 1], { "t": 1, "v": 0 }] } ] } } ] })",
         "states/0/clip/tracks/0/keys/1", "expected [time, value]", true, 0},
        {"a key of the wrong kind", R"({ "states": [ { "name": "A", "clip": {
            "tracks": [ { "property": "position", "keys": [[0, 1]] } ] } } ] })",
         "states/0/clip/tracks/0/keys/0", "expected an offset [x, y]", true, 0},
        {"a key whose value is a word", R"({ "states": [ { "name": "A", "clip": {
            "tracks": [ { "property": "alpha", "keys": [[0, "loud"]] } ] } } ] })",
         "states/0/clip/tracks/0/keys/0", "expected a number", true, 0},
        {"a key whose time is a word", R"({ "states": [ { "name": "A", "clip": {
            "tracks": [ { "property": "alpha", "keys": [["soon", 1]] } ] } } ] })",
         "states/0/clip/tracks/0/keys/0", "expected a number", true, 0},
        {"a colour key that is not hexadecimal", R"({ "states": [ { "name": "A", "clip": {
            "tracks": [ { "property": "color", "keys": [[0, "#zz0000"]] } ] } } ] })",
         "states/0/clip/tracks/0/keys/0", "stoi", true, 0},
        {"a clip file that is not there", R"({ "states": [ { "name": "A", "clip": "anim/nothing.json" } ] })",
         "states/0/clip", "cannot load the clip \"anim/nothing.json\"", true, 0},
    };
    for (const Case& c : cases) {
        // Adds the row's description to any failure below, since all rows fail at the same source
        // lines.
        SCOPED_TRACE(c.what);
        // A new capture for each row, so that an error logged by an earlier row cannot satisfy
        // this one.
        LogCapture log;
        // Said, not thrown: a stage's controllers come with its download, and the page has no exceptions.
        const std::size_t throws = test::ThrowsSoFar();
        // The text comes from the row, not from disk; the file name passed here is what the error
        // lines are expected to begin their place with.
        auto controller = AnimatorController::Parse(c.text, "anim/bad.json", nullptr);
        EXPECT_EQ(test::ThrowsSoFar(), throws);
        // The place "transitions/0" becomes "anim/bad.json: transitions/0: ". The closing colon
        // matters: an error deeper down, such as at "transitions/0/to", does not match it. With an
        // empty place just the file name is matched, and the message has to tell the errors apart.
        const std::string where =
            *c.place ? std::string("anim/bad.json: ") + c.place + ": " : "anim/bad.json: ";
        EXPECT_TRUE(HasErrorWith(log, where, c.message)) << AllLines(log);
        EXPECT_EQ(controller != nullptr, c.loads);
        // The check above does not stop the test when it fails, so this guard keeps a null
        // controller from being dereferenced and lets the remaining rows run.
        if (controller) {
            EXPECT_EQ(controller->transitions.size(), c.transitions);
        }
    }
}

// Two states name the same clip file, and a direct load asks for it a third time. Comparing
// pointers rather than contents proves that all three get one shared clip.
TEST(AnimatorControllerFile, LoadedThroughTheAssetsWithClipFilesSharedByPath) {
    test::TempFolder folder{"anim"};
    folder.Write("anim/fade_clip.json",
                 R"({ "tracks": [ { "property": "alpha", "keys": [[0, 1], [0.25, 0]] } ] })");
    folder.Write("anim/blocker.json", R"({
      "parameters": [ { "name": "fadeout", "type": "trigger" } ],
      "states": [ { "name": "Shown" }, { "name": "Fade", "clip": "anim/fade_clip.json" },
                  { "name": "FadeAgain", "clip": "anim/fade_clip.json" } ],
      "transitions": [ { "from": "*", "to": "Fade", "conditions": [ { "trigger": "fadeout" } ] } ] })");
    World world;
    Assets assets(folder.Path().string(), &world);
    LogCapture log;
    auto* controller = assets.Load<AnimatorController>("anim/blocker.json");
    ASSERT_NE(controller, nullptr) << AllLines(log);
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << AllLines(log);
    // The controller keeps the path as it was asked for, relative to the asset folder, whereas
    // error lines for files loaded this way carry the full path.
    EXPECT_EQ(controller->path, "anim/blocker.json");
    // Index 1 is "Fade" and index 2 is "FadeAgain"; "Shown" at index 0 has no clip. This must stop
    // the test on null, or two missing clips would compare equal below and the length check would
    // dereference null.
    ASSERT_NE(controller->states[1].clip, nullptr);
    EXPECT_EQ(controller->states[1].clip, controller->states[2].clip);
    EXPECT_EQ(controller->states[1].clip, assets.Load<AnimationClip>("anim/fade_clip.json"));
    // The clip file gives no length, so it comes from the keys at 0 and 0.25.
    EXPECT_FLOAT_EQ(controller->states[1].clip->length, 0.25f) << "a clip lasts until its latest key";
}

// The controller and the clip it refers to each have a fault, and one load of the controller must
// report both, each under its own file.
TEST(AnimatorControllerFile, ErrorsInFilesNameTheFileThatHasThem) {
    test::TempFolder folder{"anim"};
    folder.Write("anim/broken_clip.json",
                 R"({ "tracks": [ { "property": "scale", "keys": [[0, "big"]] } ] })");
    folder.Write("anim/broken.json", R"({ "states": [ { "name": "A", "clip": "anim/broken_clip.json" } ],
      "transitions": [ { "from": "A", "to": "B", "exitTime": 1 } ] })");
    folder.Write("anim/unparsable_clip.json", R"({ "tracks": )");
    World world;
    Assets assets(folder.Path().string(), &world);
    LogCapture log;
    EXPECT_NE(assets.Load<AnimatorController>("anim/broken.json"), nullptr);
    EXPECT_TRUE(HasErrorWith(
        log, (folder / "anim/broken.json").string() + ": transitions/0/to: ", "unknown state \"B\""))
        << AllLines(log);
    // The place starts at the root of the clip file, "tracks/0/keys/0". The same fault in an
    // inline clip would be placed under "states/0/clip/" in the controller's file.
    EXPECT_TRUE(HasErrorWith(
        log, (folder / "anim/broken_clip.json").string() + ": tracks/0/keys/0: ", "expected a scale"))
        << AllLines(log);
    // A clip that cannot be parsed at all gives null, unlike the controller above, which still
    // loads with a bad transition and a bad clip key.
    EXPECT_EQ(assets.Load<AnimationClip>("anim/unparsable_clip.json"), nullptr);
    EXPECT_TRUE(HasErrorWith(log, (folder / "anim/unparsable_clip.json").string() + ": ", "does not parse"))
        << AllLines(log);
}

// Follows a controller from a path in a template to a moving object: the assets are handed to
// Instantiate, the component's field becomes the loaded controller, and ticking the world turns
// the child that the track names.
TEST(AnimatorInTemplates, ControllerFieldLoadsTheAssetAndTheAnimatorPlaysIt) {
    test::TempFolder folder{"anim"};
    folder.Write("anim/spin.json", R"({ "states": [ { "name": "Spin", "clip": { "loop": true, "length": 1,
        "tracks": [ { "path": "Wheel", "property": "rotation", "keys": [[0, 0], [1, 360]] } ] } } ] })");
    EXPECT_TRUE(ComponentRegistry::Has("Animator"));
    World world;
    Assets assets(folder.Path().string(), &world);
    LogCapture log;
    auto tmpl = Template::Parse(R"({ "name": "Toy",
        "components": [ { "type": "Animator", "controller": "anim/spin.json" } ],
        "children": [ { "name": "Wheel" } ] })",
                                "toy.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* toy = tmpl->Instantiate(world, nullptr, &assets);
    ASSERT_NE(toy, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << AllLines(log);
    Animator* animator = toy->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The same pointer as a direct load, so the field holds the shared asset and not a copy.
    EXPECT_EQ(animator->controller, assets.Load<AnimatorController>("anim/spin.json"));
    // Four ticks of 1/16 s make 0.25 s, a quarter of the way from 0 to 360 degrees over one
    // second, hence 90.
    for (int i = 0; i < 4; ++i)
        world.Tick(STEP);
    EXPECT_FLOAT_EQ(toy->Find("Wheel")->GetTransform().localRotation, 90);
}

// Runs on the real asset in the source tree, so it checks the nature of the motion and not exact
// values: the clip's timing and scales can be tuned without touching this test.
TEST(AnimatorDemoAsset, PulseLoopsTheScaleOfItsObject) {
    World world;
    Assets assets(std::string(QUIBBLO_SOURCE_DIR) + "/assets", &world);
    LogCapture log;
    auto* pulse = assets.Load<AnimatorController>("anim/demo_pulse.json");
    ASSERT_NE(pulse, nullptr) << AllLines(log);
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << AllLines(log);
    const AnimationClip* clip = pulse->states[pulse->defaultState].clip;
    ASSERT_NE(clip, nullptr);
    // The comparison of two loops below needs a looping clip, and the tick length is derived from
    // the clip's length, which must therefore be above zero.
    ASSERT_TRUE(clip->loop);
    ASSERT_GT(clip->length, 0);

    GameObject* g = world.CreateGameObject("Pulse");
    Animator* animator = g->AddComponent<Animator>();
    animator->controller = pulse;
    const int ticksPerLoop = 32;
    // The tick is cut to fit the clip, so 32 ticks cover one loop whatever its length; a 2 s clip
    // would give ticks of 0.0625 s.
    const float dt = clip->length / ticksPerLoop;
    std::vector<float> firstLoop;
    // The extremes start far outside any sensible scale so that the first sample replaces both.
    float smallest = 1e9f, largest = -1e9f;
    for (int i = 0; i < ticksPerLoop; ++i) {
        world.Tick(dt);
        firstLoop.push_back(g->GetTransform().localScale.x);
        smallest = std::min(smallest, firstLoop.back());
        largest = std::max(largest, firstLoop.back());
        EXPECT_FLOAT_EQ(g->GetTransform().localScale.y, firstLoop.back()) << "a uniform pulse";
    }
    EXPECT_GT(largest - smallest, 0.05f) << "it visibly pulses";
    for (int i = 0; i < ticksPerLoop; ++i) {
        world.Tick(dt);
        // Sample i here is taken one whole clip length after firstLoop[i]. The tick need not be
        // exact in binary, so the summed times can differ slightly, and a small tolerance is
        // allowed.
        EXPECT_NEAR(g->GetTransform().localScale.x, firstLoop[i], 1e-3)
            << "the second loop repeats the first";
    }
}

}  // namespace
