/*
 * Keeps each World's screen size, density and safe-area insets in that World's class state, and
 * the device's own inset report in one static shared by all Worlds. A report changes no World by
 * itself: the next Set multiplies it by the density and writes it in as pixels. The getters
 * without a World read the current one.
 */
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {
// With no current World the getters answer from a default State, 1280x720 at density 1.
const Screen::State& CurrentState() {
    static const Screen::State fallback;
    World* world = World::Current();
    return world ? Screen::Of(*world) : fallback;
}

// The device's last report. Written and read on the thread that runs the window (the page's main thread).
struct DeviceSafeArea {
    bool reported = false;
    Screen::Insets points;
};
DeviceSafeArea& Device() {
    static DeviceSafeArea device;
    return device;
}

// A NaN or infinite inset counts as none.
float Within(float inset, float side) {
    return std::isfinite(inset) ? std::clamp(inset, 0.0f, side) : 0.0f;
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
Screen::Insets Screen::SafeArea() {
    return CurrentState().safeArea;
}

float Screen::ShortSidePoints() {
    return ShortSidePoints(CurrentState());
}

// On a 2400x1080 screen at density 3 this gives 1080 / 3 = 360 points, under the 500 of a small
// screen.
float Screen::ShortSidePoints(const State& s) {
    return static_cast<float>(s.width < s.height ? s.width : s.height) / s.density;
}

void Screen::Set(World& world, int width, int height, float density) {
    State& s = world.ClassState<State>();
    // Size and density are stored first because SetSafeArea clamps against them. Each stays above
    // zero, since ShortSidePoints divides by the density.
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
    s.density = density > 0 ? density : 1.0f;
    const DeviceSafeArea& device = Device();
    if (device.reported) {
        const Insets& p = device.points;
        SetSafeArea(world,
                    {p.left * s.density, p.top * s.density, p.right * s.density, p.bottom * s.density});
    } else {
        const Insets kept = s.safeArea;
        SetSafeArea(world, kept);  // kept within the new size
    }
}

void Screen::SetSize(World& world, int width, int height) {
    Set(world, width, height, Of(world).density);
}

void Screen::SetSafeArea(World& world, const Insets& pixels) {
    State& s = world.ClassState<State>();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    s.safeArea.left = Within(pixels.left, w);
    // The right inset gets only what the left one leaves: on a width of 100, insets of 70 and 50
    // become 70 and 30.
    s.safeArea.right = Within(pixels.right, w - s.safeArea.left);
    s.safeArea.top = Within(pixels.top, h);
    s.safeArea.bottom = Within(pixels.bottom, h - s.safeArea.top);
}

const Screen::State& Screen::Of(World& world) {
    return world.ClassState<State>();
}

void Screen::ReportDeviceSafeArea(const Insets& points) {
    Device() = {true, points};
}

// Worlds keep the insets already written to them.
void Screen::ForgetDeviceSafeArea() {
    Device() = {};
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
/// For the page: the safe area's insets in CSS pixels (env(safe-area-inset-*)), each time they change.
extern "C" EMSCRIPTEN_KEEPALIVE void quibblo_safe_area(float left, float top, float right, float bottom) {
    platform::Screen::ReportDeviceSafeArea({left, top, right, bottom});
}
#endif
