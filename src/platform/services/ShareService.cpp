#include "platform/services/ShareService.h"

#include "platform/core/World.h"
#include "platform/services/DesktopShare.h"

namespace platform {

ShareService& ShareService::Of(World& world) {
    static DesktopShare desktop;
    ShareService* service = world.GetService<ShareService>();
    return service ? *service : desktop;
}

}  // namespace platform
