// Templates as data: building a tree, editor fields, references, nested templates and load errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

using namespace platform;

namespace platform {

enum class Mood { CALM = 0, ANGRY = 1 };

// A list element with its own Reflect and no component base. Its keys are checked like a
// component's own: an entry holding "heavy" is reported at /components/0/entries/0/heavy, with the
// entry's index in the path.
struct Entry {
    std::string name;
    int weight = 0;
    void Reflect(Reflector& r) {
        r.Field("name", name);
        r.Field("weight", weight);
    }
};

// A component with one field for each kind of value the tests put in a template: numbers, text,
// vector, colour, enum, references, a template and lists. A field the JSON leaves out keeps the
// initial value given here, so a check against that same value would prove nothing.
class Probe : public Component {
public:
    PLATFORM_COMPONENT(Probe)
    int count = 0;
    float speed = 1;
    bool loud = false;
    std::string label;
    Vector2 at;
    Color tint;
    Mood mood = Mood::CALM;
    Ref<GameObject> target;
    Ref<Probe> other;
    // A plain pointer, not owned: the template belongs to the asset store, so the store must
    // outlive any use of it.
    const Template* spawn = nullptr;
    std::vector<Entry> entries;
    std::vector<Ref<Probe>> friends;
    // What the creation hook saw: fields and references are in place before it runs.
    int countInAwake = -1;
    // Starts false, so a true value shows both that the hook ran and that the reference was
    // already resolved by then.
    bool otherInAwake = false;

    // The strings are the JSON keys, and a key not named here is reported as an unknown field of
    // Probe. A new member therefore needs a line here before a template can set it. The enum is
    // read from its number, so "mood": 1 gives ANGRY.
    void Reflect(Reflector& r) override {
        r.Field("count", count);
        r.Field("speed", speed);
        r.Field("loud", loud);
        r.Field("label", label);
        r.Field("at", at);
        r.Field("tint", tint);
        r.Field("mood", mood);
        r.Field("target", target);
        r.Field("other", other);
        r.Field("spawn", spawn);
        r.Field("entries", entries);
        r.Field("friends", friends);
    }

protected:
    // Records the state at the moment of the hook. Checking the fields after loading could not
    // tell whether they were filled before or after it ran.
    void Awake() override {
        countInAwake = count;
        otherInAwake = static_cast<bool>(other);
    }
};
// Ties the type to the text "Probe", which templates give as "type" and as the key inside
// "override".
PLATFORM_REGISTER_COMPONENT(Probe);

}  // namespace platform

namespace {
namespace fs = std::filesystem;

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "templates");
        assets = std::make_unique<Assets>(root.Path().string(), &world);
    }
    void Write(const std::string& path, const std::string& text) { root.Write(path, text); }
    // Goes through the asset store, so a path is read once and later calls reuse the result, a
    // failure included. Instantiate still builds a new tree on each call. The result is null when
    // the template itself cannot be loaded; a bad field inside it is logged and the tree is still
    // returned.
    GameObject* Load(const std::string& path, GameObject* parent = nullptr) {
        const Template* t = assets->Load<Template>(path);
        return t ? t->Instantiate(world, parent, assets.get()) : nullptr;
    }

    // The order of these members matters: they are destroyed in reverse, so the store, which holds
    // a pointer to the world, goes before the folder and the world.
    World world;
    test::TempFolder root{"templates"};
    std::unique_ptr<Assets> assets;
};

TEST_F(TemplateTest, BuildsTheTreeWithFieldsAndReferences) {
    Write("templates/child.json", R"({"name": "Child", "components": [{"type": "Probe", "count": 9}]})");
    // Object paths start from the object that holds the component: "Row/Slot" is two levels below
    // Stage and "." is Stage itself. "target" and "other" use the same path, but the first yields
    // the object and the second its Probe. The references point to children that stand later in
    // the file, so they can resolve only once the whole tree exists.
    Write("templates/stage.json", R"({
      "name": "Stage",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pos": [10, 20], "size": [-40, -40], "scale": 2},
      "components": [{"type": "Probe", "count": 3, "speed": 2.5, "loud": true, "label": "hi",
                      "at": [1, 2], "tint": "#FF800080", "mood": 1, "target": "Row/Slot",
                      "other": "Row/Slot", "spawn": "templates/child.json",
                      "entries": [{"name": "a", "weight": 1}, {"name": "b", "weight": 2}],
                      "friends": ["Row/Slot", ".", null]}],
      "children": [
        {"name": "Row", "children": [{"name": "Slot", "components": [{"type": "Probe", "count": 7}]}]},
        {"name": "Hidden", "active": false}
      ]})");
    GameObject* parent = world.CreateGameObject("container");
    GameObject* stage = Load("templates/stage.json", parent);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetParent(), parent);
    auto* p = stage->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->countInAwake, 3);
    EXPECT_TRUE(p->otherInAwake) << "references resolve before any creation hook runs";
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->loud);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->at, (Vector2{1, 2}));
    // The colour's bytes run red, green, blue, alpha: in "#FF800080" the second and fourth are
    // 0x80, or 128 of 255.
    EXPECT_FLOAT_EQ(p->tint.g, 128.0f / 255);
    EXPECT_FLOAT_EQ(p->tint.a, 128.0f / 255);
    EXPECT_EQ(p->mood, Mood::ANGRY);
    GameObject* slot = stage->Find("Row/Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(p->target.Get(), slot);
    EXPECT_EQ(p->other.Get(), slot->GetComponent<Probe>());
    ASSERT_EQ(p->entries.size(), 2u);
    EXPECT_EQ(p->entries[1].name, "b");
    // The null entry keeps its place in the list as an empty reference, so the size is three and
    // not two.
    ASSERT_EQ(p->friends.size(), 3u);
    EXPECT_EQ(p->friends[1].Get(), p);
    EXPECT_FALSE(p->friends[2]);
    EXPECT_FALSE(stage->Find("Hidden")->ActiveSelf());
    EXPECT_EQ(stage->GetTransform().anchoredPosition, (Vector2{10, 20}));
    // A single number for "scale" is applied to all three axes.
    EXPECT_EQ(stage->GetTransform().localScale, (Vector3{2, 2, 2}));
    ASSERT_NE(p->spawn, nullptr);

    // A template referenced by a field is copied on demand, a fresh tree each time.
    GameObject* a = p->spawn->Instantiate(world, slot, assets.get());
    GameObject* b = p->spawn->Instantiate(world, slot, assets.get());
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetComponent<Probe>()->count, 9);
    // Slot has no children in the template, so the two are exactly the copies made above.
    EXPECT_EQ(slot->ChildCount(), 2u);
}

TEST_F(TemplateTest, NestedInstancesTakeNameRectAndOverrides) {
    Write("templates/icon.json",
          R"({"name": "Icon", "components": [{"type": "Probe", "count": 1, "label": "base"}],
                                     "children": [{"name": "Art"}]})");
    // An override is keyed by component type and replaces just the fields it names: for LoopIcon
    // 3, count goes from 1 to 3 while label stays "base". Name, rect and active are given beside
    // it and apply to the root of the copy.
    Write("templates/bar.json", R"({"name": "Bar", "children": [
        {"template": "templates/icon.json", "name": "LoopIcon 3", "rect": {"pos": [120, 0]},
         "override": {"Probe": {"count": 3}}},
        {"template": "templates/icon.json", "name": "LoopIcon 4", "active": false}]})");
    GameObject* bar = Load("templates/bar.json");
    ASSERT_NE(bar, nullptr);
    GameObject* three = bar->Find("LoopIcon 3");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetComponent<Probe>()->count, 3);
    EXPECT_EQ(three->GetComponent<Probe>()->label, "base");
    EXPECT_EQ(three->GetTransform().anchoredPosition, (Vector2{120, 0}));
    EXPECT_NE(three->Find("Art"), nullptr);
    EXPECT_FALSE(bar->Find("LoopIcon 4")->ActiveSelf());
}

TEST_F(TemplateTest, AComponentReferenceCanNameTheNthOfItsTypeOnAnObject) {
    // The number after the colon counts from zero among the components of the field's type on that
    // object. The first Probe points to the second, which comes after it in the list, so both must
    // exist before either reference is resolved.
    Write("templates/two.json", R"({"name": "Two", "components": [
        {"type": "Probe", "count": 1, "other": ".:1"}, {"type": "Probe", "count": 2, "other": ".:0"}]})");
    GameObject* g = Load("templates/two.json");
    auto probes = g->GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->other.Get(), probes[1]);
    EXPECT_EQ(probes[1]->other.Get(), probes[0]);
    // With a single Probe the one valid index is 0, so ":2" is out of range and must give exactly
    // one error.
    Write("templates/three.json", R"({"name": "T", "components": [{"type": "Probe", "other": ".:2"}]})");
    LogCapture log;
    Load("templates/three.json");
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
}

TEST_F(TemplateTest, ErrorsNameTheFileAndThePlaceAndTheRestIsBuilt) {
    struct Case {
        const char* json;
        const char* expected;  // the error after "FILE: "
    };
    // The expected places are paths into the JSON with list indexes from zero. The order matters
    // in one spot: a later case nests templates/bad0.json, the file written for the first case, so
    // the first entry must stay one that still builds.
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Nope"}]})",
         "/components/0/type: unknown component \"Nope\""},
        {R"({"name": "A", "components": [{"type": "Probe", "cuont": 1}]})",
         "/components/0/cuont: unknown field of Probe"},
        {R"({"name": "A", "components": [{"type": "Probe", "count": "three"}]})",
         "/components/0/count: expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Probe", "count": 1.5}]})",
         "/components/0/count: expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Probe", "target": "No/Such"}]})",
         "/components/0/target: no object at \"No/Such\""},
        {R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Probe", "other": "B"}]})",
         "/components/0/other: the object at \"B\" has no component of the field's type"},
        {R"({"name": "A", "components": [{"type": "Probe", "spawn": "templates/missing.json"}]})",
         "/components/0/spawn: cannot load the template \"templates/missing.json\""},
        {R"({"name": "A", "components": [{"type": "Probe", "entries": [{"name": "x", "heavy": 1}]}]})",
         "/components/0/entries/0/heavy: unknown field"},
        {R"({"name": "A", "rect": {"pos": [1, 2, 3]}})", "/rect/pos: expected [x, y]"},
        {R"({"name": "A", "rect": {"size": [1, "wide"]}})", "/rect/size: expected a number"},
        {R"({"name": "A", "components": [{"type": "Probe", "speed": "fast"}]})",
         "/components/0/speed: expected a number"},
        {R"({"name": "A", "components": [{"type": "Probe", "tint": [1, 0, "red"]}]})",
         "/components/0/tint: expected a number"},
        // Not hexadecimal at all: the reason the standard library's reader gives.
        {R"({"name": "A", "components": [{"type": "Probe", "tint": "#zz0000"}]})",
         "/components/0/tint: stoi"},
        {R"({"name": "A", "components": [{"type": "Probe", "tint": "#0z0000"}]})",
         "/components/0/tint: expected hexadecimal digits in \"#0z0000\""},
        {R"({"name": "A", "components": [{"type": "Probe", "friends": [7, "B"]}]})",
         "/components/0/friends/0: expected an object path or null"},
        {R"({"name": "A", "children": [{"name": "B", "rect": {"wide": 1}}]})",
         "/children/0/rect/wide: unknown rect field"},
        // A misspelt key would drop what it holds without a word.
        {R"({"name": "A", "chlidren": [{"name": "B"}]})", "/chlidren: unknown field"},
        {R"({"name": "A", "children": [{"name": "B", "component": []}]})",
         "/children/0/component: unknown field"},
        {R"({"name": "A", "children": [{"template": "templates/bad0.json", "children": []}]})",
         "/children/0/children: unknown field"},
        {R"({"name": "A", "children": [{"name": "B"}, 7]})", "/children/1: expected an object"},
        {R"({"name": "A", "components": [{"type": "Probe"}, {"count": 1}]})",
         "/components/1: expected an object with a \"type\""},
    };
    // Gives each case a file of its own. The store keeps what it has loaded, so a reused path
    // would bring back the previous case's template.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = "templates/bad" + std::to_string(n++) + ".json";
        Write(path, c.json);
        // Made anew for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        // Said, not thrown: a stage's templates come with its download, and the page has no exceptions.
        const std::size_t throws = test::ThrowsSoFar();
        GameObject* built = Load(path);
        EXPECT_EQ(test::ThrowsSoFar(), throws) << c.json;
        ASSERT_NE(built, nullptr) << "the rest of the template is still built: " << c.json;
        std::string expected = (root / path).string() + ": " + c.expected;
        // Looks for the expected message without counting the lines, because a case may log more
        // than one: in the friends case the object "B" does not exist either.
        EXPECT_TRUE(log.Contains(expected))
            << "expected " << expected << "\ngot " << (log.lines.empty() ? "nothing" : log.lines[0].text);
    }
}

TEST_F(TemplateTest, AFileThatDoesNotParseIsAnErrorNamingIt) {
    // The text stops where a value should follow, so the parser meets the end of the input.
    Write("templates/broken.json", "{\"name\": ");
    LogCapture log;
    EXPECT_EQ(Load("templates/broken.json"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the parser's own wording after it
    // free to change.
    EXPECT_EQ(log.lines[0].text.rfind((root / "templates/broken.json").string() + ": does not parse", 0), 0u);
    EXPECT_EQ(Load("templates/broken.json"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u) << "a failed asset is not reloaded and not reported twice";
    EXPECT_EQ(Load("templates/absent.json"), nullptr);
    // A missing file is a failure of its own and adds one line to the one from broken.json.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(TemplateTest, ATemplateThatContainsItselfStops) {
    // The file names itself as its child, so following it without a limit would never end. The
    // test asks that the load returns and logs an error, and leaves open what is built.
    Write("templates/loop.json", R"({"name": "L", "children": [{"template": "templates/loop.json"}]})");
    LogCapture log;
    Load("templates/loop.json");
    EXPECT_FALSE(log.Texts(LogLevel::ERROR).empty());
}

TEST_F(TemplateTest, ASceneReplacesTheOldOneButKeepsObjectsKeptAcrossLoads) {
    // A scene file holds a list of root objects under "objects", where a template has a single
    // root.
    Write("first.json", R"({"objects": [{"name": "Old"}, {"name": "Keeper"}]})");
    Write("second.json", R"({"objects": [{"name": "New", "components": [{"type": "Probe", "count": 2}]}]})");
    ASSERT_TRUE(LoadScene(world, *assets, "first.json"));
    // The mark must be set before the second load, which is what would remove Keeper along with
    // Old.
    world.DontDestroyOnLoad(*world.FindActiveByName("Keeper"));
    ASSERT_TRUE(LoadScene(world, *assets, "second.json"));
    // The checks wait for a tick, so the test does not demand that the old objects are gone as
    // soon as LoadScene returns.
    world.Tick(0.1f);
    EXPECT_EQ(world.FindActiveByName("Old"), nullptr);
    EXPECT_NE(world.FindActiveByName("Keeper"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>()->count, 2);
    LogCapture log;
    // No such file was written, so the load must return false and say so once.
    EXPECT_FALSE(LoadScene(world, *assets, "third.json"));
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
