/*
 * Finds the services a stage talks to, with one shared do-nothing object as the fallback.
 */
#include "stage/StageServices.h"

namespace quibblo {

StageServices::~StageServices() = default;

StageServices& StageServices::Of(platform::World& world) {
    static StageServices none;
    StageServices* services = world.GetService<StageServices>();
    return services ? *services : none;
}

}  // namespace quibblo
