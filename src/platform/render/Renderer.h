#pragma once
// Renderer: draws a World's canvases onto an SDL renderer, once per rendered frame after the ticks.
// Canvases go from the lowest sortingOrder up, each tree in hierarchy order (a parent under its
// children, later siblings on top). The screen is first cleared with the lowest canvas's background
// colour, and each canvas draws only inside its reference area, so the letterbox bars keep that colour.
//
//     platform::Assets assets("build/assets", &world);
//     platform::EventSystem events(world);
//
//     // in a window
//     platform::GameWindow window("Game", 1280, 720);
//     platform::Renderer renderer(window.GetRenderer(), assets);
//     SDL_Event e;
//     while (SDL_PollEvent(&e)) { if (!window.HandleEvent(e)) events.FeedSdlEvent(e); }
//     platform::Screen::Set(world, window.PixelWidth(), window.PixelHeight(), window.PixelDensity());
//     world.AdvanceFrame(seconds);
//     renderer.Draw(world);
//     platform::SaveScreenshot(window.GetRenderer(), "shot.png");  // optional, before Present
//     window.Present();
//
//     // headless
//     platform::HeadlessSurface surface(1280, 720);
//     platform::Renderer offscreen(surface.GetRenderer(), assets);
//     events.PointerDown(640, 360);  // top-left pixels, delivered in the next tick
//     world.Tick();
//     offscreen.Draw(world);
//     platform::SaveScreenshot(surface.GetRenderer(), "shot.png");
//
// Drawing allocates nothing once the sprite textures and the text cache are warm.
#include <SDL.h>

#include <vector>

#include "platform/core/RectTransform.h"
#include "platform/render/FillGeometry.h"
#include "platform/render/TextCache.h"

namespace platform {

class Assets;
class Canvas;
class CanvasScaler;
class GameObject;
class Image;
class Text;
class World;

class Renderer {
public:
    /// target stays the caller's; the Renderer must go before it (it drops its textures then).
    Renderer(SDL_Renderer* target, Assets& assets);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears the target and draws every canvas of world. Also tells the World the target's size
    /// (Screen), and gives it this Renderer's asset store when it has none. Does not present.
    void Draw(World& world);

    SDL_Renderer* Target() const { return target; }
    TextCache& Texts() { return texts; }

    /// What the last Draw drew.
    struct FrameStats {
        int canvases = 0;
        int images = 0;
        int textRuns = 0;
    };
    const FrameStats& LastFrame() const { return stats; }

private:
    void DrawNode(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler);
    void DrawImage(Image& image, const Affine2D& toWorld, const CanvasScaler& scaler);
    void DrawText(Text& text, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// Draws local-space geometry: as one copy of a rectangle when it is an axis-aligned quad, else as
    /// triangles.
    void DrawGeometry(SDL_Texture* texture, int textureWidth, int textureHeight, SDL_Color color,
                      FillGeometry::Shape shape, const Affine2D& toWorld, const CanvasScaler& scaler);

    SDL_Renderer* target;
    Assets& assets;
    TextCache texts;
    FrameStats stats;
    std::vector<Canvas*> canvases;
    std::vector<GeometryVertex> local;
    std::vector<int> indices;
    std::vector<SDL_Vertex> vertices;
};

}  // namespace platform
