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
// What changes: DrawChanged first reads the World into a signature of everything the frame would hand the
// target (each copy's texture, place, turn and colour, as the target will use them), and draws nothing when
// it is the last drawn frame's: a still menu costs no drawing at all. An object with a PictureGroup is drawn
// into a picture of its own when its parts change, and that picture is copied each frame.
//
// Drawing allocates nothing once the sprite textures, the text cache and the groups' pictures are warm.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/RectTransform.h"
#include "platform/render/FillGeometry.h"
#include "platform/render/TextCache.h"
#include "platform/ui/CanvasScaler.h"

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
    /// Draws as Draw does when the frame differs from the one DrawChanged drew last (or the target's
    /// pixels were lost: Invalidate), and returns whether it drew; a frame it does not draw needs no present.
    bool DrawChanged(World& world);
    /// The next DrawChanged draws (the window was uncovered or resized, its pixels are gone).
    void Invalidate() { lastDrawn = 0; }
    /// The parts of the target the last DrawChanged drew; empty when it drew all of it.
    const std::vector<SDL_Rect>& DrawnParts() const { return dirty; }
    /// The most parts a frame is drawn in (each is a walk of the whole tree, clipped to it).
    static constexpr std::size_t MAX_DIRTY = 4;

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
        /// Groups drawn as one picture, and those of them whose picture was drawn again (their parts
        /// changed).
        int groups = 0;
        int groupsRedrawn = 0;
        /// The pixels of the parts of the target drawn (all of them when it was drawn whole).
        long drawnPixels = 0;
    };
    const FrameStats& LastFrame() const { return stats; }

private:
    /// What the drawing functions do with what they would hand the target: hand it over, add it to the
    /// signature, or only grow the bounds (a group's picture being measured).
    enum class Mode { DRAW, SIGN, BOUNDS };
    /// A group's picture: the target texture its parts are drawn into and, where the target cannot copy a
    /// picture of premultiplied colours, the copy of it with its colours divided back by their alpha.
    struct GroupPicture {
        SDL_Texture* parts = nullptr;
        SDL_Texture* shown = nullptr;
        int width = 0, height = 0;
        std::uint64_t content = 0;  // the signature of the parts drawn in it; 0 for none yet
        long usedInFrame = 0;
        /// Drawing in software: the picture's pixels (colours premultiplied by their alpha), and the picture
        /// turned and scaled onto its place on the target (`placedArea`), copied there as it is.
        std::vector<Uint32> pixels;
        SDL_Texture* placed = nullptr;
        int placedWidth = 0, placedHeight = 0;
        long placedFrame = -1;
        std::uint64_t placedKey = 0;
        SDL_Rect placedArea{};
    };
    /// Where a group's parts land in its picture.
    struct GroupPlace {
        int width = 0, height = 0;
        float originX = 0, originY = 0;  // the picture's top-left corner among the measured pixels
        Affine2D toPicture;              // the group's space into the picture's canvas
    };

    /// Reads the World into the signature of the frame; false when there is nothing to draw on.
    bool Sign(World& world, std::uint64_t& signature);
    /// Clears the target and draws the canvases collected by the last Sign.
    void DrawCanvases(Vector2 screenSize);
    void Walk(Vector2 screenSize);
    void DrawChildren(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// A PictureGroup's object: its picture, drawn again when its parts changed, then copied.
    void DrawGroup(GameObject& g, const Affine2D& parentToWorld, const CanvasScaler& scaler);
    /// The picture's size and place for the group's parts drawn at `scale` pixels a unit; false when they
    /// draw nothing.
    /// anchor: where the group's origin is on the target, in pixels.
    bool PlaceGroup(GameObject& g, float scale, Vector2 anchor, GroupPlace& place);
    GroupPicture* PictureFor(GameObject& g, int width, int height);
    /// Draws the group's parts into its picture.
    void DrawParts(GameObject& g, GroupPicture& picture, const GroupPlace& place,
                   const CanvasScaler& pictureScaler);
    void ReleaseGroups();
    /// Software: a group's picture turned and scaled onto its place on the target in one pass (the target's
    /// pixels inside `box` take the picture's smoothed colour there), then copied there unturned.
    /// topLeft, topRight, bottomLeft: where the picture's corners land on the target, in pixels.
    void PlacePicture(GroupPicture& picture, Vector2 topLeft, Vector2 topRight, Vector2 bottomLeft,
                      const SDL_Rect& box);
    static void Sample(const GroupPicture& picture, Vector2 topLeft, Vector2 topRight, Vector2 bottomLeft,
                       const SDL_Rect& area, Uint8* out, int pitch);
    static constexpr std::uint64_t FNV_BASIS = 1469598103934665603ull;
    static constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
    /// A copy that was handed to the target: its signature and the pixels it may touch.
    struct Drawn {
        std::uint64_t hash;
        SDL_Rect box;
        bool clipsExactly;  // drawn in a part of the target, its pixels there are those drawn whole
    };
    /// Adds raw bytes to the signature of the copy being made.
    void Mix(const void* data, std::size_t size);
    /// Adds to the frame's signature outside any copy (its size, its clear colour).
    void MixFrame(std::uint64_t value);
    /// Ends a copy: signing, adds it to the frame; drawing, true when it is to be handed to the target
    /// (it touches the part being drawn).
    bool EndCommand(const SDL_Rect& box, bool clipsExactly = true);
    static SDL_Rect BoxOf(float x0, float y0, float x1, float y1);
    /// The parts of the target where this frame's copies differ from the last drawn one's (`dirty`); false
    /// when the frame is to be drawn whole.
    bool FindDirty(int w, int h);
    template <class T>
    void Mix(const T& value) {
        Mix(&value, sizeof value);
    }
    /// The texture's colour, alpha and blend mode for the next copy.
    void TextureState(SDL_Texture* texture, SDL_Color color, SDL_BlendMode blend);
    void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
              const SDL_FPoint* pivot, int flip, bool turned);
    void Fill(const SDL_FRect& dst, SDL_Color color);
    void Grow(float x0, float y0, float x1, float y1);

    /// Tells the World's SpriteDecoder the scale the canvases are drawn at (at most 1).
    void DecodeAtDrawnSize(World& world, Vector2 screenSize);
    void DrawNode(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler);
    void DrawImage(Image& image, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// The blend mode a group's picture is copied with onto the target: premultiplied colours where the
    /// target has that mode (a GPU's), else the plain blend of the picture's colours divided back.
    SDL_BlendMode PictureBlend();
    /// A textured quad turned on the screen (rotated, perhaps mirrored, not sheared) as one turned copy,
    /// which SDL's software renderer draws several times faster than the quad's triangles; false when it is
    /// sheared and needs the triangles.
    bool DrawTurnedQuad(SDL_Texture* texture, int tw, int th, SDL_Color color, SDL_BlendMode blend,
                        const Affine2D& toWorld, const CanvasScaler& scaler, const SDL_Rect* content);
    /// Adds a picture's copy to the frame's counts.
    void CountCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst);
    /// The sprite's texture for the target; null when it is not to be drawn in this frame.
    SDL_Texture* TextureOf(Sprite& sprite);
    void DrawText(Text& text, const Affine2D& toWorld, const CanvasScaler& scaler);
    /// Draws local-space geometry: as one copy of a rectangle when it is an axis-aligned quad, else as
    /// triangles.
    /// content: the part of the texture with anything in it (null: all of it).
    void DrawGeometry(SDL_Texture* texture, int textureWidth, int textureHeight, SDL_Color color,
                      SDL_BlendMode blend, FillGeometry::Shape shape, const Affine2D& toWorld,
                      const CanvasScaler& scaler, const SDL_Rect* content = nullptr);

    SDL_Renderer* target;
    Assets& assets;
    bool waitForPictures;
    bool software = false;  // SDL's software renderer: it copies to whole pixels, cut towards zero
    bool direct = false;    // software: groups' pictures are turned and scaled by the Renderer
    int premultiplied = 0;  // whether the target copies premultiplied colours (asked once, at the start)
    Mode mode = Mode::DRAW;
    std::uint64_t signature = 0;
    std::uint64_t command = 0;
    bool collecting = false;  // signing the frame's own copies (not a group's parts)
    std::vector<Drawn> drawn, drawnBefore;
    std::vector<std::pair<std::uint64_t, int>> current, before;
    std::vector<int> matchedBefore;
    std::vector<SDL_Rect> boxes;
    std::vector<SDL_Rect> dirty;
    const SDL_Rect* clip = nullptr;  // drawing: the part of the target being drawn; null for all
    std::uint64_t lastDrawn = 0;     // the signature of the frame DrawChanged drew last; 0 for none
    bool insideGroup = false;
    bool signingFrame = false;  // the walk that signs the frame counts the pictures waiting
    long frames = 0;
    float boundsX0 = 0, boundsY0 = 0, boundsX1 = 0, boundsY1 = 0;
    bool boundsEmpty = true;
    std::unordered_map<const GameObject*, GroupPicture> groups;
    std::vector<Uint32>
        readBack;           // a group's picture read back, for the targets without premultiplied copies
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
