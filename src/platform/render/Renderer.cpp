#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/World.h"
#include "platform/media/Font.h"
#include "platform/media/Sprite.h"
#include "platform/media/SpriteDecoder.h"
#include "platform/render/PictureGroup.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {
// Clamps first, since converting a float outside a byte's range is undefined, then rounds to
// nearest: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color ToSdl(Color c) {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
// True without rotation or shear. A mirrored matrix (negative a or d) passes too, so callers have
// to look at the signs themselves.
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
    // A flipped copy begins with the far edge of src, so the gap is measured from there. With src
    // 0 to 100 drawn 200 wide and content from 10 to 60, the copy is 100 wide and starts 20 pixels
    // in; flipped, it starts (100 - 60) * 2 = 80 pixels in.
    const float left = (flip & SDL_FLIP_HORIZONTAL) ? static_cast<float>(src.x + src.w - x1)
                                                    : static_cast<float>(x0 - src.x);
    const float top =
        (flip & SDL_FLIP_VERTICAL) ? static_cast<float>(src.y + src.h - y1) : static_cast<float>(y0 - src.y);
    dst = SDL_FRect{dst.x + left * sx, dst.y + top * sy, static_cast<float>(x1 - x0) * sx,
                    static_cast<float>(y1 - y0) * sy};
    src = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    // Both sides have to be close: 99.6 x 50.2 for a 100 x 50 source snaps to 100 x 50, while 99.6
    // x 51 keeps its size and is stretched.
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
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL's software renderer turns a copy in three passes over new pictures (scaled, turned, blended); the
    // groups' pictures, the performers that dance, are placed here in one and copied as they are.
    direct = software;
    // Whether the target copies pictures of premultiplied colours (a GPU's does, SDL's software one not).
    if (SDL_Texture* probe =
            SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1)) {
        premultiplied = 1;
        premultiplied = SDL_SetTextureBlendMode(probe, PictureBlend()) == 0 ? 1 : 0;
        SDL_DestroyTexture(probe);
    } else {
        premultiplied = 0;
    }
    canvases.reserve(8);
    local.reserve(16);
    indices.reserve(32);
    vertices.reserve(16);
}

Renderer::~Renderer() {
    ReleaseGroups();
    texts.Clear();
    Sprite::ReleaseTextures(target);
}

void Renderer::ReleaseGroups() {
    for (auto& [object, picture] : groups) {
        if (picture.placed)
            SDL_DestroyTexture(picture.placed);
        if (picture.shown && picture.shown != picture.parts)
            SDL_DestroyTexture(picture.shown);
        if (picture.parts)
            SDL_DestroyTexture(picture.parts);
    }
    groups.clear();
}

void Renderer::Draw(World& world) {
    std::uint64_t frame = 0;
    if (!Sign(world, frame))
        return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target, &w, &h);
    dirty.clear();
    DrawCanvases(Vector2{static_cast<float>(w), static_cast<float>(h)});
    // What is on the target now is not what the window shows (a screenshot's frame, say): the next
    // DrawChanged draws again.
    lastDrawn = 0;
}

bool Renderer::DrawChanged(World& world) {
    std::uint64_t frame = 0;
    if (!Sign(world, frame) || (frame == lastDrawn && lastDrawn != 0))
        return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target, &w, &h);
    // The software renderer's pixels stay from one frame to the next: only the parts that changed are drawn.
    dirty.clear();
    if (!software || lastDrawn == 0 || !FindDirty(w, h))
        dirty.clear();
    DrawCanvases(Vector2{static_cast<float>(w), static_cast<float>(h)});
    lastDrawn = frame;
    drawnBefore.swap(drawn);
    return true;
}

bool Renderer::FindDirty(int w, int h) {
    // The copies of this frame and the last one, by their signatures: those in only one of the two changed.
    current.clear();
    before.clear();
    for (std::size_t i = 0; i < drawn.size(); ++i)
        current.push_back({drawn[i].hash, static_cast<int>(i)});
    for (std::size_t i = 0; i < drawnBefore.size(); ++i)
        before.push_back({drawnBefore[i].hash, static_cast<int>(i)});
    std::sort(current.begin(), current.end());
    std::sort(before.begin(), before.end());
    matchedBefore.assign(drawn.size(), -1);
    boxes.clear();
    std::size_t i = 0, j = 0;
    while (i < current.size() || j < before.size()) {
        if (j == before.size() || (i < current.size() && current[i].first < before[j].first)) {
            boxes.push_back(drawn[static_cast<std::size_t>(current[i++].second)].box);
        } else if (i == current.size() || before[j].first < current[i].first) {
            boxes.push_back(drawnBefore[static_cast<std::size_t>(before[j++].second)].box);
        } else {
            matchedBefore[static_cast<std::size_t>(current[i].second)] = before[j].second;
            ++i, ++j;
        }
    }
    // Copies that stayed but changed their order (one over another now) are not told by their places.
    int last = -1;
    for (int k : matchedBefore) {
        if (k < 0)
            continue;
        if (k < last)
            return false;
        last = k;
    }
    if (boxes.empty())
        return false;  // the frame's own look changed (its size, its colour): all of it
    const SDL_Rect screen{0, 0, w, h};
    long area = 0;
    for (const SDL_Rect& box : boxes) {
        SDL_Rect cut{};
        if (!SDL_IntersectRect(&box, &screen, &cut))
            continue;
        // Into the part it grows least, up to MAX_DIRTY parts.
        std::size_t best = dirty.size();
        long grows = 0;
        for (std::size_t k = 0; k < dirty.size(); ++k) {
            SDL_Rect both{};
            SDL_UnionRect(&dirty[k], &cut, &both);
            const long more = static_cast<long>(both.w) * both.h -
                              static_cast<long>(dirty[k].w) * dirty[k].h - static_cast<long>(cut.w) * cut.h;
            if (best == dirty.size() || more < grows)
                best = k, grows = more;
        }
        if (best == dirty.size() || (grows > 0 && dirty.size() < MAX_DIRTY))
            dirty.push_back(cut);
        else
            SDL_UnionRect(&dirty[best], &cut, &dirty[best]);
    }
    // A part that cuts a stretched copy takes all of it.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Drawn& d : drawn) {
            SDL_Rect box{};
            if (d.clipsExactly || !SDL_IntersectRect(&d.box, &screen, &box))
                continue;
            for (SDL_Rect& part : dirty) {
                SDL_Rect cut{};
                if (!SDL_IntersectRect(&box, &part, &cut) || (cut.w == box.w && cut.h == box.h))
                    continue;
                SDL_UnionRect(&part, &box, &part);
                grew = true;
            }
        }
    }
    for (const SDL_Rect& r : dirty)
        area += static_cast<long>(r.w) * r.h;
    // Mostly new: drawn whole, once.
    return !dirty.empty() && area < static_cast<long>(w) * h * 6 / 10;
}

bool Renderer::Sign(World& world, std::uint64_t& frame) {
    Sprite::DestroyRetiredTextures(target);
    stats = FrameStats{};
    uploadLeft = UPLOAD_SECONDS_PER_FRAME;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    Screen::SetSize(world, w, h);
    // Labels find their default font through the World's asset store.
    if (!world.GetService<Assets>())
        world.SetService<Assets>(&assets);
    const Vector2 screenSize{static_cast<float>(w), static_cast<float>(h)};
    Canvas::CollectRootCanvases(world, canvases);
    DecodeAtDrawnSize(world, screenSize);
    mode = Mode::SIGN;
    signingFrame = true;
    collecting = true;
    drawn.clear();
    signature = command = FNV_BASIS;
    MixFrame(w);
    MixFrame(h);
    Walk(screenSize);
    collecting = false;
    signingFrame = false;
    mode = Mode::DRAW;
    // Never 0, which stands for no frame.
    frame = signature | 1;
    return true;
}

void Renderer::DrawCanvases(Vector2 screenSize) {
    // The signature's walk counted the pictures waiting and made the textures; this one counts the copies.
    ++frames;
    stats.drawnPixels = dirty.empty() ? static_cast<long>(screenSize.x * screenSize.y) : 0;
    for (const SDL_Rect& part : dirty)
        stats.drawnPixels += static_cast<long>(part.w) * part.h;
    if (dirty.empty()) {
        clip = nullptr;
        Walk(screenSize);
    }
    for (const SDL_Rect& part : dirty) {
        clip = &part;
        Walk(screenSize);
    }
    clip = nullptr;
    SDL_RenderSetClipRect(target, nullptr);
    texts.EndFrame();
    // The pictures of groups that were not drawn in this frame go (their performer has left).
    for (auto it = groups.begin(); it != groups.end();) {
        if (it->second.usedInFrame == frames) {
            ++it;
            continue;
        }
        if (it->second.placed)
            SDL_DestroyTexture(it->second.placed);
        if (it->second.shown && it->second.shown != it->second.parts)
            SDL_DestroyTexture(it->second.shown);
        SDL_DestroyTexture(it->second.parts);
        it = groups.erase(it);
    }
}

void Renderer::Walk(Vector2 screenSize) {
    SDL_Color clear = canvases.empty() ? SDL_Color{0, 0, 0, 255} : ToSdl(canvases.front()->backgroundColor);
    if (mode == Mode::DRAW) {
        SDL_RenderSetClipRect(target, clip);
        SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target, clear.r, clear.g, clear.b, 255);
        // A clear takes the whole target, whatever the clip.
        if (clip)
            SDL_RenderFillRect(target, clip);
        else
            SDL_RenderClear(target);
    } else {
        MixFrame(static_cast<std::uint64_t>(clear.r) << 16 | static_cast<std::uint64_t>(clear.g) << 8 |
                 clear.b);
    }
    for (Canvas* canvas : canvases) {
        canvas->ApplyReferenceSize(screenSize);
        CanvasScaler scaler = canvas->Scaler(screenSize);
        DrawNode(canvas->GetGameObject(), canvas->GetTransform().LocalToWorld(), scaler);
        stats.canvases += mode == Mode::DRAW ? 1 : 0;
    }
}

void Renderer::Mix(const void* data, std::size_t size) {
    if (mode != Mode::SIGN)
        return;
    // FNV-1a: quick, and a copy that differs in any byte differs in its signature but for a chance of one
    // in 2^64.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        command = (command ^ bytes[i]) * FNV_PRIME;
}

void Renderer::MixFrame(std::uint64_t value) {
    if (mode == Mode::SIGN)
        signature = (signature ^ value) * FNV_PRIME;
}

bool Renderer::EndCommand(const SDL_Rect& box, bool clipsExactly) {
    if (mode == Mode::SIGN) {
        MixFrame(command);
        if (collecting)
            drawn.push_back(Drawn{command, box, clipsExactly});
        command = FNV_BASIS;
        return false;
    }
    // Drawing a part of the target: a copy outside it is left out.
    SDL_Rect cut{};
    return mode == Mode::DRAW && (!clip || SDL_IntersectRect(&box, clip, &cut));
}

SDL_Rect Renderer::BoxOf(float x0, float y0, float x1, float y1) {
    // A pixel more on each side for the smoothing of edges and for the software renderer's rounding.
    const int left = static_cast<int>(std::floor(x0)) - 2, top = static_cast<int>(std::floor(y0)) - 2;
    return SDL_Rect{left, top, static_cast<int>(std::ceil(x1)) + 2 - left,
                    static_cast<int>(std::ceil(y1)) + 2 - top};
}

void Renderer::TextureState(SDL_Texture* texture, SDL_Color color, SDL_BlendMode blend) {
    if (mode == Mode::SIGN) {
        Mix(texture);
        Mix(color);
        Mix(blend);
    } else if (mode == Mode::DRAW) {
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
    }
}

void Renderer::Grow(float x0, float y0, float x1, float y1) {
    if (boundsEmpty) {
        boundsX0 = x0, boundsY0 = y0, boundsX1 = x1, boundsY1 = y1;
        boundsEmpty = false;
        return;
    }
    boundsX0 = std::min(boundsX0, x0), boundsY0 = std::min(boundsY0, y0);
    boundsX1 = std::max(boundsX1, x1), boundsY1 = std::max(boundsY1, y1);
}

void Renderer::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                    const SDL_FPoint* pivot, int flip, bool turned) {
    float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    if (turned) {
        // The turned rectangle's corners.
        const double r = angle * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
        const float px = dst.x + pivot->x, py = dst.y + pivot->y;
        x0 = y0 = 1e30f, x1 = y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float x = (i & 1 ? dst.x + dst.w : dst.x) - px, y = (i & 2 ? dst.y + dst.h : dst.y) - py;
            const float tx = px + x * cs - y * sn, ty = py + x * sn + y * cs;
            x0 = std::min(x0, tx), x1 = std::max(x1, tx), y0 = std::min(y0, ty), y1 = std::max(y1, ty);
        }
    }
    if (mode == Mode::BOUNDS) {
        Grow(x0, y0, x1, y1);
        return;
    }
    if (mode == Mode::SIGN) {
        Mix(src);
        if (software) {
            // What the software renderer keeps of the place: whole pixels, cut towards zero.
            const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                                 static_cast<int>(dst.h)};
            Mix(whole);
        } else {
            Mix(dst);
        }
        Mix(flip);
        if (turned) {
            Mix(angle);
            Mix(*pivot);
        }
    }
    // The software renderer's stretched copy samples its picture from where the clip cuts it: drawn in a
    // part, it must be drawn whole.
    const bool stretched = !turned && flip == SDL_FLIP_NONE &&
                           (static_cast<int>(dst.w) != src.w || static_cast<int>(dst.h) != src.h);
    if (!EndCommand(BoxOf(x0, y0, x1, y1), !stretched))
        return;
    CountCopy(texture, src, dst);
    if (turned) {
        ++stats.turned;
        SDL_RenderCopyExF(target, texture, &src, &dst, angle, pivot, static_cast<SDL_RendererFlip>(flip));
    } else if (flip == SDL_FLIP_NONE) {
        // The plain copy when nothing is flipped: SDL's software renderer takes its slow road of rotation
        // for any RenderCopyEx, even one that neither turns nor flips.
        SDL_RenderCopyF(target, texture, &src, &dst);
    } else {
        SDL_RenderCopyExF(target, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
}

void Renderer::Fill(const SDL_FRect& dst, SDL_Color color) {
    if (mode == Mode::BOUNDS) {
        Grow(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
        return;
    }
    Mix(color);
    Mix(dst);
    if (EndCommand(BoxOf(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h))) {
        SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(target, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(target, &dst);
    }
}

void Renderer::DecodeAtDrawnSize(World& world, Vector2 screenSize) {
    SpriteDecoder* decoder = world.GetService<SpriteDecoder>();
    if (!decoder)
        return;
    // The largest canvas scale decides, because a smaller one would leave that canvas's pictures
    // short of pixels. With no canvases it stays 0 and the decoder keeps its scale.
    float scale = 0;
    for (Canvas* canvas : canvases)
        scale = std::max(scale, canvas->Scaler(screenSize).Scale() * Sprite::DEFAULT_PIXELS_PER_UNIT);
    if (scale <= 0)
        return;
    // Scales of 1.6 and 3 both become 1, so enlarging a window beyond that point does not have
    // anything decoded again.
    scale = std::min(scale, 1.0f);
    // A window made much larger or smaller than the pictures were decoded for has them decoded again.
    const float was = decoder->Scale();
    // The 20% margin keeps small resizes from decoding everything again: pictures decoded for 0.5
    // are kept at 0.55 (0.05 is within 0.1) but not at 0.7.
    if (std::fabs(scale - was) > 0.2f * was) {
        // The first pass only sets the scale; textures are dropped for a change from the second
        // pass on.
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
    DrawChildren(g, toWorld, scaler);
}

void Renderer::DrawChildren(GameObject& g, const Affine2D& toWorld, const CanvasScaler& scaler) {
    for (std::size_t i = 0; i < g.ChildCount(); ++i) {
        GameObject& child = *g.GetChild(i);
        if (!child.ActiveSelf())
            continue;
        if (!insideGroup) {
            if (PictureGroup* group = child.GetComponent<PictureGroup>();
                group && group->IsActiveAndEnabled()) {
                DrawGroup(child, toWorld, scaler);
                continue;
            }
        }
        DrawNode(child, toWorld * child.GetTransform().LocalToParent(), scaler);
    }
}

void Renderer::DrawGroup(GameObject& g, const Affine2D& parentToWorld, const CanvasScaler& scaler) {
    const Affine2D toWorld = parentToWorld * g.GetTransform().LocalToParent();
    // The picture has the pixels its parts would have on the screen were the group itself neither scaled
    // nor turned: its parents' scale, not its own, which the copy of the picture carries.
    const float det = parentToWorld.a * parentToWorld.d - parentToWorld.b * parentToWorld.c;
    const float scale = scaler.Scale() * std::sqrt(std::fabs(det));
    GroupPlace place;
    insideGroup = true;
    const Vector2 anchor = scaler.CanvasToPixel(toWorld.Apply(Vector2{0, 0}));
    const bool placed =
        scale > 1e-4f && SDL_RenderTargetSupported(target) && PlaceGroup(g, scale, anchor, place);
    if (!placed) {
        // Nothing to draw, or no target to draw the picture in: the parts one by one.
        DrawNode(g, toWorld, scaler);
        insideGroup = false;
        return;
    }
    const CanvasScaler pictureScaler(
        Vector2{static_cast<float>(place.width), static_cast<float>(place.height)},
        Vector2{static_cast<float>(place.width) / scale, static_cast<float>(place.height) / scale});
    // The parts' own signature, in the picture's pixels: the picture is drawn again when it changes.
    const Mode was = mode;
    const std::uint64_t outer = signature, outerCommand = command;
    const bool wasCollecting = collecting;
    mode = Mode::SIGN;
    collecting = false;
    signature = command = FNV_BASIS;
    MixFrame(static_cast<std::uint64_t>(place.width) << 32 | static_cast<std::uint64_t>(place.height));
    DrawNode(g, place.toPicture, pictureScaler);
    const std::uint64_t content = signature | 1;
    signature = outer;
    command = outerCommand;
    collecting = wasCollecting;
    mode = was;
    insideGroup = false;
    Mix(content);

    GroupPicture* picture = nullptr;
    if (mode == Mode::DRAW) {
        picture = PictureFor(g, place.width, place.height);
        if (!picture) {
            insideGroup = true;
            DrawNode(g, toWorld, scaler);
            insideGroup = false;
            return;
        }
        // Counted once a frame, whichever of its parts are drawn.
        stats.groups += !clip || clip == dirty.data() ? 1 : 0;
        if (picture->content != content) {
            DrawParts(g, *picture, place, pictureScaler);
            SDL_RenderSetClipRect(target, clip);
            picture->content = content;
            ++stats.groupsRedrawn;
        }
    } else if (auto it = groups.find(&g); it != groups.end()) {
        picture = &it->second;
    }
    // The picture's corners in the group's space (see PlaceGroup): bottom left, bottom right, top right,
    // top left.
    const float left = (place.originX - 1) / scale, right = left + static_cast<float>(place.width) / scale;
    const float top = (1 - place.originY) / scale, bottom = top - static_cast<float>(place.height) / scale;
    local.clear();
    local.push_back({{left, bottom}, {0, 1}});
    local.push_back({{right, bottom}, {1, 1}});
    local.push_back({{right, top}, {1, 0}});
    local.push_back({{left, top}, {0, 0}});
    indices.clear();
    for (int i : {0, 1, 2, 0, 2, 3})
        indices.push_back(i);
    if (direct) {
        const Vector2 topLeft = scaler.CanvasToPixel(toWorld.Apply(Vector2{left, top}));
        const Vector2 topRight = scaler.CanvasToPixel(toWorld.Apply(Vector2{right, top}));
        const Vector2 bottomLeft = scaler.CanvasToPixel(toWorld.Apply(Vector2{left, bottom}));
        const Vector2 bottomRight = topRight + bottomLeft - topLeft;
        const float x0 = std::min(std::min(topLeft.x, topRight.x), std::min(bottomLeft.x, bottomRight.x));
        const float x1 = std::max(std::max(topLeft.x, topRight.x), std::max(bottomLeft.x, bottomRight.x));
        const float y0 = std::min(std::min(topLeft.y, topRight.y), std::min(bottomLeft.y, bottomRight.y));
        const float y1 = std::max(std::max(topLeft.y, topRight.y), std::max(bottomLeft.y, bottomRight.y));
        // Its look is a function of its exact place, each pixel drawn alike wherever a part of the target
        // cuts it.
        Mix(static_cast<const void*>(&g));
        Mix(topLeft);
        Mix(topRight);
        Mix(bottomLeft);
        const SDL_Rect box = BoxOf(x0, y0, x1, y1);
        if (!EndCommand(box) || !picture)
            return;
        const bool turned =
            std::fabs(topRight.y - topLeft.y) > 1e-4f || std::fabs(bottomLeft.x - topLeft.x) > 1e-4f;
        stats.turned += turned ? 1 : 0;
        PlacePicture(*picture, topLeft, topRight, bottomLeft, box);
        return;
    }
    // Signing, the picture stands for itself whether its texture is made yet or not (its parts are signed
    // above): the frame after a group's first is not drawn again for that.
    SDL_Texture* shown = mode == Mode::SIGN ? reinterpret_cast<SDL_Texture*>(&g)
                         : picture          ? picture->shown
                                            : nullptr;
    // The whole picture as its content: a copy at its own size lands on whole pixels.
    const SDL_Rect whole{0, 0, place.width, place.height};
    DrawGeometry(shown, place.width, place.height, SDL_Color{255, 255, 255, 255},
                 shown ? PictureBlend() : SDL_BLENDMODE_BLEND, FillGeometry::Shape::QUAD, toWorld, scaler,
                 shown ? &whole : nullptr);
}

bool Renderer::PlaceGroup(GameObject& g, float scale, Vector2 anchor, GroupPlace& place) {
    // The parts' bounds in pixels of a canvas whose origin lands on the pixel (1, 1).
    const CanvasScaler measure(Vector2{2, 2}, Vector2{2 / scale, 2 / scale});
    const Mode was = mode;
    mode = Mode::BOUNDS;
    boundsEmpty = true;
    DrawNode(g, Affine2D{}, measure);
    mode = was;
    if (boundsEmpty)
        return false;
    // A pixel to spare on each side for the smoothing of the edges.
    constexpr int PAD = 2;
    constexpr int LARGEST = 4096;
    // The picture's pixels lie on the target's, as they do when the group is neither turned nor scaled, so
    // that its parts land where they would drawn one by one.
    const float fx = anchor.x - std::floor(anchor.x), fy = anchor.y - std::floor(anchor.y);
    place.originX = std::floor(boundsX0 - 1 + fx) - PAD + 1 - fx;
    place.originY = std::floor(boundsY0 - 1 + fy) - PAD + 1 - fy;
    place.width = static_cast<int>(std::ceil(boundsX1) - place.originX) + PAD;
    place.height = static_cast<int>(std::ceil(boundsY1) - place.originY) + PAD;
    if (place.width <= 0 || place.height <= 0 || place.width > LARGEST || place.height > LARGEST)
        return false;
    // The picture's canvas has its origin in its middle: the group's space moves by the bounds' origin.
    const float w = static_cast<float>(place.width), h = static_cast<float>(place.height);
    place.toPicture = Affine2D{};
    place.toPicture.tx = (1 - place.originX - w / 2) / scale;
    place.toPicture.ty = -(1 - place.originY - h / 2) / scale;
    return true;
}

Renderer::GroupPicture* Renderer::PictureFor(GameObject& g, int width, int height) {
    GroupPicture& picture = groups[&g];
    picture.usedInFrame = frames;
    if (picture.parts && picture.width == width && picture.height == height)
        return &picture;
    if (picture.shown && picture.shown != picture.parts)
        SDL_DestroyTexture(picture.shown);
    if (picture.parts)
        SDL_DestroyTexture(picture.parts);
    picture = GroupPicture{};
    picture.usedInFrame = frames;
    picture.parts =
        SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!picture.parts) {
        groups.erase(&g);
        return nullptr;
    }
    picture.width = width;
    picture.height = height;
    if (direct)
        return &picture;  // copied from its pixels (DrawParts), not as a texture
    // Smoothed when it is turned or scaled, as the pictures of the parts are.
    SDL_SetTextureScaleMode(picture.parts, SDL_ScaleModeLinear);
    if (premultiplied) {
        SDL_SetTextureBlendMode(picture.parts, PictureBlend());
        picture.shown = picture.parts;
        return &picture;
    }
    picture.shown =
        SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!picture.shown) {
        SDL_DestroyTexture(picture.parts);
        groups.erase(&g);
        return nullptr;
    }
    SDL_SetTextureBlendMode(picture.shown, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.shown, SDL_ScaleModeLinear);
    return &picture;
}

void Renderer::PlacePicture(GroupPicture& picture, Vector2 topLeft, Vector2 topRight, Vector2 bottomLeft,
                            const SDL_Rect& box) {
    const int pw = picture.width, ph = picture.height;
    if (pw < 2 || ph < 2 ||
        picture.pixels.size() != static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph))
        return;
    int sw = 0, sh = 0;
    SDL_GetRendererOutputSize(target, &sw, &sh);
    SDL_Rect area{};
    const SDL_Rect all{0, 0, sw, sh};
    if (!SDL_IntersectRect(&box, &all, &area))
        return;
    // Placed once a frame, whatever parts of the target are drawn, and all of its place, so that each part
    // shows the same pixels.
    std::uint64_t key = FNV_BASIS;
    for (float f : {topLeft.x, topLeft.y, topRight.x, topRight.y, bottomLeft.x, bottomLeft.y}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        key = (key ^ bits) * FNV_PRIME;
    }
    key = (key ^ picture.content) * FNV_PRIME;
    if (picture.placedFrame != frames || picture.placedKey != key || picture.placedArea.x != area.x ||
        picture.placedArea.y != area.y || picture.placedArea.w != area.w || picture.placedArea.h != area.h) {
        if (!picture.placed || picture.placedWidth < area.w || picture.placedHeight < area.h) {
            if (picture.placed)
                SDL_DestroyTexture(picture.placed);
            picture.placedWidth = std::max(area.w, picture.placedWidth);
            picture.placedHeight = std::max(area.h, picture.placedHeight);
            picture.placed = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                               picture.placedWidth, picture.placedHeight);
            if (!picture.placed)
                return;
            SDL_SetTextureBlendMode(picture.placed, SDL_BLENDMODE_BLEND);
        }
        const SDL_Rect used{0, 0, area.w, area.h};
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture.placed, &used, &out, &pitch) != 0)
            return;
        Sample(picture, topLeft, topRight, bottomLeft, area, static_cast<Uint8*>(out), pitch);
        SDL_UnlockTexture(picture.placed);
        picture.placedFrame = frames;
        picture.placedKey = key;
        picture.placedArea = area;
    }
    const SDL_Rect src{0, 0, area.w, area.h};
    const SDL_FRect dst{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                        static_cast<float>(area.h)};
    SDL_SetTextureColorMod(picture.placed, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture.placed, 255);
    CountCopy(picture.placed, src, dst);
    SDL_RenderCopyF(target, picture.placed, &src, &dst);
}

void Renderer::Sample(const GroupPicture& picture, Vector2 topLeft, Vector2 topRight, Vector2 bottomLeft,
                      const SDL_Rect& area, Uint8* out, int pitch) {
    const int pw = picture.width, ph = picture.height;
    // A target pixel's centre back into the picture: its pixel (u, v), from the picture's edges along and
    // down.
    const double ax = (topRight.x - topLeft.x) / static_cast<double>(pw);
    const double ay = (topRight.y - topLeft.y) / static_cast<double>(pw);
    const double bx = (bottomLeft.x - topLeft.x) / static_cast<double>(ph);
    const double by = (bottomLeft.y - topLeft.y) / static_cast<double>(ph);
    const double det = ax * by - ay * bx;
    for (int y = 0; y < area.h; ++y)
        std::memset(out + static_cast<std::ptrdiff_t>(y) * pitch, 0, static_cast<std::size_t>(area.w) * 4);
    if (std::fabs(det) < 1e-9)
        return;
    const double ux = by / det, uy = -bx / det, vx = -ay / det, vy = ax / det;
    constexpr double ONE = 65536.0;
    // Along a row the sampling point moves by a fixed step: 16.16 fixed point, the smoothing's weights 8
    // bits.
    const auto du = static_cast<std::int64_t>(std::llround(ux * ONE));
    const auto dv = static_cast<std::int64_t>(std::llround(vx * ONE));
    const std::int64_t uMax = static_cast<std::int64_t>(pw - 1) << 16;
    const std::int64_t vMax = static_cast<std::int64_t>(ph - 1) << 16;
    const Uint32* src = picture.pixels.data();
    const auto lerp = [](Uint32 a, Uint32 b, Uint32 f) {
        const Uint32 g = 256 - f;
        const Uint32 rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
        const Uint32 ag = ((((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) >> 8) & 0xff00ff;
        return rb | (ag << 8);
    };
    for (int y = 0; y < area.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
        const double dx = area.x + 0.5 - topLeft.x, dy = area.y + y + 0.5 - topLeft.y;
        // Sampled between the picture's pixel centres.
        std::int64_t u = std::llround((ux * dx + uy * dy - 0.5) * ONE);
        std::int64_t v = std::llround((vx * dx + vy * dy - 0.5) * ONE);
        for (int x = 0; x < area.w; ++x, u += du, v += dv) {
            if (u < 0 || v < 0 || u >= uMax || v >= vMax)
                continue;  // the picture's border is clear: nothing of it lands here
            const Uint32* p = src + (v >> 16) * pw + (u >> 16);
            const Uint32 c00 = p[0], c01 = p[1], c10 = p[pw], c11 = p[pw + 1];
            if ((c00 | c01 | c10 | c11) == 0)
                continue;
            const auto fu = static_cast<Uint32>((u >> 8) & 0xff), fv = static_cast<Uint32>((v >> 8) & 0xff);
            // Smoothed premultiplied, so that a soft edge takes no dark fringe, then divided back by its
            // alpha for the target's plain blend.
            const Uint32 s = lerp(lerp(c00, c01, fu), lerp(c10, c11, fu), fv);
            const Uint32 a = s >> 24;
            if (a == 0 || a == 255) {
                row[x] = s;
                continue;
            }
            const auto undo = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
            row[x] =
                (a << 24) | (undo((s >> 16) & 0xff) << 16) | (undo((s >> 8) & 0xff) << 8) | undo(s & 0xff);
        }
    }
}

SDL_BlendMode Renderer::PictureBlend() {
    static const SDL_BlendMode PREMULTIPLIED = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return premultiplied == 0 ? SDL_BLENDMODE_BLEND : PREMULTIPLIED;
}

void Renderer::DrawParts(GameObject& g, GroupPicture& picture, const GroupPlace& place,
                         const CanvasScaler& pictureScaler) {
    SDL_SetRenderTarget(target, picture.parts);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target, 0, 0, 0, 0);
    SDL_RenderClear(target);
    // Blended over a clear picture, the parts leave their colours multiplied by their alpha in it. All of
    // the picture is drawn, whatever part of the target is.
    const SDL_Rect* part = std::exchange(clip, nullptr);
    insideGroup = true;
    DrawNode(g, place.toPicture, pictureScaler);
    insideGroup = false;
    clip = part;
    if (direct) {
        // Kept premultiplied: smoothed and blended as such, a soft edge takes no dark fringe.
        picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                              static_cast<std::size_t>(picture.height));
        if (SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(),
                                 picture.width * 4) != 0)
            std::fill(picture.pixels.begin(), picture.pixels.end(), 0u);
    } else if (picture.shown != picture.parts) {
        // A target that copies only plain colours gets them divided back by their alpha.
        const std::size_t count =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        readBack.resize(count);
        const int pitch = picture.width * 4;
        if (SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack.data(), pitch) == 0) {
            for (Uint32& p : readBack) {
                const Uint32 a = p >> 24;
                if (a == 0 || a == 255)
                    continue;
                const auto undo = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
                p = (a << 24) | (undo((p >> 16) & 0xff) << 16) | (undo((p >> 8) & 0xff) << 8) |
                    undo(p & 0xff);
            }
            SDL_UpdateTexture(picture.shown, nullptr, readBack.data(), pitch);
        }
    }
    SDL_SetRenderTarget(target, nullptr);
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
            if (signingFrame && (!image.sprite->IsDecoded() || uploadLeft <= 0))
                ++stats.waiting;
            Mix(image.sprite);
            return;
        }
        // The texture may be smaller than the file: decoded at the size it is drawn.
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        look = image.sprite->LookOf(target);
    }
    // A picture with no transparency, drawn without fading, is copied rather than blended.
    const SDL_BlendMode blend =
        look && look->opaque && color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    DrawGeometry(texture, tw, th, ToSdl(color), blend, shape, toWorld, scaler,
                 look ? &look->content : nullptr);
    stats.images += mode == Mode::DRAW ? 1 : 0;
}

// Tries the cheapest way first: a texture already made costs no budget and is returned at once. A
// refusal is not remembered, so the same sprite is tried again in the next frame that draws it.
SDL_Texture* Renderer::TextureOf(Sprite& sprite) {
    if (SDL_Texture* made = sprite.TextureFor(target))
        return made;
    if (!sprite.IsDecoded()) {
        sprite.Request(true);
        if (!waitForPictures)
            return nullptr;
        sprite.WaitDecoded();
    }
    // The budget is checked before an upload, not during it, so the last one may overrun: with
    // 0.001 s left, an upload of 0.003 s still finishes, leaves -0.002 and stops further ones
    // until Draw refills the budget.
    if (!waitForPictures && uploadLeft <= 0)
        return nullptr;
    const auto start = std::chrono::steady_clock::now();
    SDL_Texture* texture = sprite.GetTexture(target);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uploadLeft -= took;
    // A failed attempt adds its time but no upload.
    stats.uploads += texture ? 1 : 0;
    stats.uploadSeconds += took;
    return texture;
}

void Renderer::DrawGeometry(SDL_Texture* texture, int tw, int th, SDL_Color color, SDL_BlendMode blend,
                            FillGeometry::Shape shape, const Affine2D& toWorld, const CanvasScaler& scaler,
                            const SDL_Rect* content) {
    if (shape == FillGeometry::Shape::QUAD && AxisAligned(toWorld)) {
        Vector2 p0 = scaler.CanvasToPixel(toWorld.Apply(local[0].position));
        Vector2 p2 = scaler.CanvasToPixel(toWorld.Apply(local[2].position));
        SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                      std::fabs(p2.y - p0.y)};
        if (!texture) {
            Fill(dst, color);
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
        TextureState(texture, color, blend);
        Copy(texture, src, dst, 0, nullptr, flip, false);
        return;
    }
    if (shape == FillGeometry::Shape::QUAD && texture &&
        DrawTurnedQuad(texture, tw, th, color, blend, toWorld, scaler, content))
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
    if (mode == Mode::BOUNDS) {
        Grow(x0, y0, x1, y1);
        return;
    }
    if (texture)
        TextureState(texture, SDL_Color{255, 255, 255, 255}, blend);
    Mix(texture);
    for (const SDL_Vertex& v : vertices)
        Mix(v);
    for (int i : indices)
        Mix(i);
    if (!EndCommand(BoxOf(x0, y0, x1, y1)))
        return;
    ++stats.triangles;
    stats.trianglePixels += std::lround((x1 - x0) * (y1 - y0));
    SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

bool Renderer::DrawTurnedQuad(SDL_Texture* texture, int tw, int th, SDL_Color color, SDL_BlendMode blend,
                              const Affine2D& toWorld, const CanvasScaler& scaler, const SDL_Rect* content) {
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
    TextureState(texture, color, blend);
    Copy(texture, src, dst, angle, &pivot, flip, true);
    return true;
}

void Renderer::CountCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst) {
    if (mode != Mode::DRAW)
        return;
    int w = static_cast<int>(std::lround(dst.x + dst.w)) - static_cast<int>(std::lround(dst.x));
    int h = static_cast<int>(std::lround(dst.y + dst.h)) - static_cast<int>(std::lround(dst.y));
    stats.scaled += w != src.w || h != src.h ? 1 : 0;
    if (clip) {
        // Drawn in a part of the target: the pixels of the copy inside it.
        const SDL_Rect place{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), w,
                             h};
        SDL_Rect cut{};
        w = h = 0;
        if (SDL_IntersectRect(&place, clip, &cut))
            w = cut.w, h = cut.h;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &mode);
    (mode == SDL_BLENDMODE_NONE ? stats.copiedPixels : stats.blendedPixels) += static_cast<long>(w) * h;
}

void Renderer::DrawText(Text& text, const Affine2D& toWorld, const CanvasScaler& scaler) {
    Font* font = text.ResolveFont();
    const int fontSize = text.DrawnFontSize();  // smaller than fontSize when the label shrinks to fit
    if (!font || fontSize <= 0)
        return;
    const float objectScale = std::sqrt(toWorld.a * toWorld.a + toWorld.b * toWorld.b);
    // Text is drawn at the pixel size it has on the screen, so that it stays sharp at any window size.
    const float pixelsPerUnit = scaler.Scale() * objectScale;
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit));
    if (pixelSize < 1)
        return;
    const TextLayout& layout = text.GetLayout();
    const std::string& shown = text.DisplayText();
    const std::string_view all(shown);
    for (const TextLayout::Line& line : layout.Lines()) {
        // The runs of a line (a link amid its words) follow one another as drawn: at the screen's pixel size
        // a run is a little wider or narrower than laid out, and placed at its laid-out x the next would
        // leave a gap or overlap it.
        float pen = line.runCount > 0 ? layout.Runs()[static_cast<std::size_t>(line.firstRun)].x0 : 0;
        for (int r = 0; r < line.runCount; ++r) {
            const TextLayout::Run& run = layout.Runs()[static_cast<std::size_t>(line.firstRun + r)];
            const TextCache::Entry* entry =
                texts.Get(*font, pixelSize, all.substr(run.start, run.end - run.start));
            if (!entry)
                continue;
            const float x0 = pen;
            pen += static_cast<float>(entry->width) / pixelsPerUnit;
            Color c = text.RunColor(run.link);
            if (c.a <= 0)
                continue;
            SDL_Color color = ToSdl(c);
            float w = static_cast<float>(entry->width) / pixelsPerUnit;
            float h = static_cast<float>(entry->height) / pixelsPerUnit;
            // A text's texture may be made again, for other letters, where an old one was.
            Mix(static_cast<const void*>(entry));
            Mix(entry->text.data(), entry->text.size());
            if (AxisAligned(toWorld) && toWorld.a > 0 && toWorld.d > 0) {
                // Whole pixels: the glyphs land one texel to one pixel.
                Vector2 topLeft = scaler.CanvasToPixel(toWorld.Apply(Vector2{x0, line.top}));
                SDL_FRect dst{std::round(topLeft.x), std::round(topLeft.y), static_cast<float>(entry->width),
                              static_cast<float>(entry->height)};
                TextureState(entry->texture, color, SDL_BLENDMODE_BLEND);
                Copy(entry->texture, SDL_Rect{0, 0, entry->width, entry->height}, dst, 0, nullptr,
                     SDL_FLIP_NONE, false);
            } else {
                local.clear();
                local.push_back({{x0, line.top - h}, {0, 1}});
                local.push_back({{x0 + w, line.top - h}, {1, 1}});
                local.push_back({{x0 + w, line.top}, {1, 0}});
                local.push_back({{x0, line.top}, {0, 0}});
                indices.clear();
                for (int i : {0, 1, 2, 0, 2, 3})
                    indices.push_back(i);
                DrawGeometry(entry->texture, entry->width, entry->height, color, SDL_BLENDMODE_BLEND,
                             FillGeometry::Shape::FAN, toWorld, scaler);
            }
            stats.textRuns += mode == Mode::DRAW ? 1 : 0;
        }
    }
}

}  // namespace platform
