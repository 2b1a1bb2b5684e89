/*
 * Carries the window's box and full-screen state between SDL and the preference store. Restore
 * applies the stored values and takes what the window then reports as a baseline. From then on
 * Update has Note compare the window with that baseline and put differences in the store, and
 * saves once they have been quiet for a while. Restore has to come before the first Update: `last`
 * starts as an all-zero box, so the window's opening place would otherwise count as a move.
 */
#include "platform/app/WindowMemory.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "platform/core/Log.h"
#include "platform/render/GameWindow.h"
#include "platform/services/PreferenceStore.h"

namespace platform {

namespace {
// Never stored: a key that reads as this was never written.
constexpr int ABSENT = INT_MIN;
// How tall the strip along the window's top is that must be on a display.
constexpr int TITLE_STRIP = 30;
}  // namespace

WindowMemory::WindowMemory(PreferenceStore& p, GameWindow* w) : prefs(p), window(w) {
    lastFullscreen = window ? window->IsFullscreen() : prefs.GetInt(FULLSCREEN_KEY, 0) == 1;
}

bool WindowMemory::OnADisplay(const Box& s, const std::vector<Box>& displays) {
    for (const Box& d : displays) {
        const int left = std::max(s.x, d.x), right = std::min(s.x + s.width, d.x + d.width);
        const int top = std::max(s.y, d.y), bottom = std::min(s.y + TITLE_STRIP, d.y + d.height);
        // Each display is judged alone, and a window narrower than MIN_VISIBLE must fit its whole
        // width. On a display 1920 wide at x 0, an 800-wide window at x 1800 shows 120 points and
        // passes; at 1850 it shows 70 and fails.
        if (right - left >= std::min(MIN_VISIBLE, s.width) && bottom > top)
            return true;
    }
    return false;
}

std::vector<WindowMemory::Box> WindowMemory::Displays() {
    std::vector<Box> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool REMEMBERS_THE_WINDOW = false;
#else
constexpr bool REMEMBERS_THE_WINDOW = true;
#endif
}  // namespace

void WindowMemory::Restore(bool keepSize) {
    if (!window || !window->GetWindow() || !REMEMBERS_THE_WINDOW)
        return;
    SDL_Window* w = window->GetWindow();
    // Zero and negative positions are real places on a desktop, so a missing one needs ABSENT; for
    // a size, 0 can mean missing.
    Box stored{prefs.GetInt(X_KEY, ABSENT), prefs.GetInt(Y_KEY, ABSENT), prefs.GetInt(WIDTH_KEY, 0),
               prefs.GetInt(HEIGHT_KEY, 0)};
    if (!keepSize && stored.width > 0 && stored.height > 0)
        SDL_SetWindowSize(w, stored.width, stored.height);
    // Read back, so that the display check uses the size the window really has, also when keepSize
    // skipped the stored one.
    SDL_GetWindowSize(w, &stored.width, &stored.height);
    const bool placed = stored.x != ABSENT && stored.y != ABSENT;
    if (placed && OnADisplay(stored, Displays())) {
        SDL_SetWindowPosition(w, stored.x, stored.y);
    } else {
        if (placed)
            Log::Info("WindowMemory => the window's place ({0}, {1}) is on no display now; it opens centred",
                      stored.x, stored.y);
        // Centred again at its new size.
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (prefs.GetInt(FULLSCREEN_KEY, 0) == 1 && !window->IsFullscreen()) {
        window->ToggleFullscreen();
        if (window->IsFullscreen())
            Log::Info("WindowMemory => full screen, as it was left");
    }
    lastFullscreen = window->IsFullscreen();
    // The new baseline, so that Note does not take the restoring itself for a player's move.
    SDL_GetWindowPosition(w, &last.x, &last.y);
    SDL_GetWindowSize(w, &last.width, &last.height);
}

void WindowMemory::Update(double wallSeconds) {
    Note(wallSeconds);
    // Each change moves changedAt on: changes at 5.0, 5.4 and 5.9 s give one save, at the first
    // call from 6.9 s.
    if (dirty && wallSeconds - changedAt >= SAVE_AFTER_SECONDS) {
        dirty = false;
        prefs.Save();
    }
}

void WindowMemory::Note(double wallSeconds) {
    if (!window || !window->GetWindow() || !REMEMBERS_THE_WINDOW)
        return;
    SDL_Window* w = window->GetWindow();
    const bool fullscreen = window->IsFullscreen();
    if (fullscreen != lastFullscreen) {
        lastFullscreen = fullscreen;
        prefs.SetInt(FULLSCREEN_KEY, fullscreen ? 1 : 0);
        dirty = true;
        changedAt = wallSeconds;
        settledAt = wallSeconds + SAVE_AFTER_SECONDS;
    }
    Box now;
    SDL_GetWindowPosition(w, &now.x, &now.y);
    SDL_GetWindowSize(w, &now.width, &now.height);
    if (now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height)
        return;
    // Updated even when the box is not stored below, so a passing box is not compared again.
    last = now;
    // Full screen, maximised, or on its way out of full screen, the window's box is the display's or a
    // passing one, not the one to come back to.
    if (fullscreen || wallSeconds < settledAt ||
        (SDL_GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    prefs.SetInt(X_KEY, now.x);
    prefs.SetInt(Y_KEY, now.y);
    prefs.SetInt(WIDTH_KEY, now.width);
    prefs.SetInt(HEIGHT_KEY, now.height);
    dirty = true;
    changedAt = wallSeconds;
}

bool WindowMemory::IsFullscreen() const {
    return window ? window->IsFullscreen() : lastFullscreen;
}

void WindowMemory::SetFullscreen(bool on) {
    if (window && window->IsFullscreen() != on)
        window->ToggleFullscreen();
    // Asked of the window again, so that a switch that did not take is not stored as done.
    lastFullscreen = window ? window->IsFullscreen() : on;
    if (!REMEMBERS_THE_WINDOW)
        return;
    prefs.SetInt(FULLSCREEN_KEY, lastFullscreen ? 1 : 0);
    prefs.Save();
    dirty = false;
}

}  // namespace platform
