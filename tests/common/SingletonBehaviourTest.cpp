// One-instance components: registration, lookup, creation on demand, and quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SingletonBehaviour.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

using namespace platform;

namespace quibblo {
// Notes its frame hooks by object name: a second instance that removes itself must not run them.
class TestManager : public SingletonBehaviour<TestManager> {
public:
    // Static, so it is shared by all tests in this program and keeps growing. Clear it before
    // comparing its contents.
    static inline std::vector<std::string> hooks;

protected:
    void Start() override { hooks.push_back(GetGameObject().GetName() + ".Start"); }
    void Update() override { hooks.push_back(GetGameObject().GetName() + ".Update"); }
};
}  // namespace quibblo

namespace {
using quibblo::TestManager;

TEST(SingletonBehaviourTest, TheSecondInstanceRemovesItsOwnObject) {
    World world;
    GameObject* first = world.CreateGameObject("first");
    auto* a = first->AddComponent<TestManager>();
    GameObject* second = world.CreateGameObject("second");
    second->AddComponent<TestManager>();
    // Both components exist by now, but Start only runs in the tick. Clearing here leaves just the
    // hooks of that first frame.
    TestManager::hooks.clear();
    world.Tick(0.1f);
    EXPECT_EQ(TestManager::Instance(), a);
    // The whole object goes, not just the extra component, so a duplicate takes along whatever
    // else sits on its object.
    EXPECT_EQ(world.FindActiveByName("second"), nullptr);
    EXPECT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(TestManager::hooks, (std::vector<std::string>{"first.Start", "first.Update"}))
        << "the second one runs no frame hook before it goes";
}

TEST(SingletonBehaviourTest, AManagerKeptAcrossLoadsLeavesTheRestOfItsSceneAwake) {
    World world;
    GameObject* scene = world.CreateGameObject("Game");
    // Keeps the manager asleep until dontDestroy is set, because the flag is acted on when it
    // wakes.
    scene->SetActive(false);
    GameObject* holder = world.CreateGameObject("Manager", scene);
    auto* m = holder->AddComponent<TestManager>();
    m->dontDestroy = true;
    GameObject* menu = world.CreateGameObject("Menu", scene);
    // Wakes the children in turn. The manager moves itself to the root during this walk, which
    // shortens the parent's child list; Menu, next in line, must still be reached.
    scene->SetActive(true);
    EXPECT_EQ(holder->GetParent(), nullptr) << "kept across loads: a root";
    EXPECT_TRUE(menu->ActiveInHierarchy()) << "the sibling after it is not skipped";
}

TEST(SingletonBehaviourTest, IsCreatedOnFirstReadWhenTheSceneHasNone) {
    World world;
    // No World is passed: the getter creates the object in the World that exists at the time, so
    // one has to be alive.
    TestManager* m = TestManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetGameObject().GetName(), "TestManager (Singleton)");
    EXPECT_EQ(m->GetGameObject().GetParent(), nullptr);
    EXPECT_EQ(TestManager::Instance(), m);
    // An instance created on demand survives the unloading, and the tick gives any pending
    // destruction the chance to happen before the check.
    world.UnloadScene();
    world.Tick(0.1f);
    EXPECT_EQ(TestManager::Instance(), m) << "kept across scene loads";
}

TEST(SingletonBehaviourTest, AfterItsDestructionTheNextReadFindsOrCreatesAnother) {
    World world;
    auto* a = world.CreateGameObject("a")->AddComponent<TestManager>();
    GameObject* spare = world.CreateGameObject("spare");
    spare->SetActive(false);
    auto* b = spare->AddComponent<TestManager>();  // not awake yet: it registers nothing
    EXPECT_EQ(TestManager::Instance(), a);
    world.Destroy(&a->GetGameObject());
    // Destruction takes effect in the tick. Only then is the registration free for the spare one
    // to take.
    world.Tick(0.1f);
    spare->SetActive(true);  // its own creation step sees nothing registered and registers itself
    EXPECT_EQ(TestManager::Instance(), b);
    world.Destroy(spare);
    world.Tick(0.1f);
    // Both earlier instances are gone, so this read has to create one, recognisable by the
    // generated name.
    TestManager* c = TestManager::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGameObject().GetName(), "TestManager (Singleton)");
}

TEST(SingletonBehaviourTest, AfterQuitTheInstanceIsNullWithAWarning) {
    World world;
    world.CreateGameObject("m")->AddComponent<TestManager>();
    // The component was not destroyed, yet reads return null from here on. Quitting alone stops
    // the lookup, so code that runs during shutdown has to check for null and cannot create a new
    // instance by accident.
    world.Quit();
    LogCapture log;
    EXPECT_EQ(TestManager::Instance(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
    EXPECT_EQ(log.lines[0].text, "[Singleton] Instance 'TestManager' already destroyed. Returning null.");
}

TEST(SingletonBehaviourTest, EachWorldStartsUnregistered) {
    TestManager* first = nullptr;
    {
        World world;
        first = TestManager::Instance();
        // Sets the quit state just before this World ends. If that state outlived the World, the
        // read in the next one would return null.
        world.Quit();
    }
    World world;
    // The pointer is not compared with the first one: that object is gone and its address may be
    // used again. The root count shows instead that this World got its own instance.
    TestManager* second = TestManager::Instance();
    ASSERT_NE(second, nullptr) << "the quit of the last world does not leak into this one";
    EXPECT_EQ(world.RootCount(), 1u);
    (void)first;
}

}  // namespace
