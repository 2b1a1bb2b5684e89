/*
 * The fallback is fixed at build time, by whether Emscripten compiles it; a service registered in
 * the World goes before it.
 */
#include "platform/services/ShareService.h"

#include "platform/core/World.h"
#ifdef __EMSCRIPTEN__
#include "platform/services/WebShare.h"
#else
#include "platform/services/DesktopShare.h"
#endif

namespace platform {

ShareService& ShareService::Of(World& world) {
#ifdef __EMSCRIPTEN__
    static WebShare own;
#else
    static DesktopShare own;
#endif
    ShareService* service = world.GetService<ShareService>();
    return service ? *service : own;
}

}  // namespace platform
