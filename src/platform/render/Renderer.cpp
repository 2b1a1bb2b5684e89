#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/World.h"
#include "platform/media/Font.h"
#include "platform/media/Sprite.h"
#include "platform/media/SpriteDecoder.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color ToSdl(Color c) {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
bool AxisAligned(const Affine2D& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}

// Narrows a copy of `src` onto `dst` to the part of the picture that has anything in it (`content`, in
// texture pixels), so that the transparent rest is not blended pixel by pixel; a copy within half a pixel
// of its size lands on whole pixels, which SDL copies rather than stretches. False when nothing is left.
bool ClipToContent(const SDL_Rect& content, int flip, SDL_Rect& src, SDL_FRect& dst) {
    const float sx = dst.w / static_cast<float>(src.w), sy = dst.h / static_cast<float>(src.h);
    const int x0 = std::max(src.x, content.x), x1 = std::min(src.x + src.w, content.x + content.w);
    const int y0 = std::max(src.y, content.y), y1 = std::min(src.y + src.h, content.y + content.h);
    if (x1 <= x0 || y1 <= y0)
        return false;
    const float left = (flip & SDL_FLIP_HORIZONTAL) ? static_cast<float>(src.x + src.w - x1)
                                                    : static_cast<float>(x0 - src.x);
    const float top =
        (flip & SDL_FLIP_VERTICAL) ? static_cast<float>(src.y + src.h - y1) : static_cast<float>(y0 - src.y);
    dst = SDL_FRect{dst.x + left * sx, dst.y + top * sy, static_cast<float>(x1 - x0) * sx,
                    static_cast<float>(y1 - y0) * sy};
    src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    if (std::fabs(dst.w - static_cast<float>(src.w)) < 0.5f &&
        std::fabs(dst.h - static_cast<float>(src.h)) < 0.5f)
        dst = SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(src.w),
                        static_cast<float>(src.h)};
    return true;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* target_, Assets& assets_, bool waitForPictures_)
    : target(target_), assets(assets_), waitForPictures(waitForPictures_), texts(target_) {
    // Every label without a font of its own is drawn with this one: a missing file is said now, once,
    // rather than when (and if) the first text shows.
    assets.Load<Font>(Font::DEFAULT_PATH);
    canvases.reserve(8);
    local.reserve(16);
    indices.reserve(32);
    vertices.reserve(16);
}

Renderer::~Renderer() {
    texts.Clear();
    Sprite::ReleaseTextures(target);
}

void Renderer::Draw(World& world) {
    Sprite::DestroyRetiredTextures(target);
    stats = FrameStats{};
    uploadLeft = UPLOAD_SECONDS_PER_FRAME;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    Screen::SetSize(world, w, h);
    // Labels find their default font through the World's asset store.
    if (!world.GetService<Assets>())
        world.SetService<Assets>(&assets);
    const Vector2 screenSize{static_cast<float>(w), static_cast<float>(h)};

    Canvas::CollectRootCanvases(world, canvases);
    DecodeAtDrawnSize(world, screenSize);
    SDL_Color clear = canvases.empty() ? SDL_Color{0, 0, 0, 255} : ToSdl(canvases.front()->backgroundColor);
    SDL_RenderSetClipRect(target, nullptr);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(target);

    for (Canvas* canvas : canvases) {
        canvas->ApplyReferenceSize(screenSize);
        CanvasScaler scaler = canvas->Scaler(screenSize);
        DrawNode(canvas->GetGameObject(), canvas->GetTransform().LocalToWorld(), scaler);
        ++stats.canvases;
    }
    texts.EndFrame();
}

void Renderer::DecodeAtDrawnSize(World& world, Vector2 screenSize) {
    SpriteDecoder* decoder = world.GetService<SpriteDecoder>();
    if (!decoder)
        return;
    float scale = 0;
    for (Canvas* canvas : canvases)
        scale = std::max(scale, canvas->Scaler(screenSize).Scale() * Sprite::DEFAULT_PIXELS_PER_UNIT);
    if (scale <= 0)
        return;
    scale = std::min(scale, 1.0f);
    // A window made much larger or smaller than the pictures were decoded for has them decoded again.
    const float was = decoder->Scale();
    if (std::fabs(scale - was) > 0.2f * was) {
        if (decodedAtScale)
            Sprite::ReleaseTextures(target);
        decoder->SetScale(scale);
    }
    decodedAtScale = true;
}

void Renderer::DrawNode(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler) {
    if (!g.ActiveInHierarchy() || g.IsDestroying())
        return;
    for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
        Component* c = g.GetComponentAt(i);
        if (!c->IsActiveAndEnabled())
            continue;
        if (auto* image = dynamic_cast<Image*>(c)) {
            DrawImage(*image, toWorld, scaler);
        } else if (auto* text = dynamic_cast<Text*>(c)) {
            DrawText(*text, toWorld, scaler);
        }
    }
    for (std::size_t i = 0; i < g.ChildCount(); ++i) {
        GameObject& child = *g.GetChild(i);
        if (!child.ActiveSelf())
            continue;
        DrawNode(child, toWorld * child.GetTransform().LocalToParent(), scaler);
    }
}

void Renderer::DrawImage(Image& image, const Affine2D& toWorld, const CanvasScaler& scaler) {
    Color color = image.DrawnColor();
    if (color.a <= 0)
        return;
    FillGeometry::Shape shape =
        FillGeometry::Build(image.DrawArea(), FillGeometry::Of(image), local, indices);
    if (shape == FillGeometry::Shape::NONE)
        return;
    SDL_Texture* texture = nullptr;
    const Sprite::TextureLook* look = nullptr;
    int tw = 0, th = 0;
    if (image.sprite && image.sprite->HasPixels()) {
        texture = TextureOf(*image.sprite);
        if (!texture) {
            // A picture that failed to decode has said so and draws nothing; the others come.
            if (!image.sprite->IsDecoded() || uploadLeft <= 0)
                ++stats.waiting;
            return;
        }
        // The texture may be smaller than the file: decoded at the size it is drawn.
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        look = image.sprite->LookOf(target);
        // A picture with no transparency, drawn without fading, is copied rather than blended.
        SDL_SetTextureBlendMode(texture,
                                look->opaque && color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    DrawGeometry(texture, tw, th, ToSdl(color), shape, toWorld, scaler, look ? &look->content : nullptr);
    ++stats.images;
}

SDL_Texture* Renderer::TextureOf(Sprite& sprite) {
    if (SDL_Texture* made = sprite.TextureFor(target))
        return made;
    if (!sprite.IsDecoded()) {
        sprite.Request(true);
        if (!waitForPictures)
            return nullptr;
        sprite.WaitDecoded();
    }
    if (!waitForPictures && uploadLeft <= 0)
        return nullptr;
    const auto start = std::chrono::steady_clock::now();
    SDL_Texture* texture = sprite.GetTexture(target);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uploadLeft -= took;
    stats.uploads += texture ? 1 : 0;
    stats.uploadSeconds += took;
    return texture;
}

void Renderer::DrawGeometry(SDL_Texture* texture, int tw, int th, SDL_Color color, FillGeometry::Shape shape,
                            const Affine2D& toWorld, const CanvasScaler& scaler, const SDL_Rect* content) {
    if (shape == FillGeometry::Shape::QUAD && AxisAligned(toWorld)) {
        Vector2 p0 = scaler.CanvasToPixel(toWorld.Apply(local[0].position));
        Vector2 p2 = scaler.CanvasToPixel(toWorld.Apply(local[2].position));
        SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                      std::fabs(p2.y - p0.y)};
        if (!texture) {
            SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(target, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(target, &dst);
            return;
        }
        // local[0] is the bottom-left corner and local[2] the top-right one.
        int x0 = static_cast<int>(std::lround(local[0].uv.x * static_cast<float>(tw)));
        int x1 = static_cast<int>(std::lround(local[2].uv.x * static_cast<float>(tw)));
        int y0 = static_cast<int>(std::lround(local[2].uv.y * static_cast<float>(th)));
        int y1 = static_cast<int>(std::lround(local[0].uv.y * static_cast<float>(th)));
        SDL_Rect src{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
        int flip = SDL_FLIP_NONE;
        if (toWorld.a < 0)
            flip |= SDL_FLIP_HORIZONTAL;
        if (toWorld.d < 0)
            flip |= SDL_FLIP_VERTICAL;
        if (content && !ClipToContent(*content, flip, src, dst))
            return;
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        CountCopy(texture, src, dst);
        // The plain copy when nothing is flipped: SDL's software renderer takes its slow road of rotation
        // for any RenderCopyEx, even one that neither turns nor flips.
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(target, texture, &src, &dst);
        else
            SDL_RenderCopyExF(target, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (shape == FillGeometry::Shape::QUAD && texture &&
        DrawTurnedQuad(texture, tw, th, color, toWorld, scaler, content))
        return;
    vertices.clear();
    for (const GeometryVertex& v : local) {
        Vector2 p = scaler.CanvasToPixel(toWorld.Apply(v.position));
        vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{v.uv.x, v.uv.y}});
    }
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    ++stats.triangles;
    stats.trianglePixels += std::lround((x1 - x0) * (y1 - y0));
    SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

bool Renderer::DrawTurnedQuad(SDL_Texture* texture, int tw, int th, SDL_Color color, const Affine2D& toWorld,
                              const CanvasScaler& scaler, const SDL_Rect* content) {
    // local: bottom left, bottom right, top right, top left.
    Vector2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = scaler.CanvasToPixel(toWorld.Apply(local[static_cast<std::size_t>(i)].position));
    const Vector2 top = p[2] - p[3], side = p[0] - p[3];
    const float w = top.Length(), h = side.Length();
    if (w < 1e-3f || h < 1e-3f)
        return true;  // nothing to see
    if (std::fabs(top.x * side.x + top.y * side.y) > 1e-3f * w * h)
        return false;  // sheared: only triangles draw it
    // Mirrored, the picture's top edge runs from right to left: a horizontal flip of the copy.
    const bool mirrored = top.x * side.y - top.y * side.x < 0;
    const Vector2 edge = mirrored ? p[3] - p[2] : top;
    const double angle = std::atan2(edge.y, edge.x) * 180.0 / 3.14159265358979323846;
    const Vector2 centre = (p[0] + p[2]) * 0.5f;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    const int x0 = static_cast<int>(std::lround(local[0].uv.x * static_cast<float>(tw)));
    const int x1 = static_cast<int>(std::lround(local[2].uv.x * static_cast<float>(tw)));
    const int y0 = static_cast<int>(std::lround(local[2].uv.y * static_cast<float>(th)));
    const int y1 = static_cast<int>(std::lround(local[0].uv.y * static_cast<float>(th)));
    SDL_Rect src{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    const int flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    if (content && !ClipToContent(*content, flip, src, dst))
        return true;
    // The copy turns about the picture's centre, wherever the narrowing to its content put the copy.
    const SDL_FPoint pivot{centre.x - dst.x, centre.y - dst.y};
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    ++stats.turned;
    SDL_RenderCopyExF(target, texture, &src, &dst, angle, &pivot, static_cast<SDL_RendererFlip>(flip));
    return true;
}

void Renderer::CountCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst) {
    const int w = static_cast<int>(std::lround(dst.x + dst.w)) - static_cast<int>(std::lround(dst.x));
    const int h = static_cast<int>(std::lround(dst.y + dst.h)) - static_cast<int>(std::lround(dst.y));
    stats.scaled += w != src.w || h != src.h ? 1 : 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &mode);
    (mode == SDL_BLENDMODE_NONE ? stats.copiedPixels : stats.blendedPixels) += static_cast<long>(w) * h;
}

void Renderer::DrawText(Text& text, const Affine2D& toWorld, const CanvasScaler& scaler) {
    Font* font = text.ResolveFont();
    if (!font || text.fontSize <= 0)
        return;
    const float objectScale = std::sqrt(toWorld.a * toWorld.a + toWorld.b * toWorld.b);
    // Text is drawn at the pixel size it has on the screen, so that it stays sharp at any window size.
    const float pixelsPerUnit = scaler.Scale() * objectScale;
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * pixelsPerUnit));
    if (pixelSize < 1)
        return;
    const TextLayout& layout = text.GetLayout();
    const std::string& shown = text.DisplayText();
    const std::string_view all(shown);
    for (const TextLayout::Line& line : layout.Lines()) {
        for (int r = 0; r < line.runCount; ++r) {
            const TextLayout::Run& run = layout.Runs()[static_cast<std::size_t>(line.firstRun + r)];
            const TextCache::Entry* entry =
                texts.Get(*font, pixelSize, all.substr(run.start, run.end - run.start));
            if (!entry)
                continue;
            Color c = text.RunColor(run.link);
            if (c.a <= 0)
                continue;
            SDL_Color color = ToSdl(c);
            float w = static_cast<float>(entry->width) / pixelsPerUnit;
            float h = static_cast<float>(entry->height) / pixelsPerUnit;
            if (AxisAligned(toWorld) && toWorld.a > 0 && toWorld.d > 0) {
                // Whole pixels: the glyphs land one texel to one pixel.
                Vector2 topLeft = scaler.CanvasToPixel(toWorld.Apply(Vector2{run.x0, line.top}));
                SDL_FRect dst{std::round(topLeft.x), std::round(topLeft.y), static_cast<float>(entry->width),
                              static_cast<float>(entry->height)};
                SDL_SetTextureColorMod(entry->texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(entry->texture, color.a);
                SDL_RenderCopyF(target, entry->texture, nullptr, &dst);
            } else {
                local.clear();
                local.push_back({{run.x0, line.top - h}, {0, 1}});
                local.push_back({{run.x0 + w, line.top - h}, {1, 1}});
                local.push_back({{run.x0 + w, line.top}, {1, 0}});
                local.push_back({{run.x0, line.top}, {0, 0}});
                indices.clear();
                for (int i : {0, 1, 2, 0, 2, 3})
                    indices.push_back(i);
                DrawGeometry(entry->texture, entry->width, entry->height, color, FillGeometry::Shape::FAN,
                             toWorld, scaler);
            }
            ++stats.textRuns;
        }
    }
}

}  // namespace platform
