#include "platform/web/PageLocator.h"

#include <utility>

#include "platform/core/World.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

PageLocator::Locate& PageLocator::Current() {
    static Locate locate;
    return locate;
}

void PageLocator::Set(Locate locate) {
    Current() = std::move(locate);
}

bool PageLocator::Find(const std::string& name, Vector2& pixel) {
    return Current() && Current()(name, pixel);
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

/// For the page: the game's clock in seconds (what paced events such as interstitials are due by).
extern "C" EMSCRIPTEN_KEEPALIVE double quibblo_game_time() {
    return platform::Time::GameTime();
}
#endif
