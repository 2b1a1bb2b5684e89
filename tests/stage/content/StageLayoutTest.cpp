// Stage 1 as the game ships it, laid out on screens of every landscape aspect from 4:3 to 21:9: its
// background covers the whole screen, its controls are within it; and on a phone held sideways (851x393
// points) every touch target (loop icons, characters, badges, buttons) is at least a thumb's 44x44.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "stage/IdleGuy.h"
#include "stage/Stage.h"
#include "support/LogCapture.h"

namespace {

using platform::GameObject;
using platform::Rect;
using platform::Vector2;

platform::AudioEngineSettings Offline() {
    platform::AudioEngineSettings s;
    s.offline = true;
    return s;
}

struct Size {
    const char* name;
    int width, height;
    float density;
};

// A rectangle in pixel space (top-left origin) around the four corners of a local rect.
Rect PixelRect(const GameObject& g, Rect local, const platform::CanvasScaler& scaler) {
    const platform::Affine2D m = g.GetTransform().LocalToWorld();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vector2 c : {local.Min(), local.Max(), Vector2{local.x, local.y + local.height},
                      Vector2{local.x + local.width, local.y}}) {
        const Vector2 p = scaler.CanvasToPixel(m.Apply(c));
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Every graphic that takes the pointer, active, under g.
void CollectTargets(GameObject& g, std::vector<platform::Graphic*>& out) {
    if (!g.ActiveInHierarchy())
        return;
    for (platform::Graphic* graphic : g.GetComponents<platform::Graphic>())
        if (graphic->raycastTarget && graphic->IsActiveAndEnabled())
            out.push_back(graphic);
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        CollectTargets(*g.GetChild(i), out);
}

class StageLayout : public ::testing::TestWithParam<Size> {
protected:
    platform::AudioEngine engine{Offline()};
    platform::Assets assets{QUIBBLO_BUILD_DIR "/assets", &world};
    platform::World world;
    platform::LogCapture log;
    GameObject* canvasObject = nullptr;
    quibblo::Stage* stage = nullptr;

    // Stage 1 made on the screen, its seven characters up and one performer with its badge among them.
    void Build(const Size& s) {
        world.SetService<platform::AudioEngine>(&engine);
        world.SetService<platform::Assets>(&assets);
        world.AddSystem(&engine);
        platform::Screen::Set(world, static_cast<int>(s.width * s.density),
                              static_cast<int>(s.height * s.density), s.density);
        canvasObject = world.CreateGameObject("UI");
        canvasObject->AddComponent<platform::Canvas>();
        const platform::Template* t = assets.Load<platform::Template>("templates/stage_1.json");
        ASSERT_NE(t, nullptr);
        GameObject* root = t->Instantiate(world, canvasObject, &assets);
        ASSERT_NE(root, nullptr);
        stage = root->GetComponent<quibblo::Stage>();
        ASSERT_NE(stage, nullptr);
        stage->SetUp(quibblo::Stage::NO_HORROR_SPAWN);
        for (int i = 0; i < 40; ++i)
            world.Tick(0.05f);
        ASSERT_EQ(stage->idleGuyList.size(), 7u);
        // A performer where the second character stood (its badge above its head), as a drop leaves it.
        quibblo::IdleGuy* second = stage->idleGuyList[1].Get();
        second->GetGameObject().SetActive(false);
        GameObject* performer =
            stage->beatboxerPrefabs[0]->Instantiate(world, stage->guysContainer.Get(), &assets);
        ASSERT_NE(performer, nullptr);
        performer->GetTransform().anchoredPosition = second->PerformingPosition();
        world.Tick(0.05f);
    }

    platform::CanvasScaler Scaler() const {
        const platform::Screen::State& s = platform::Screen::Of(const_cast<platform::World&>(world));
        return platform::CanvasScaler(Vector2{static_cast<float>(s.width), static_cast<float>(s.height)});
    }
};

// The background reaches every edge; every control, character and icon is within the screen.
TEST_P(StageLayout, TheBackgroundCoversTheScreenAndTheControlsAreOnIt) {
    const Size s = GetParam();
    Build(s);
    const platform::CanvasScaler scaler = Scaler();
    const float w = static_cast<float>(s.width * s.density), h = static_cast<float>(s.height * s.density);
    auto* background = stage->bgImage.Get();
    ASSERT_NE(background, nullptr);
    const platform::Image::Area a = background->DrawArea();
    const Rect drawn = PixelRect(background->GetGameObject(),
                                 Rect{a.xMin, a.yMin, a.xMax - a.xMin, a.yMax - a.yMin}, scaler);
    EXPECT_LE(drawn.x, 0.5f);
    EXPECT_LE(drawn.y, 0.5f);
    EXPECT_GE(drawn.x + drawn.width, w - 0.5f);
    EXPECT_GE(drawn.y + drawn.height, h - 0.5f);
    // Nothing of the floor line moves against the characters: their feet on the picture's floor.
    const float sx = drawn.height / 1080.0f;  // the picture's pixels are 1920x1080 reference units
    const float floorPixel = drawn.y + (540.0f + 260.0f) * sx;
    const GameObject& guy = stage->idleGuyList[0]->GetGameObject();
    const Vector2 feet = scaler.CanvasToPixel(guy.GetTransform().GetWorldPosition().XY());
    EXPECT_NEAR(feet.y, floorPixel, 0.06f * h) << "the feet within a few pixels of the floor's back edge";

    std::vector<platform::Graphic*> targets;
    CollectTargets(stage->GetGameObject(), targets);
    ASSERT_GT(targets.size(), 30u);
    for (platform::Graphic* g : targets) {
        if (g == background)
            continue;
        const Rect r = PixelRect(g->GetGameObject(), g->GetTransform().GetRect(), scaler);
        SCOPED_TRACE(g->GetGameObject().GetName());
        EXPECT_GE(r.x, -0.5f);
        EXPECT_GE(r.y, -0.5f);
        EXPECT_LE(r.x + r.width, w + 0.5f);
        EXPECT_LE(r.y + r.height, h + 0.5f);
    }
    // The buttons keep to the screen's corners, not to a 16:9 box's.
    const Rect exit =
        PixelRect(stage->exitButton->GetGameObject(), stage->exitButton->GetTransform().GetRect(), scaler);
    EXPECT_LT(exit.x, 0.1f * w);
}

INSTANTIATE_TEST_SUITE_P(
    Aspects, StageLayout,
    ::testing::Values(Size{"FourByThree", 1024, 768, 1}, Size{"SixteenByNine", 1280, 720, 1},
                      Size{"Pixel5Landscape", 1702, 786, 1}, Size{"TwentyOneByNine", 2520, 1080, 1},
                      Size{"PhoneAtDensity3", 851, 393, 3}, Size{"Small43", 640, 480, 1}),
    [](const ::testing::TestParamInfo<Size>& info) { return info.param.name; });

// A phone held sideways, 851x393 points at three pixels a point: every touch target of the stage (loop
// icons, characters, badges, buttons) is at least 44x44 points, and no two loop icons' touch areas
// overlap (which would cut one's area down to less).
TEST_F(StageLayout, OnAPhoneEveryTouchTargetIsAThumbsSize) {
    const Size s{"Phone", 851, 393, 3};
    Build(s);
    ASSERT_TRUE(platform::Screen::IsSmall(platform::Screen::Of(world)));
    const platform::CanvasScaler scaler = Scaler();
    std::vector<platform::Graphic*> targets;
    CollectTargets(stage->GetGameObject(), targets);
    std::vector<Rect> icons;
    int badges = 0, characters = 0, buttons = 0;
    float smallest = 1e9f;
    for (platform::Graphic* g : targets) {
        if (g == stage->bgImage.Get())
            continue;
        const std::string& name = g->GetGameObject().GetName();
        const Rect r = PixelRect(g->GetGameObject(), g->TouchRect(), scaler);
        const float wPoints = r.width / s.density, hPoints = r.height / s.density;
        SCOPED_TRACE(name);
        EXPECT_GE(wPoints, 44.0f);
        EXPECT_GE(hPoints, 44.0f);
        smallest = std::min({smallest, wPoints, hPoints});
        if (name.rfind("LoopIcon", 0) == 0)
            icons.push_back(r);
        badges += name == "MuteBadge";
        characters += name == "Body";
        buttons += name.find("Button") != std::string::npos;
    }
    EXPECT_EQ(icons.size(), 21u) << "twenty icons and the horror icon";
    EXPECT_EQ(badges, 1);
    EXPECT_EQ(characters, 7) << "six characters and the performer";
    EXPECT_GE(buttons, 3) << "exit, record, auto-mix";
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (std::size_t j = i + 1; j < icons.size(); ++j) {
            const Rect& a = icons[i];
            const Rect& b = icons[j];
            const float ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
            const float oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            EXPECT_FALSE(ox > 0.5f && oy > 0.5f) << "icons " << i << " and " << j << " overlap";
        }
    RecordProperty("smallest_touch_points", std::to_string(smallest));
    std::printf("smallest touch area: %.1f points\n", smallest);
}

}  // namespace
