#pragma once
// Keyboard: the keys the game listens to, as Input::GetKeyDown and Input::GetKey report them. It is a
// WorldSystem like the event system: a key fed at any time is queued and counts as pressed during the
// next tick only; a key stays held from the tick it went down until the tick it comes up.
//
//     platform::Keyboard keys(world);   // joins the World's tick and its services; destroy it first
//     keys.FeedSdlEvent(e);             // from the window's event loop
//     keys.Press(platform::KeyCode::F12);  // from tests and scripts
//     keys.Release(platform::KeyCode::F12);
#include <bitset>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/KeyCode.h"

union SDL_Event;

namespace platform {

class Keyboard : public WorldSystem {
public:
    explicit Keyboard(World& world);
    ~Keyboard() override;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    /// The keyboard of the current World, or null.
    static Keyboard* Current();

    /// A key going down or coming up; held keys repeating are ignored.
    void FeedSdlEvent(const SDL_Event& event);
    void Press(KeyCode key);
    void Release(KeyCode key);

    /// True during the tick after the key went down.
    bool WentDown(KeyCode key) const;
    /// True from the tick the key went down until the tick it came up.
    bool IsHeld(KeyCode key) const { return held.test(static_cast<std::size_t>(key)); }

    void DeliverInput(World& world) override;

private:
    struct Change {
        KeyCode key;
        bool down;
    };
    World& world;
    std::vector<Change> queued;
    std::vector<KeyCode> down;  // this tick's presses
    std::bitset<static_cast<std::size_t>(KeyCode::COUNT)> held;
};

}  // namespace platform
