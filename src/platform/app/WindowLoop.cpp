#include "platform/app/WindowLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app/WindowMemory.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/render/GameWindow.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace platform {

namespace {

// Escape, and the back button of a phone (SDL reports it as AC_BACK): the game decides what it does.
bool IsBackAction(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && !e.key.repeat &&
           (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
}

}  // namespace

WindowLoop::WindowLoop(AppRun& run_) : run(run_) {}

WindowLoop::~WindowLoop() = default;

int WindowLoop::Run() {
    if (!Open())
        return run.Status() != 0 ? run.Status() : 1;
    Loop();
    ReportClock();
    const int status = run.Finish();
    renderer.reset();
    return status;
}

bool WindowLoop::Open() {
    World& world = run.GetWorld();
    const AppOptions& o = run.Options();
    // The window says why when it cannot open (no display, no renderer).
    window = std::make_unique<GameWindow>(run.Identity().title, o.width, o.height);
    if (!window->IsOpen())
        return false;
    run.RememberWindow(window.get());
    Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
    if (!AppRun::ScreenFits(window->GetRenderer()))
        return false;
    renderer = std::make_unique<Renderer>(window->GetRenderer(), *world.GetService<Assets>());
    return run.StartGame(*renderer, window->GetRenderer());
}

void WindowLoop::Loop() {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    // The first frame loads every picture and text it shows; draw it before the clocks start, so that
    // loading does not leave the game clock behind the device's at the start.
    DrawFrame();
    auto last = std::chrono::steady_clock::now();
    const auto started = last;
    for (;;) {
        if (!HandleEvents())
            return;
        run.Window().Update(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
        const auto now = std::chrono::steady_clock::now();
        const double wall = std::chrono::duration<double>(now - last).count();
        last = now;
        const int due = TicksDue(wall);
        for (int i = 0; i < due; ++i)
            if (!run.Step())
                return;
        if (audio.PacesClock() && world.GameTime() > 1.0) {
            // After the ticks of a frame the game clock is ahead of the device's by less than a tick.
            const double gap = std::fabs(audio.AudioClockSeconds() - audioStart - world.GameTime());
            steadyDrift = std::max(steadyDrift, gap);
        }
        DrawFrame();
    }
}

bool WindowLoop::HandleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (IsBackAction(e)) {
            if (!run.Ads().HandleBackAction())  // a full-screen ad takes it first
                run.GetApplication().Back();
        } else if (!window->HandleEvent(e)) {
            run.Events().FeedSdlEvent(e);
            run.Keys().FeedSdlEvent(e);
        }
    }
    return !window->QuitRequested();
}

int WindowLoop::TicksDue(double wallSeconds) {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    if (!audio.PacesClock())
        return world.TicksDue(wallSeconds);
    // The audio device's clock is the master when there is one: the game runs the ticks that bring its
    // clock up to the device's, so the two never drift apart.
    if (audioStart < 0)
        audioStart = audio.AudioClockSeconds();
    const double behind = audio.AudioClockSeconds() - audioStart - world.GameTime();
    return std::clamp(static_cast<int>(std::floor(behind / world.GetSettings().fixedStep)) + 1, 0,
                      world.GetSettings().maxTicksPerFrame);
}

void WindowLoop::DrawFrame() {
    renderer->Draw(run.GetWorld());
    window->Present();
}

void WindowLoop::ReportClock() {
    AudioEngine& audio = run.Audio();
    if (!audio.HasDevice() || steadyDrift < 0)
        return;
    Log::Info(fmt::format(
        "AudioEngine => after the first second the game clock kept within {:.3f} ms of the device's (at most "
        "{:.3f} ms, start-up included); {} late starts",
        steadyDrift * 1000.0, audio.MaxDriftSeconds() * 1000.0, audio.LateCommands()));
}

}  // namespace platform
