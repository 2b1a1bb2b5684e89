#pragma once
// GameWindow: the game's desktop window and its SDL renderer. Resizable, sharp on high-density
// displays (it draws at the drawable's pixel size), F11 switches full screen, and the close button and
// Escape ask the game to quit as a player would. In the page, full screen is the browser's own (the
// Fullscreen API on the page's stage, web/services.js), and the state is the document's, which the player
// can also leave by the browser's gesture.
#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace platform {

class GameWindow {
public:
    /// Starts SDL's video subsystem and opens the window (width x height logical points).
    GameWindow(const std::string& title, int width, int height, bool vsync = true);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// False (after an error line that says why) when the window or its renderer could not be made, or
    /// when there is no display to show it on: SDL's off-screen drivers count as none unless SDL_VIDEODRIVER
    /// asks for them.
    bool IsOpen() const { return renderer != nullptr; }
    SDL_Window* GetWindow() const { return window; }
    SDL_Renderer* GetRenderer() const { return renderer; }

    /// Handles the window's own events (F11, Escape, close, quit); true when it took the event, which
    /// then needs to go nowhere else. Pass the other events to the event system.
    bool HandleEvent(const SDL_Event& event);
    bool QuitRequested() const { return quitRequested; }
    /// True once after the window was uncovered, shown or resized: what it showed must be drawn again.
    bool TakePixelsLost() { return std::exchange(pixelsLost, false); }
    void RequestQuit() { quitRequested = true; }

    void ToggleFullscreen();
    bool IsFullscreen() const;

    /// The drawable's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    /// Drawable pixels per window point (2 on a high-density display).
    float PixelDensity() const;

    /// Draws the frame's commands into the window's pixels (where SDL's software renderer does its
    /// drawing); Present does it too when it was not called.
    void Flush();
    /// Shows the frame; `parts`: the only parts of it that were drawn (empty: all of it), which a window
    /// drawn in software hands to the display alone.
    void Present(const std::vector<SDL_Rect>& parts = {});

private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool quitRequested = false;
    bool pixelsLost = true;
    bool drawsInSoftware = false;
    bool fullscreen = false;
    /// The window's size before it went full screen, given back when it leaves.
    int windowedWidth = 0;
    int windowedHeight = 0;
    bool videoStarted = false;
};

}  // namespace platform
