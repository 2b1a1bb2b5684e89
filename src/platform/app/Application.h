#pragma once
// Application: what the game may ask of the running program. A World service set by the App.
#include <functional>
#include <utility>

namespace platform {

class Application {
public:
    /// No window and no wall clock: ticks run back to back, so whatever the game waits for outside the
    /// World (another process) it waits for within the tick, to stay the same run every time.
    bool headless = false;

    /// Asks the program to quit as a player would, after the current tick.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    /// The player's back action (Escape, a phone's back button): the game's handler when it set one, else
    /// quitting.
    void Back() {
        if (backHandler)
            backHandler();
        else
            Quit();
    }
    /// The game's answer to the back action; an empty one gives quitting back. Whoever sets it clears it
    /// before it goes.
    void SetBackHandler(std::function<void()> handler) { backHandler = std::move(handler); }

private:
    bool quitRequested = false;
    std::function<void()> backHandler;
};

}  // namespace platform
