#pragma once
// Keyboard: the keys the game listens to, as Input::GetKeyDown reports them. It is a WorldSystem like
// the event system: a key fed at any time is queued and counts as pressed during the next tick only.
//
//     platform::Keyboard keys(world);   // joins the World's tick and its services; destroy it first
//     keys.FeedSdlEvent(e);             // from the window's event loop
//     keys.Press(platform::KeyCode::F12);  // from tests
#include <cstdint>
#include <vector>

#include "platform/core/World.h"

union SDL_Event;

namespace platform {

/// The keys a game can ask about; everything else on the keyboard is ignored.
enum class KeyCode : std::uint8_t {
    ESCAPE,
    RETURN,
    SPACE,
    BACKQUOTE,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
};

class Keyboard : public WorldSystem {
public:
    explicit Keyboard(World& world);
    ~Keyboard() override;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    /// The keyboard of the current World, or null.
    static Keyboard* Current();

    /// A key going down; held keys repeating are ignored.
    void FeedSdlEvent(const SDL_Event& event);
    void Press(KeyCode key);

    /// True during the tick after the key went down.
    bool WentDown(KeyCode key) const;

    void DeliverInput(World& world) override;

private:
    World& world;
    std::vector<KeyCode> queued;
    std::vector<KeyCode> down;  // this tick's presses
};

}  // namespace platform
