#include "platform/web/PageLocator.h"

#include <algorithm>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

PageLocator::Locate& PageLocator::Current() {
    static Locate locate;
    return locate;
}

World*& PageLocator::CurrentWorld() {
    static World* world = nullptr;
    return world;
}

void PageLocator::Set(Locate locate, World* world) {
    Current() = std::move(locate);
    CurrentWorld() = world;
}

bool PageLocator::Find(const std::string& name, Vector2& pixel) {
    return Current() && Current()(name, pixel);
}

bool PageLocator::TouchSize(const std::string& name, Vector2& size) {
    return CurrentWorld() && TouchSize(*CurrentWorld(), name, size);
}

bool PageLocator::TouchSize(World& world, const std::string& name, Vector2& size) {
    const GameObject* g = world.FindActiveByName(name);
    if (!g)
        return false;
    const Graphic* graphic = g->GetComponent<Graphic>();
    const Rect local = graphic ? graphic->TouchRect() : g->GetTransform().GetRect();
    const Canvas* canvas = g->GetComponentInParent<Canvas>();
    const Screen::State& screen = Screen::Of(world);
    const CanvasScaler scaler(Vector2{static_cast<float>(screen.width), static_cast<float>(screen.height)},
                              canvas ? canvas->referenceResolution : CanvasScaler::DEFAULT_REFERENCE);
    const Affine2D m = g->GetTransform().LocalToWorld();
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (Vector2 c : {local.Min(), local.Max(), Vector2{local.x, local.y + local.height},
                      Vector2{local.x + local.width, local.y}}) {
        const Vector2 p = scaler.CanvasToPixel(m.Apply(c));
        x0 = first ? p.x : std::min(x0, p.x), x1 = first ? p.x : std::max(x1, p.x);
        y0 = first ? p.y : std::min(y0, p.y), y1 = first ? p.y : std::max(y1, p.y);
        first = false;
    }
    size = {x1 - x0, y1 - y0};
    return true;
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
/// For the page: 1 and the object's centre in xy[0], xy[1] (canvas pixels), or 0 when it is not there.
extern "C" EMSCRIPTEN_KEEPALIVE int quibblo_locate(const char* name, float* xy) {
    platform::Vector2 pixel;
    if (name == nullptr || xy == nullptr || !platform::PageLocator::Find(name, pixel))
        return 0;
    xy[0] = pixel.x;
    xy[1] = pixel.y;
    return 1;
}

/// For the page: 1 and the size of the object's touch area in wh[0], wh[1] (canvas pixels), or 0 when it
/// is not there.
extern "C" EMSCRIPTEN_KEEPALIVE int quibblo_touch_size(const char* name, float* wh) {
    platform::Vector2 size;
    if (name == nullptr || wh == nullptr || !platform::PageLocator::TouchSize(name, size))
        return 0;
    wh[0] = size.x;
    wh[1] = size.y;
    return 1;
}

/// For the page: the game's clock in seconds (what paced events such as interstitials are due by).
extern "C" EMSCRIPTEN_KEEPALIVE double quibblo_game_time() {
    return platform::Time::GameTime();
}
#endif
