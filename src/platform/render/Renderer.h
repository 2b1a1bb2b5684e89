#pragma once
// Renderer: draws a World's canvases onto an SDL renderer, once per rendered frame after the ticks.
// Canvases go from the lowest sortingOrder up, each tree in hierarchy order (a parent under its
// children, later siblings on top). The screen is first cleared with the lowest canvas's background
// colour; every canvas covers the whole screen (CanvasScaler), so nothing is clipped to a 16:9 box.
//
//     platform::Assets assets("build/assets", &world);
//     platform::EventSystem events(world);
//
//     // in a window
//     platform::GameWindow window("My game", 1280, 720);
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
// Pictures: a sprite whose pixels are not decoded yet is asked for urgently and, in a window, left out of
// this frame (its image draws once it is there); a headless renderer waits for it, so that a screenshot
// shows everything. Textures are made from decoded pixels within a few milliseconds a frame, so that a
// screen of new pictures comes in over a few frames rather than stalling one.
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
class Sprite;
class Text;
class World;

class Renderer {
public:
    /// How long a frame may spend making textures of newly decoded pictures (a window's renderer).
    static constexpr double UPLOAD_SECONDS_PER_FRAME = 0.004;

    /// target stays the caller's; the Renderer must go before it (it drops its textures then).
    /// waitForPictures: draw every picture, waiting for its decoding (headless); else leave out of a frame
    /// what is not ready (a window).
    Renderer(SDL_Renderer* target, Assets& assets, bool waitForPictures = true);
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
        /// Images left out because their picture was not decoded, or had no texture yet.
        int waiting = 0;
        /// Pictures copied at another size than their pixels (the software renderer's slow road), and the
        /// pixels drawn blended and copied: where the rasterising time goes.
        int scaled = 0;
        long blendedPixels = 0;
        long copiedPixels = 0;
        /// Shapes drawn as triangles (turned pictures, radial fills), and the pixels of their bounds.
        int triangles = 0;
        /// Turned pictures drawn as one turned copy each.
        int turned = 0;
        long trianglePixels = 0;
        /// Textures made of newly decoded pictures, and the time that took.
        int uploads = 0;
        double uploadSeconds = 0;
    };
    const FrameStats& LastFrame() const { return stats; }

private:
    /// Tells the World's SpriteDecoder the scale the canvases are drawn at (at most 1).
    void DecodeAtDrawnSize(World& world, Vector2 screenSize);
    void DrawNode(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler);
    void DrawImage(Image& image, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// A textured quad turned on the screen (rotated, perhaps mirrored, not sheared) as one turned copy,
    /// which SDL's software renderer draws several times faster than the quad's triangles; false when it is
    /// sheared and needs the triangles.
    bool DrawTurnedQuad(SDL_Texture* texture, int tw, int th, SDL_Color color, const Affine2D& toWorld,
                        const CanvasScaler& scaler, const SDL_Rect* content);
    /// Adds a picture's copy to the frame's counts.
    void CountCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst);
    /// The sprite's texture for the target; null when it is not to be drawn in this frame.
    SDL_Texture* TextureOf(Sprite& sprite);
    void DrawText(Text& text, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// Draws local-space geometry: as one copy of a rectangle when it is an axis-aligned quad, else as
    /// triangles.
    /// content: the part of the texture with anything in it (null: all of it).
    void DrawGeometry(SDL_Texture* texture, int textureWidth, int textureHeight, SDL_Color color,
                      FillGeometry::Shape shape, const Affine2D& toWorld, const CanvasScaler& scaler,
                      const SDL_Rect* content = nullptr);

    SDL_Renderer* target;
    Assets& assets;
    bool waitForPictures;
    double uploadLeft = 0;  // seconds of this frame still free for making textures
    bool decodedAtScale = false;
    TextCache texts;
    FrameStats stats;
    std::vector<Canvas*> canvases;
    std::vector<GeometryVertex> local;
    std::vector<int> indices;
    std::vector<SDL_Vertex> vertices;
};

}  // namespace platform
