#pragma once
// Application: what the game may ask of the running program. A World service set by the App.
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class Application {
public:
    /// No window and no wall clock: ticks run back to back, so whatever the game waits for outside the
    /// World (another process) it waits for within the tick, to stay the same run every time.
    bool headless = false;

    /// Asks the program to quit as a player would, after the current tick.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    /// The player's back action (Escape, a phone's back button): the back takers first, the one added
    /// last asking first; when none takes it, the game's handler when it set one, else quitting.
    void Back() {
        // A taker may add or remove takers while it answers: it is asked from a copy.
        const std::vector<Taker> asked = takers;
        for (auto it = asked.rbegin(); it != asked.rend(); ++it)
            if (it->take())
                return;
        if (backHandler)
            backHandler();
        else
            Quit();
    }
    /// The game's answer to the back action; an empty one gives quitting back. Whoever sets it clears it
    /// before it goes.
    void SetBackHandler(std::function<void()> handler) { backHandler = std::move(handler); }

    /// Something on top for a while (a panel over the menu, a loop carried by the keyboard) that the back
    /// action closes before it reaches the game's handler: take() answers true when it took the action.
    /// One taker per owner; adding again replaces it. The owner removes it before it goes.
    void AddBackTaker(const void* owner, std::function<bool()> take) {
        RemoveBackTaker(owner);
        takers.push_back({owner, std::move(take)});
    }
    void RemoveBackTaker(const void* owner) {
        std::erase_if(takers, [owner](const Taker& t) { return t.owner == owner; });
    }

private:
    struct Taker {
        const void* owner;
        std::function<bool()> take;
    };
    bool quitRequested = false;
    std::function<void()> backHandler;
    std::vector<Taker> takers;
};

}  // namespace platform
