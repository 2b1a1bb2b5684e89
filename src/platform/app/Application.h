#pragma once
// Application: what the game may ask of the running program. A World service set by the App.
namespace platform {

class Application {
public:
    /// Asks the program to quit as a player would, after the current tick.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

private:
    bool quitRequested = false;
};

}  // namespace platform
