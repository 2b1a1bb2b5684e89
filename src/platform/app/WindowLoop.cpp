#include "platform/app/WindowLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app/FrameLoop.h"
#include "platform/app/FrameRecord.h"
#include "platform/app/WindowMemory.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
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

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

WindowLoop::WindowLoop(AppRun& run_) : run(run_) {}

WindowLoop::~WindowLoop() = default;

int WindowLoop::Run() {
    if (!Open())
        return run.Status() != 0 ? run.Status() : 1;
#ifdef __EMSCRIPTEN__
    // The page's one thread: the browser calls each frame, and the ticks run in it.
    return FrameLoop::Run([this] { return Frame(); }, [this] { return Finish(); }, [this] { Input(); });
#else
    Sprite::RetireTexturesOnDestruction(true);
    run.DeferScreenshots();
    ticks = std::thread([this] { TickLoop(); });
    if (frameTimes)
        frameTimes->WatchTicks(ticks);
    DrawLoop();
    {
        std::lock_guard held(worldLock);  // so that a tick waiting for its screenshot hears of it
        ended = true;
    }
    screenshot.notify_all();
    ticks.join();
    // The last tick's screenshots (asked for as the run ended) are drawn before the window goes.
    run.TakeWaitingScreenshot();
    Sprite::RetireTexturesOnDestruction(false);
    return Finish();
#endif
}

int WindowLoop::Finish() {
    ReportClock();
    const int status = run.Finish();
    renderer.reset();
    return status;
}

bool WindowLoop::Open() {
    World& world = run.GetWorld();
    const AppOptions& o = run.Options();
    // The window says why when it cannot open (no display, no renderer).
    window = std::make_unique<GameWindow>(run.Identity().title, o.width, o.height, false);
    if (!window->IsOpen())
        return false;
    run.RememberWindow(window.get());
    Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
    if (!AppRun::ScreenFits(window->GetRenderer()))
        return false;
    renderer = std::make_unique<Renderer>(window->GetRenderer(), *world.GetService<Assets>(), false);
    if (!run.StartGame(*renderer, window->GetRenderer()))
        return false;
    const int display = SDL_GetWindowDisplayIndex(window->GetWindow());
    SDL_DisplayMode mode{};
    const int hz =
        SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    frameInterval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    started = lastWall = nextFrame = Clock::now();
    if (!o.frameTimesFile.empty()) {
        frameTimes = std::make_unique<FrameRecord>(o.frameTimesFile, started);
        if (!frameTimes->IsOpen())
            frameTimes.reset();
    }
    return true;
}

void WindowLoop::DrawLoop() {
    World& world = run.GetWorld();
    while (!ended) {
        std::unique_lock held(worldLock);
        if (!HandleEvents())
            return;
        run.Window().Update(Seconds(Clock::now() - started));
        Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
        if (run.ScreenshotWaiting()) {
            run.TakeWaitingScreenshot();
            screenshot.notify_all();
        }
        if (Clock::now() >= nextFrame) {
            DrawFrame(held);
            // A frame that came late starts the count again, rather than drawing twice to catch up.
            nextFrame = std::max(nextFrame + frameInterval, Clock::now());
        } else {
            held.unlock();
        }
        // Input is looked at every millisecond between frames, so that a press waits for no frame.
        const double wait = std::min(0.001, Seconds(nextFrame - Clock::now()));
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

#ifdef __EMSCRIPTEN__
bool WindowLoop::Frame() {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    std::unique_lock held(worldLock);
    if (ended || !HandleEvents())
        return false;
    run.Window().Update(Seconds(Clock::now() - started));
    Screen::Set(world, window->PixelWidth(), window->PixelHeight(), window->PixelDensity());
    if (FrameLoop::TakeShownAgain())
        SkipMissedTicks();
    const int due = TicksDue();
    for (int i = 0; i < due; ++i) {
        if (!run.Step())
            return false;
        ++ticksSinceFrame;
        if (audio.PacesClock() && world.GameTime() > 1.0)
            steadyLag = std::max(steadyLag, audio.ClockLag(world.GameTime()));
    }
    DrawFrame(held);
    return true;
}

void WindowLoop::Input() {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    std::unique_lock held(worldLock);
    if (ended || !HandleEvents() || !audio.PacesClock() || !audio.ClockStarted())
        return;  // the next frame sees a quit, and a loop without the sound's clock waits for it
    // A release waits for no display refresh, so that what it starts (a performer, on a drop) is heard a
    // frame sooner. The tick that takes the input and the one that starts what it made run now when they
    // are not due yet, the game clock then at most two ticks ahead of its time; the drawing waits for the
    // frame.
    const double step = world.GetSettings().fixedStep;
    const int due = TicksDue();
    for (int i = 0; i < due + 2; ++i) {
        if (i >= due && (audio.ClockLag(world.GameTime()) <= -step || (i > due && !world.HasStartsDue())))
            break;
        if (!run.Step()) {
            ended = true;
            return;
        }
        ++ticksSinceFrame;
    }
}

void WindowLoop::SkipMissedTicks() {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    if (!audio.PacesClock() || !audio.ClockStarted())
        return;
    // Minutes behind are no stall to catch up with at maxTicksPerFrame a frame (the game would run fast for
    // as long again). The missed time passes as one tick: the grid of game time on the device's samples
    // stays, so a loop that started on a beat before is still on it, and the next start lands on one.
    const double step = world.GetSettings().fixedStep;
    const int missed = static_cast<int>(std::floor((audio.ClockTarget() - world.GameTime()) / step + 1e-6));
    if (missed <= world.GetSettings().maxTicksPerFrame)
        return;
    world.Skip(missed - 1);  // the last one runs as an ordinary tick of this frame
    Log::Info(fmt::format("WindowLoop => the page was shown again: {:.3f} s of missed ticks skipped",
                          (missed - 1) * step));
}

#endif

void WindowLoop::TickLoop() {
    World& world = run.GetWorld();
    AudioEngine& audio = run.Audio();
    while (!ended) {
        int due = 0;
        {
            std::lock_guard held(worldLock);
            due = TicksDue();
        }
        for (int i = 0; i < due && !ended; ++i) {
            std::unique_lock held(worldLock);
            if (!run.Step()) {
                ended = true;
                return;
            }
            ++ticksSinceFrame;
            if (audio.PacesClock() && world.GameTime() > 1.0)
                steadyLag = std::max(steadyLag, audio.ClockLag(world.GameTime()));
            // A screenshot shows the very tick it was asked for: the next tick waits for it.
            screenshot.wait(held, [this] { return ended || !run.ScreenshotWaiting(); });
        }
        // Until the next tick's time, or a release of the player's (HandleEvents): what it starts is placed
        // at once, not a tick later.
        std::unique_lock held(worldLock);
        const double wait = SecondsToNextTick();
        if (wait > 0 && !tickWoken)
            tickWake.wait_for(held, std::chrono::duration<double>(wait),
                              [this] { return tickWoken || ended; });
        tickWoken = false;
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
            tickWoken = tickWoken || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP ||
                        (e.type == SDL_KEYUP && !e.key.repeat);
        }
    }
    if (tickWoken)
        tickWake.notify_one();
    // A signal that asks the program to end closes the window as its close button does, even while a
    // tick is slow to come.
    return !window->QuitRequested() && !run.StopRequested();
}

int WindowLoop::TicksDue() {
    World& world = run.GetWorld();
    const Clock::time_point now = Clock::now();
    const double wall = Seconds(now - lastWall);
    lastWall = now;
    AudioEngine& audio = run.Audio();
    if (!audio.PacesClock())
        return world.TicksDue(wall);
    if (!audio.ClockStarted())
        return 1;  // its EndTick places game time 0 on the sound card's clock
    // The sound card's clock is the master: the ticks whose time has come on it run, so the two never
    // drift apart.
    const double behind = audio.ClockTarget() - world.GameTime();
    const double step = world.GetSettings().fixedStep;
    const int due = std::clamp(static_cast<int>(std::floor(behind / step + 1e-6)), 0,
                               world.GetSettings().maxTicksPerFrame);
    // What the last tick or a release made (a performer, a touch sound) starts in the next one. With no loop
    // sounding, the sound engine places a first sound wherever its tick runs, so that tick runs now, at most
    // a tick early.
    if (due == 0 && behind > -0.5 * step && !audio.KeepsTime() &&
        (world.HasStartsDue() || audio.StartsPending()))
        return 1;
    return due;
}

double WindowLoop::SecondsToNextTick() const {
    World& world = run.GetWorld();
    const double step = world.GetSettings().fixedStep;
    AudioEngine& audio = run.Audio();
    if (!audio.PacesClock())
        return step - Seconds(Clock::now() - lastWall);
    if (!audio.ClockStarted())
        return 0;
    return world.GameTime() + step - audio.ClockTarget();
}

void WindowLoop::DrawFrame(std::unique_lock<std::mutex>& worldHeld) {
    if (window->TakePixelsLost())
        renderer->Invalidate();
    if (frameTimes)
        frameTimes->Begin();
    // A frame that shows what the window shows already is neither drawn nor presented.
    if (!renderer->DrawChanged(run.GetWorld())) {
        worldHeld.unlock();
        return;
    }
    if (!wholeFrameSaid && renderer->LastFrame().waiting == 0) {
        wholeFrameSaid = true;
        Log::Info(
            fmt::format("App => the first frame with every picture drawn, {:.3f} s after the window opened",
                        Seconds(Clock::now() - started)));
    }
    const int ticksRun = std::exchange(ticksSinceFrame, 0);
    worldHeld.unlock();  // the log, like the World, is the ticks' again
    if (!frameTimes) {
        window->Present(renderer->DrawnParts());
        return;
    }
    frameTimes->Mark(FrameRecord::Part::DRAWN);
    window->Flush();
    frameTimes->Mark(FrameRecord::Part::RASTERISED);
    window->Present(renderer->DrawnParts());
    frameTimes->End(*renderer, ticksRun);
}

void WindowLoop::ReportClock() {
    AudioEngine& audio = run.Audio();
    if (!audio.HasDevice())
        return;
    const double rate = audio.SampleRate();
    Log::Info(fmt::format(
        "AudioEngine => after the first second the game clock was at most {:.3f} ms behind the device's (at "
        "most {:.3f} ms, start-up included); lead {:.1f} ms ({:.1f} to {:.1f} ms); {} late starts",
        steadyLag * 1000.0, audio.MaxLagSeconds() * 1000.0, audio.LatencySamples() / rate * 1000.0,
        audio.MinLatencySamples() / rate * 1000.0, audio.MaxLatencySamples() / rate * 1000.0,
        audio.LateCommands()));
}

}  // namespace platform
