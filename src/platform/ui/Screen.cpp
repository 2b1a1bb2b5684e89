#include "platform/ui/Screen.h"

#include "platform/core/World.h"

namespace platform {

namespace {
const Screen::State& CurrentState() {
    static const Screen::State fallback;
    World* world = World::Current();
    return world ? Screen::Of(*world) : fallback;
}
}  // namespace

int Screen::Width() {
    return CurrentState().width;
}
int Screen::Height() {
    return CurrentState().height;
}
float Screen::Density() {
    return CurrentState().density;
}

float Screen::ShortSidePoints() {
    return ShortSidePoints(CurrentState());
}

float Screen::ShortSidePoints(const State& s) {
    return static_cast<float>(s.width < s.height ? s.width : s.height) / s.density;
}

void Screen::Set(World& world, int width, int height, float density) {
    State& s = world.ClassState<State>();
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
    s.density = density > 0 ? density : 1.0f;
}

void Screen::SetSize(World& world, int width, int height) {
    Set(world, width, height, Of(world).density);
}

const Screen::State& Screen::Of(World& world) {
    return world.ClassState<State>();
}

}  // namespace platform
