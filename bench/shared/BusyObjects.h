#pragma once
// A scene of 200 objects that keep the engine's per-tick machinery busy, like the stage's characters and
// performers do: each bobs with a tween it restarts every half second, waits frame by frame in one task
// and schedules a delayed call every quarter second. Made warm (ten seconds run: every pool and list at
// its size), so a tick allocates nothing (goal).
#include "platform/core/World.h"

namespace bench {

class BusyObjects {
public:
    BusyObjects();
    void Tick() { world.Tick(); }
    platform::World& GetWorld() { return world; }

private:
    platform::World world;
};

}  // namespace bench
