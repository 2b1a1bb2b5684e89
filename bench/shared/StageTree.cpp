/*
 * Builds a synthetic interface of ten panels, each a button with 19 images and three labels, for
 * measuring drawing and pointer handling separately. The constructor lays out the tree, ticks
 * once, then draws and moves the pointer until the caches and lists have been used. After that,
 * Draw renders one frame and MovePointer takes one step along a fixed path, each without ticking
 * the world.
 */
#include "StageTree.h"

#include <SDL.h>

#include <string>

#include "platform/media/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace bench {

StageTree::StageTree() : assets("/usr/share/fonts/truetype", &world), surface(WIDTH, HEIGHT), events(world) {
    world.SetService<Assets>(&assets);
    Screen::Set(world, WIDTH, HEIGHT, 1);
    Build();
    world.Tick();

    renderer = std::make_unique<Renderer>(surface.GetRenderer(), assets);
    for (int i = 0; i < 3; ++i)
        renderer->Draw(world);  // warm the textures and the text cache
    SDL_RenderFlush(surface.GetRenderer());

    CanvasScaler scaler(Vector2{WIDTH, HEIGHT});
    // A slanting line across the panels in canvas units, from (-900, 250) to (864, -191),
    // converted to pixels because the event system is fed screen positions.
    for (int i = 0; i < 64; ++i)
        path.push_back(scaler.CanvasToPixel({-900.0f + 28.0f * i, 250.0f - 7.0f * i}));
    // No release follows, so the moves are made with the pointer held down.
    events.PointerDown(path[0]);
    events.DeliverInput(world);
    for (int i = 0; i < 64; ++i)  // the hover chains reach their largest size once
        MovePointer();
}

void StageTree::Build() {
    sprite = Sprite::Solid(64, 64, Color::White());
    disc = Sprite::Solid(128, 128, Color::White());
    Font* font = assets.Load<Font>("dejavu/DejaVuSans.ttf");
    GameObject* canvasObject = world.CreateGameObject("Canvas");
    canvasObject->AddComponent<Canvas>()->backgroundColor = Color{0.1f, 0.1f, 0.2f, 1};
    for (int p = 0; p < 10; ++p) {
        GameObject* panel = world.CreateGameObject("Panel " + std::to_string(p), canvasObject);
        // Five columns in two rows: panel 7 is in column 2 of the lower row, at (0, -250).
        panel->GetTransform().anchoredPosition = {-760.0f + 380.0f * (p % 5), p < 5 ? 250.0f : -250.0f};
        panel->GetTransform().sizeDelta = {360, 480};
        panel->AddComponent<Image>()->color = Color{0.2f, 0.25f, 0.4f, 1};
        panel->AddComponent<Button>();
        for (int i = 0; i < 19; ++i) {
            GameObject* g = world.CreateGameObject("Item", panel);
            // Four columns, filled row by row: item 18 is in column 2 of row 4, at (45, -130).
            g->GetTransform().anchoredPosition = {-135.0f + 90.0f * (i % 4), 190.0f - 80.0f * (i / 4)};
            g->GetTransform().sizeDelta = {80, 70};
            auto* image = g->AddComponent<Image>();
            image->sprite = (i % 3 == 0) ? nullptr : sprite.get();
            image->color = Color{0.3f + 0.03f * i, 0.5f, 0.9f - 0.04f * i, i % 5 == 0 ? 0.6f : 1.0f};
            // Items 1, 9 and 17 fill radially, 5 and 13 horizontally. The disc replaces the sprite
            // chosen above, so item 9 has one although 9 % 3 is 0.
            if (i % 4 == 1) {
                image->type = Image::Type::FILLED;
                image->fillMethod = i % 8 == 1 ? Image::FillMethod::RADIAL360 : Image::FillMethod::HORIZONTAL;
                image->fillAmount = 0.65f;
                image->sprite = disc.get();
            }
            // Items 3, 10 and 17 are turned, so 17 is both rotated and partly filled.
            if (i % 7 == 3)
                g->GetTransform().localRotation = 20;
        }
        for (int t = 0; t < 3; ++t) {
            GameObject* g = world.CreateGameObject("Label", panel);
            g->GetTransform().anchoredPosition = {0, -200.0f + 40.0f * t};
            g->GetTransform().sizeDelta = {340, 40};
            auto* text = g->AddComponent<Text>();
            text->font = font;
            text->fontSize = 28;
            text->color = Color::White();
            text->alignment = TextAnchor::MIDDLE_CENTER;
            text->text = "Panel " + std::to_string(p) + " line " + std::to_string(t);
        }
    }
}

void StageTree::Draw() {
    renderer->Draw(world);
    // SDL may batch draw commands; flushing makes it carry them out within this call, not in a
    // later one.
    SDL_RenderFlush(surface.GetRenderer());
}

void StageTree::MovePointer() {
    // The index wraps around, so 64 moves visit every point once and the path then repeats with a
    // jump back to its start.
    events.PointerMove(path[step++ % path.size()]);
    events.DeliverInput(world);
}

}  // namespace bench
