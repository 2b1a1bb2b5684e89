/*
 * Prefers the World's registered store and otherwise falls back on an in-memory one held by the
 * World itself.
 */
#include "platform/services/PreferenceStore.h"

#include "platform/core/World.h"
#include "platform/services/MemoryPreferenceStore.h"

namespace platform {

PreferenceStore& PreferenceStore::Of(World& world) {
    if (auto* store = world.GetService<PreferenceStore>())
        return *store;
    return world.ClassState<MemoryPreferenceStore>();
}

}  // namespace platform
