// The asset store's scopes: what a stage loads goes at the end of the tick its owner went in, unless the
// run or another stage still holds it; what an asset was made from stays as long as the asset does.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// A text file as an asset. "part X" is made of the piece at X (loaded by its loader); "kept" says it is
// kept for the run.
class Piece : public Asset {
public:
    bool KeptForTheRun() const override { return text == "kept"; }
    void OnRelease() override { ++released; }
    std::string text;
    const Piece* part = nullptr;
    static inline int loads = 0;
    static inline int released = 0;
};

std::unique_ptr<Piece> LoadPiece(const std::string& fullPath, Assets& assets) {
    auto piece = std::make_unique<Piece>();
    if (!ReadTextFile(fullPath, piece->text))
        return nullptr;
    ++Piece::loads;
    if (piece->text.rfind("part ", 0) == 0)
        piece->part = assets.Load<Piece>(piece->text.substr(5));
    return piece;
}

PLATFORM_REGISTER_ASSET_LOADER(Piece, LoadPiece);

class AssetScopes : public ::testing::Test {
protected:
    AssetScopes() {
        files.Write("art.txt", "art");
        files.Write("pose.txt", "part art.txt");
        files.Write("font.txt", "kept");
        world.AddSystem(&assets);
        Piece::loads = 0;
        Piece::released = 0;
    }
    ~AssetScopes() override { world.RemoveSystem(&assets); }

    /// A scope tied to a new object, as the game ties a stage's to the stage.
    int Stage(GameObject*& owner) {
        const int scope = assets.OpenScope();
        owner = world.CreateGameObject("Stage");
        assets.TieScope(scope, *owner);
        return scope;
    }
    /// Loads path within scope (0: outside any, as the menu does).
    const Piece* LoadIn(int scope, const std::string& path) {
        Assets::Within within(&assets, scope);
        return assets.Load<Piece>(path);
    }
    bool Holds(const std::string& path) const { return assets.Holds<Piece>(path); }

    test::TempFolder files{"scopes"};
    World world;
    Assets assets{files.Path().string(), &world};
};

TEST_F(AssetScopes, AStagesAssetGoesWithItUnlessSomeoneElseLoadedIt) {
    struct Case {
        const char* what;
        const char* path;
        bool alsoOutside;     // the menu loaded it too
        bool alsoOtherStage;  // a stage still up loaded it too
        bool heldAfterFirst;
        bool heldAfterBoth;
    };
    const Case cases[] = {
        {"the stage's own", "own.txt", false, false, false, false},
        {"the menu's too", "menu.txt", true, false, true, true},
        {"another stage's too", "shared.txt", false, true, true, false},
        {"a type kept for the run", "font.txt", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.path) != "font.txt")
            files.Write(c.path, "picture");
        GameObject* first = nullptr;
        GameObject* other = nullptr;
        const int a = Stage(first);
        const int b = Stage(other);
        ASSERT_NE(LoadIn(a, c.path), nullptr);
        if (c.alsoOutside)
            LoadIn(0, c.path);
        if (c.alsoOtherStage)
            LoadIn(b, c.path);
        world.Destroy(first);
        EXPECT_TRUE(Holds(c.path)) << "not before the end of the tick the stage goes in";
        world.Tick();
        EXPECT_EQ(Holds(c.path), c.heldAfterFirst);
        world.Destroy(other);
        world.Tick();
        EXPECT_EQ(Holds(c.path), c.heldAfterBoth);
    }
}

TEST_F(AssetScopes, WhatAnAssetWasMadeFromStaysAsLongAsIt) {
    // The pose is loaded by a stage, then found loaded by the menu: its loader does not run again, yet
    // the picture it holds must stay with it.
    GameObject* stage = nullptr;
    const Piece* pose = LoadIn(Stage(stage), "pose.txt");
    ASSERT_NE(pose, nullptr);
    ASSERT_NE(pose->part, nullptr);
    EXPECT_EQ(LoadIn(0, "pose.txt"), pose);
    world.Destroy(stage);
    world.Tick();
    EXPECT_TRUE(Holds("pose.txt"));
    EXPECT_TRUE(Holds("art.txt"));
    EXPECT_EQ(LoadIn(0, "art.txt"), pose->part);

    // And the other way round: the part loaded first by one stage, then the whole by another.
    files.Write("scene.txt", "part stage_art.txt");
    files.Write("stage_art.txt", "stage art");
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    const int a = Stage(first);
    const int b = Stage(second);
    LoadIn(a, "stage_art.txt");
    LoadIn(b, "scene.txt");
    world.Destroy(first);
    world.Tick();
    EXPECT_TRUE(Holds("stage_art.txt")) << "the second stage's scene is made of it";
    world.Destroy(second);
    world.Tick();
    EXPECT_FALSE(Holds("scene.txt"));
    EXPECT_FALSE(Holds("stage_art.txt"));
}

TEST_F(AssetScopes, AnAssetLetGoIsReadAgainOnItsNextLoadAndAFailureIsTriedAgain) {
    GameObject* stage = nullptr;
    int scope = Stage(stage);
    LoadIn(scope, "art.txt");
    EXPECT_EQ(LoadIn(scope, "late.txt"), nullptr);  // not downloaded yet
    EXPECT_TRUE(assets.Failed<Piece>("late.txt"));
    world.Destroy(stage);
    world.Tick();
    EXPECT_EQ(Piece::released, 1) << "told once, before it went";
    EXPECT_FALSE(assets.Failed<Piece>("late.txt")) << "the failure went with the stage";

    files.Write("late.txt", "late");
    scope = Stage(stage);
    const Piece* art = LoadIn(scope, "art.txt");
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->text, "art");
    EXPECT_EQ(Piece::loads, 2) << "read from its file again";
    EXPECT_NE(LoadIn(scope, "late.txt"), nullptr);
}

TEST_F(AssetScopes, AScopeTiedToNothingGoesAtTheEndOfItsTickAndTheStoreItselfTellsNoOne) {
    // A stage that could not be made: what its template loaded goes.
    LoadIn(assets.OpenScope(), "art.txt");
    world.Tick();
    EXPECT_FALSE(Holds("art.txt"));

    Piece::released = 0;
    {
        Assets store(files.Path().string(), &world);
        Assets::Within within(&store, store.OpenScope());
        ASSERT_NE(store.Load<Piece>("art.txt"), nullptr);
    }
    EXPECT_EQ(Piece::released, 0) << "a store that goes takes everything with it, telling no engine";
}

}  // namespace
