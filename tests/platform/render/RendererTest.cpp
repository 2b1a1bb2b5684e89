// Drawing with SDL's software renderer into an off-screen surface: each widget's pixels where it
// stands, in its colours; the letterbox bars; the caches.
#include "platform/render/Renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/PictureGroup.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "support/UiAssets.h"

namespace platform::rendertest {
namespace {

using test::Near;
using test::Rgba;
using test::Unpack;

const Color BACKGROUND{0.1f, 0.15f, 0.3f, 1};
const Color RED{0.9f, 0.1f, 0.1f, 1};
const Color GREEN{0.1f, 0.8f, 0.2f, 1};
const Color YELLOW{0.95f, 0.85f, 0.1f, 1};

class RendererTest : public ::testing::Test {
protected:
    RendererTest() {
        test::WritePicture(files / "art/square.png", 64, 64, [](int, int) { return true; });
        test::WritePicture(files / "art/wide.png", 64, 32, [](int, int) { return true; });
        test::WritePicture(files / "art/disc.png", 64, 64, [](int x, int y) {
            float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            return dx * dx + dy * dy <= 32 * 32;
        });
        world.SetService<Assets>(&assets);
        canvasObject = world.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->backgroundColor = BACKGROUND;
    }

    Image* AddImage(const char* name, Vector2 pos, Vector2 size, Color color, const char* sprite = nullptr,
                    GameObject* parent = nullptr) {
        GameObject* g = world.CreateGameObject(name, parent ? parent : canvasObject);
        g->GetTransform().anchoredPosition = pos;
        g->GetTransform().sizeDelta = size;
        auto* image = g->AddComponent<Image>();
        image->color = color;
        if (sprite)
            image->sprite = assets.Load<Sprite>(sprite);
        return image;
    }

    /// The drawn pixel at a canvas point.
    Rgba At(const HeadlessSurface& surface, Vector2 canvasPoint) {
        CanvasScaler scaler(
            Vector2{static_cast<float>(surface.Width()), static_cast<float>(surface.Height())});
        Vector2 p = scaler.CanvasToPixel(canvasPoint);
        return Unpack(surface.PixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))));
    }

    test::TempFolder files = test::UiAssetFolder();
    World world;
    Assets assets{files.Path().string(), &world};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// Every kind of image at its place in its colour, on a 960x540 surface (half the reference size).
TEST_F(RendererTest, DrawsImagesWithTintAlphaFillsAndTransforms) {
    HeadlessSurface surface(960, 540);
    ASSERT_TRUE(surface.IsValid());
    AddImage("Plain", {-700, 350}, {200, 100}, RED);
    AddImage("Tinted", {-400, 350}, {200, 100}, GREEN, "art/square.png");
    AddImage("Faded", {-100, 350}, {200, 100}, Color{1, 1, 1, 0.5f}, "art/square.png");
    Image* h = AddImage("Horizontal", {300, 350}, {400, 100}, YELLOW, "art/square.png");
    h->type = Image::Type::FILLED;
    h->fillMethod = Image::FillMethod::HORIZONTAL;
    h->fillAmount = 0.5f;
    Image* v = AddImage("Vertical", {-700, 0}, {100, 400}, YELLOW, "art/square.png");
    v->type = Image::Type::FILLED;
    v->fillMethod = Image::FillMethod::VERTICAL;
    v->fillAmount = 0.25f;
    Image* radial = AddImage("Radial", {-350, 0}, {300, 300}, GREEN, "art/square.png");
    radial->type = Image::Type::FILLED;
    radial->fillMethod = Image::FillMethod::RADIAL360;
    radial->fillOrigin = static_cast<int>(Image::Origin360::TOP);
    radial->fillAmount = 0.25f;
    radial->fillClockwise = true;
    Image* diamond = AddImage("Diamond", {100, 0}, {200, 200}, RED, "art/square.png");
    diamond->GetTransform().localRotation = 45;
    Image* disc = AddImage("Disc", {550, 0}, {400, 200}, GREEN, "art/disc.png");
    disc->preserveAspect = true;
    Image* parent = AddImage("Parent", {-400, -350}, {300, 200}, RED);
    AddImage("Child", {0, 0}, {100, 100}, GREEN, nullptr, &parent->GetGameObject());
    AddImage("Hidden", {300, -350}, {200, 200}, RED)->GetGameObject().SetActive(false);
    Renderer renderer(surface.GetRenderer(), assets);
    world.Tick();
    renderer.Draw(world);

    EXPECT_TRUE(Near(At(surface, {-700, 350}), RED));
    EXPECT_TRUE(Near(At(surface, {-400, 350}), GREEN));
    Color blended = Lerp(BACKGROUND, Color::White(), 0.5f);
    EXPECT_TRUE(Near(At(surface, {-100, 350}), blended, 8));
    EXPECT_TRUE(Near(At(surface, {150, 350}), YELLOW));      // left half of the horizontal fill
    EXPECT_TRUE(Near(At(surface, {450, 350}), BACKGROUND));  // its right half
    EXPECT_TRUE(Near(At(surface, {-700, -150}), YELLOW));    // lowest quarter of the vertical fill
    EXPECT_TRUE(Near(At(surface, {-700, 100}), BACKGROUND));
    EXPECT_TRUE(Near(At(surface, {-300, 50}), GREEN));  // top right quarter: from 12 to 3 o'clock
    for (Vector2 p : {Vector2{-400, 50}, Vector2{-400, -50}, Vector2{-300, -50}})
        EXPECT_TRUE(Near(At(surface, p), BACKGROUND));
    EXPECT_TRUE(Near(At(surface, {100, 130}), RED));        // the diamond's top tip
    EXPECT_TRUE(Near(At(surface, {185, 85}), BACKGROUND));  // its unrotated corner
    EXPECT_TRUE(Near(At(surface, {550, 0}), GREEN));        // the disc, kept round
    EXPECT_TRUE(Near(At(surface, {390, 0}), BACKGROUND));   // inside the rect, outside the circle
    EXPECT_TRUE(Near(At(surface, {-400, -350}), GREEN));    // child over parent
    EXPECT_TRUE(Near(At(surface, {-520, -350}), RED));
    EXPECT_TRUE(Near(At(surface, {300, -350}), BACKGROUND));  // inactive
    EXPECT_EQ(renderer.LastFrame().images, 10);
}

// A picture is drawn by the part of it that has anything in it: that part lands where it belongs in the
// rectangle, also mirrored, and the transparent rest leaves what is under it.
TEST_F(RendererTest, APictureWithATransparentBorderLandsWhereItsPixelsAre) {
    test::WritePicture(files / "art/corner.png", 64, 64, [](int x, int y) { return x < 16 && y < 16; });
    HeadlessSurface surface(960, 540);
    ASSERT_TRUE(surface.IsValid());
    AddImage("Under", {0, 0}, {1920, 1080}, RED);
    AddImage("Plain", {-400, 0}, {400, 400}, GREEN, "art/corner.png");
    AddImage("Mirrored", {400, 0}, {400, 400}, GREEN, "art/corner.png")
        ->GetGameObject()
        .GetTransform()
        .localScale = Vector3(-1, 1, 1);
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    struct Case {
        Vector2 at;
        Color expected;
    } cases[] = {
        {{-550, 150}, GREEN}, {{-250, 150}, RED}, {{-550, -150}, RED},  // the top-left corner only
        {{550, 150}, GREEN},  {{250, 150}, RED},  {{550, -150}, RED},   // mirrored: the top-right
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(surface, c.at), c.expected)) << c.at.x << ", " << c.at.y;
}

// A turned picture, drawn as one turned copy rather than as triangles, lands where its transform puts it:
// its painted top-left corner goes round with it, and to the other side when it is mirrored as well.
TEST_F(RendererTest, ATurnedPictureLandsWhereItsTransformPutsItAlsoMirrored) {
    test::WritePicture(files / "art/corner.png", 64, 64, [](int x, int y) { return x < 16 && y < 16; });
    struct Case {
        float degrees;
        float scaleX;
    } cases[] = {{90, 1}, {30, 1}, {-60, 1}, {90, -1}, {200, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, x scale " << c.scaleX);
        HeadlessSurface surface(960, 540);
        ASSERT_TRUE(surface.IsValid());
        GameObject& under = AddImage("Under", {0, 0}, {1920, 1080}, RED)->GetGameObject();
        GameObject& turned = AddImage("Turned", {0, 0}, {400, 400}, GREEN, "art/corner.png")->GetGameObject();
        turned.GetTransform().localRotation = c.degrees;
        turned.GetTransform().localScale = Vector3(c.scaleX, 1, 1);
        Renderer renderer(surface.GetRenderer(), assets);
        renderer.Draw(world);
        // The painted corner's centre, (-150, 150) in the picture's own frame, and the opposite corner's.
        const float a = c.degrees * 3.14159265f / 180.0f;
        const auto place = [&](Vector2 p) {
            p.x *= c.scaleX;
            return Vector2{p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
        };
        EXPECT_TRUE(Near(At(surface, place({-150, 150})), GREEN));
        EXPECT_TRUE(Near(At(surface, place({150, -150})), RED));
        EXPECT_TRUE(Near(At(surface, place({150, 150})), RED));
        EXPECT_TRUE(Near(At(surface, place({-150, -150})), RED));
        world.Destroy(&turned);
        world.Destroy(&under);
        world.Tick();
    }
}

// A square window shows the whole 16:9 reference area in the middle and bars of the background colour
// above and below, over which nothing is drawn, even an image that reaches there.
// No bars: on a square screen the canvas is 1920x1920 units, drawn to the edges; what is anchored to
// its top-left corner is at the screen's, and a covering picture reaches all four edges.
TEST_F(RendererTest, TheCanvasIsDrawnToEveryEdgeOfTheScreen) {
    HeadlessSurface surface(800, 800);
    Image* tall = AddImage("Tall", {0, 0}, {300, 3000}, RED);
    Image* corner = AddImage("Corner", {50, -25}, {100, 50}, GREEN);
    corner->GetTransform().anchorMin = corner->GetTransform().anchorMax = {0, 1};
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    // Scale 800/1920; the reference area is 450 pixels high, from y = 175 to 625: drawn beyond it.
    EXPECT_TRUE(Near(Unpack(surface.PixelAt(400, 5)), RED));
    EXPECT_TRUE(Near(Unpack(surface.PixelAt(400, 795)), RED));
    EXPECT_TRUE(Near(Unpack(surface.PixelAt(5, 5)), GREEN));
    EXPECT_TRUE(Near(Unpack(surface.PixelAt(5, 30)), BACKGROUND));

    // A wide picture covering the canvas about a pivot low in it: the edges reached, the pivot's point of
    // the picture on the pivot.
    tall->GetGameObject().SetActive(false);
    corner->GetGameObject().SetActive(false);
    Image* cover = AddImage("Cover", {0, 0}, {0, 0}, YELLOW, "art/wide.png");
    RectTransform& t = cover->GetTransform();
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.pivot = {0.5f, 0.25f};
    cover->cover = true;
    renderer.Draw(world);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{798, 1}, std::pair{1, 798}, std::pair{798, 798}})
        EXPECT_FALSE(Near(Unpack(surface.PixelAt(x, y)), BACKGROUND)) << x << "," << y;
    const Image::Area area = cover->DrawArea();
    EXPECT_NEAR(area.yMax - area.yMin, 1920, 1e-2f) << "as tall as the canvas";
    EXPECT_NEAR(area.xMax - area.xMin, 3840, 1e-2f) << "at the picture's aspect, 2:1";
    EXPECT_NEAR(area.xMin, -1920, 1e-2f);
    EXPECT_NEAR(area.yMin, -480, 1e-2f) << "a quarter of the way up, the pivot";
}

// Canvases draw by sorting order; the screen is cleared with the lowest one's background colour.
TEST_F(RendererTest, CanvasesDrawBySortingOrder) {
    HeadlessSurface surface(480, 270);
    GameObject* overlay = world.CreateGameObject("Overlay");
    auto* top = overlay->AddComponent<Canvas>();
    top->backgroundColor = YELLOW;  // the lowest canvas once sorted: its colour clears the screen
    // The overlay comes later in the hierarchy, but sorts below the first canvas.
    top->sortingOrder = -1;
    canvas->sortingOrder = 0;
    AddImage("Low", {0, 0}, {400, 400}, GREEN, nullptr, overlay);
    AddImage("High", {100, 0}, {400, 400}, RED);
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    EXPECT_TRUE(Near(At(surface, {150, 0}), RED));
    EXPECT_TRUE(Near(At(surface, {-150, 0}), GREEN));
    EXPECT_TRUE(Near(At(surface, {700, 400}), YELLOW));
}

int CountPixels(const HeadlessSurface& s, int x0, int y0, int x1, int y1, Color c, int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(Unpack(s.PixelAt(x, y)), c, tolerance))
                ++n;
    return n;
}

// Text is drawn inside its rectangle in its colour, and a rich text's links in the link colour exactly
// where the hit test finds them.
TEST_F(RendererTest, DrawsTextAndLinksWhereTheLayoutPutsThem) {
    HeadlessSurface surface(1920, 1080);  // one unit, one pixel
    AddImage("Paper", {0, 0}, {1600, 600}, Color::White());
    GameObject* g = world.CreateGameObject("Label", canvasObject);
    g->GetTransform().anchoredPosition = {0, 100};
    g->GetTransform().sizeDelta = {1200, 200};
    auto* label = g->AddComponent<RichText>();
    label->fontSize = 64;
    label->color = Color::Black();
    label->linkColor = Color{0, 0, 1, 1};
    label->text = "Plain words and <link=\"id\">a link</link>";
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);

    const TextLayout& layout = label->GetLayout();
    ASSERT_EQ(layout.Runs().size(), 2u);
    const TextLayout::Run& plain = layout.Runs()[0];
    const TextLayout::Run& link = layout.Runs()[1];
    const TextLayout::Line& line = layout.Lines()[0];
    // The label's local (x, y) is canvas (x, y + 100), which is pixel (960 + x, 440 - y) here.
    auto px = [](float x) { return static_cast<int>(960 + x); };
    auto py = [](float y) { return static_cast<int>(440 - y); };
    int blackInPlain =
        CountPixels(surface, px(plain.x0), py(line.top), px(plain.x1), py(line.bottom), Color::Black(), 40);
    int blueInLink =
        CountPixels(surface, px(link.x0), py(line.top), px(link.x1), py(line.bottom), Color{0, 0, 1, 1}, 40);
    int blueInPlain = CountPixels(surface, px(plain.x0), py(line.top), px(plain.x1), py(line.bottom),
                                  Color{0, 0, 1, 1}, 40);
    int blackBelow =
        CountPixels(surface, px(-600), py(line.bottom - 10), px(600), py(-250), Color::Black(), 40);
    EXPECT_GT(blackInPlain, 500);
    EXPECT_GT(blueInLink, 300);
    EXPECT_EQ(blueInPlain, 0);
    EXPECT_EQ(blackBelow, 0);
    EXPECT_EQ(renderer.LastFrame().textRuns, 2);
}

// Once drawn, a frame makes no new text textures; a text that stops being drawn is dropped later.
TEST_F(RendererTest, TextCacheIsWarmAfterOneFrameAndForgetsUnusedText) {
    HeadlessSurface surface(640, 360);
    GameObject* g = world.CreateGameObject("Label", canvasObject);
    g->GetTransform().sizeDelta = {800, 200};
    auto* text = g->AddComponent<Text>();
    text->text = "Score 100";
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    std::uint64_t made = renderer.Texts().Created();
    EXPECT_EQ(made, 1u);
    for (int i = 0; i < 10; ++i) {
        text->color = Color{0.1f * i, 0, 0, 1};  // a new colour needs no new texture
        renderer.Draw(world);
    }
    EXPECT_EQ(renderer.Texts().Created(), made);
    text->text = "Score 200";
    for (std::uint64_t i = 0; i < TextCache::EVICT_AFTER_FRAMES + 40; ++i)
        renderer.Draw(world);
    EXPECT_EQ(renderer.Texts().Created(), made + 1);
    EXPECT_EQ(renderer.Texts().Size(), 1u);
}

// A screenshot is the drawn picture, readable as a PNG of the surface's size.
// A run that never draws reads a picture's size and nothing more: the layout is the same, no pixel is kept.
TEST_F(RendererTest, PicturesNotDecodedKeepTheirSizeOnly) {
    test::WritePicture(files / "art/wide.png", 96, 40, [](int, int) { return true; });
    Assets sizesOnly{files.Path().string(), &world};
    sizesOnly.decodePictures = false;
    const Sprite* full = assets.Load<Sprite>("art/wide.png");
    const Sprite* size = sizesOnly.Load<Sprite>("art/wide.png");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->PixelWidth(), 96);
    EXPECT_EQ(size->PixelHeight(), 40);
    EXPECT_EQ(size->Size(), full->Size());
    // A drawing run's picture has pixels to decode when first wanted; the other has none, ever.
    EXPECT_TRUE(full->HasPixels());
    EXPECT_FALSE(size->HasPixels());
    EXPECT_EQ(size->Surface(), nullptr);
}

TEST_F(RendererTest, ScreenshotWritesThePicture) {
    HeadlessSurface surface(320, 180);
    AddImage("Left", {-480, 0}, {960, 1080}, RED);
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    std::string path = (files.Path() / "shot.png").string();
    ASSERT_TRUE(SaveScreenshot(surface.GetRenderer(), path));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(png);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, 320);
    EXPECT_EQ(argb->h, 180);
    auto pixel = [&](int x, int y) {
        return Unpack(reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch)[x]);
    };
    EXPECT_TRUE(Near(pixel(40, 90), RED));
    EXPECT_TRUE(Near(pixel(280, 90), BACKGROUND));
    EXPECT_EQ(pixel(280, 90).a, 255);
    SDL_FreeSurface(argb);
}

}  // namespace
}  // namespace platform::rendertest

namespace platform::rendertest {
namespace {

/// The largest difference of one channel between two surfaces of the same size, and the pixels that
/// differ by more than `tolerance`.
struct Difference {
    int largest = 0;
    long over = 0;
};
Difference Compare(const HeadlessSurface& a, const HeadlessSurface& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const std::uint32_t p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) -
                                               static_cast<int>((q >> shift) & 0xff)));
            d.largest = std::max(d.largest, most);
            d.over += most > tolerance ? 1 : 0;
        }
    return d;
}

// Frame after frame, what DrawChanged leaves on the target (drawing only what changed) is what a whole
// drawing of the same World gives, to the pixel; a frame with no change draws nothing.
TEST_F(RendererTest, AFrameDrawsOnlyWhatChangedAndLooksAsIfDrawnWhole) {
    HeadlessSurface surface(960, 540), whole(960, 540);
    ASSERT_TRUE(surface.IsValid() && whole.IsValid());
    // A plain backdrop: a stretched picture under everything would have every part drawn whole.
    AddImage("Back", {0, 0}, {1900, 1000}, YELLOW);
    Image* moving = AddImage("Moving", {-500, 0}, {200, 200}, RED, "art/disc.png");
    Image* over = AddImage("Over", {-420, 40}, {160, 160}, Color{0.1f, 0.8f, 0.2f, 0.6f}, "art/disc.png");
    Image* turned = AddImage("Turned", {400, -200}, {240, 120}, GREEN, "art/wide.png");
    Image* far = AddImage("Far", {700, 350}, {100, 100}, RED);
    GameObject* figure = world.CreateGameObject("Figure", canvasObject);
    figure->GetTransform().anchoredPosition = {0, 250};
    figure->GetTransform().sizeDelta = {200, 200};
    PictureGroup::On(*figure);
    AddImage("Body", {0, 0}, {200, 200}, GREEN, "art/disc.png", figure);
    Image* face = AddImage("Face", {30, 30}, {60, 60}, RED, "art/disc.png", figure);
    Renderer renderer(surface.GetRenderer(), assets);
    Renderer reference(whole.GetRenderer(), assets);
    ASSERT_TRUE(renderer.DrawChanged(world));
    EXPECT_TRUE(renderer.DrawnParts().empty()) << "the first frame is drawn whole";
    EXPECT_FALSE(renderer.DrawChanged(world)) << "nothing changed";
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a move",
         [&] {
             moving->GetTransform().anchoredPosition = {-300.3f, 20.6f};
         }},
        {"a colour",
         [&] {
             over->color = Color{0.2f, 0.2f, 0.9f, 0.5f};
         }},
        {"a turn", [&] { turned->GetTransform().localRotation = 17; }},
        {"one far from the others", [&] { far->color = GREEN; }},
        {"one gone", [&] { over->GetGameObject().SetActive(false); }},
        {"one back, under",
         [&] {
             over->GetGameObject().SetActive(true);
             over->color = RED;
         }},
        {"a group's part", [&] { face->color = YELLOW; }},
        {"a group turned", [&] { figure->GetTransform().localRotation = 8; }},
        {"a group moved",
         [&] {
             figure->GetTransform().anchoredPosition = {30, 240};
         }},
        {"the order",
         [&] {
             moving->GetGameObject().SetParent(nullptr, false);
             moving->GetGameObject().SetParent(canvasObject, false);
         }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        ASSERT_TRUE(renderer.DrawChanged(world));
        reference.Draw(world);
        const Difference d = Compare(surface, whole, 0);
        EXPECT_EQ(d.over, 0) << "largest difference " << d.largest;
        EXPECT_FALSE(renderer.DrawChanged(world));
    }
    // A small change is drawn in a part of the frame.
    far->color = RED;
    ASSERT_TRUE(renderer.DrawChanged(world));
    ASSERT_FALSE(renderer.DrawnParts().empty());
    EXPECT_LT(renderer.DrawnParts().front().w * renderer.DrawnParts().front().h, 960 * 540 / 10);
    // A drawing for a screenshot leaves the target as it was not shown: the next frame is drawn again.
    renderer.Draw(world);
    EXPECT_TRUE(renderer.DrawChanged(world));
    renderer.Invalidate();
    EXPECT_TRUE(renderer.DrawChanged(world));
    EXPECT_TRUE(renderer.DrawnParts().empty());
}

// A character's layers drawn as one picture look as they do drawn one by one (their soft edges and
// see-through layers included), turned or not; the picture is drawn again only when a layer changes.
TEST_F(RendererTest, APictureGroupLooksAsItsPartsDrawnOneByOne) {
    HeadlessSurface grouped(960, 540), apart(960, 540);
    ASSERT_TRUE(grouped.IsValid() && apart.IsValid());
    AddImage("Back", {0, 0}, {1900, 1000}, YELLOW, "art/square.png");
    GameObject* figure = world.CreateGameObject("Figure", canvasObject);
    figure->GetTransform().anchoredPosition = {100.4f, -50.7f};
    figure->GetTransform().sizeDelta = {300, 400};
    AddImage("Body", {0, 0}, {300, 400}, RED, "art/disc.png", figure);
    Image* eye = AddImage("Eye", {40, 60}, {90, 90}, Color{1, 1, 1, 0.7f}, "art/disc.png", figure);
    AddImage("Hat", {0, 230}, {200, 100}, Color{0.1f, 0.8f, 0.2f, 0.8f}, "art/wide.png", figure);
    Renderer with(grouped.GetRenderer(), assets);
    Renderer without(apart.GetRenderer(), assets);
    const auto draw = [&] {
        with.Draw(world);
        PictureGroup* group = figure->GetComponent<PictureGroup>();
        group->SetEnabled(false);
        without.Draw(world);
        group->SetEnabled(true);
    };
    PictureGroup::On(*figure);
    draw();
    EXPECT_EQ(with.LastFrame().groups, 1);
    EXPECT_EQ(with.LastFrame().groupsRedrawn, 1);
    Difference d = Compare(grouped, apart, 3);
    EXPECT_EQ(d.over, 0) << "largest difference " << d.largest;
    // Turned and scaled as a whole, the edges are smoothed once rather than layer by layer (and each turned
    // layer lands within a pixel of its place): only pixels on the edges differ, a few per cent of the
    // figure's 150x200.
    figure->GetTransform().localRotation = 12;
    figure->GetTransform().localScale = {1.05f, 0.97f, 1};
    draw();
    EXPECT_EQ(with.LastFrame().groupsRedrawn, 0) << "only the group itself moved";
    d = Compare(grouped, apart, 40);
    EXPECT_LT(d.over, 150 * 200 / 20) << "largest difference " << d.largest;
    EXPECT_TRUE(Near(At(grouped, {100, -50}), RED));
    EXPECT_TRUE(Near(At(grouped, {-500, 0}), YELLOW));
    eye->GetTransform().anchoredPosition = {50, 60};
    draw();
    EXPECT_EQ(with.LastFrame().groupsRedrawn, 1);
}

}  // namespace
}  // namespace platform::rendertest
