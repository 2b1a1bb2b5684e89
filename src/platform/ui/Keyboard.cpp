/*
 * Translates SDL key events into KeyCodes and turns them into per-tick key state. Events and
 * direct calls to Press or Release only append to one queue; DeliverInput, run by the World,
 * empties it into the presses of this tick and the set of held keys. Queries therefore see no
 * change until the next delivery.
 */
#include "platform/ui/Keyboard.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct SdlKey {
    SDL_Keycode sdl;
    KeyCode key;
};
// Keys outside the letter, digit and number pad runs. Several SDL keys may share one KeyCode, as
// both Enter keys do.
constexpr SdlKey KEYS[] = {
    {SDLK_ESCAPE, KeyCode::ESCAPE},
    {SDLK_RETURN, KeyCode::RETURN},
    {SDLK_KP_ENTER, KeyCode::RETURN},
    {SDLK_SPACE, KeyCode::SPACE},
    {SDLK_BACKQUOTE, KeyCode::BACKQUOTE},
    {SDLK_TAB, KeyCode::TAB},
    {SDLK_LEFT, KeyCode::LEFT},
    {SDLK_RIGHT, KeyCode::RIGHT},
    {SDLK_UP, KeyCode::UP},
    {SDLK_DOWN, KeyCode::DOWN},
    {SDLK_LSHIFT, KeyCode::SHIFT},
    {SDLK_RSHIFT, KeyCode::SHIFT},
    {SDLK_F1, KeyCode::F1},
    {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},
    {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},
    {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},
    {SDLK_F12, KeyCode::F12},
    {SDLK_PAGEUP, KeyCode::PAGE_UP},
    {SDLK_PAGEDOWN, KeyCode::PAGE_DOWN},
    {SDLK_HOME, KeyCode::HOME},
    {SDLK_END, KeyCode::END},
    {SDLK_BACKSPACE, KeyCode::BACKSPACE},
};

KeyCode Offset(KeyCode first, int by) {
    return static_cast<KeyCode>(static_cast<int>(first) + by);
}

// Runs are mapped by distance from their first key: number pad 3 is 2 past SDLK_KP_1, so it gives
// NUM_1 + 2, NUM_3. Keys found nowhere give nothing and are dropped by FeedSdlEvent.
std::optional<KeyCode> FromSdl(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return Offset(KeyCode::A, sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return Offset(KeyCode::NUM_0, sym - SDLK_0);
    // The number pad's digits are the same digits (its 0 comes after its 9 in SDL's order).
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return Offset(KeyCode::NUM_1, sym - SDLK_KP_1);
    if (sym == SDLK_KP_0)
        return KeyCode::NUM_0;
    const auto* found =
        std::find_if(std::begin(KEYS), std::end(KEYS), [&](const SdlKey& k) { return k.sdl == sym; });
    if (found == std::end(KEYS))
        return std::nullopt;
    return found->key;
}

}  // namespace

Keyboard::Keyboard(World& w) : world(w) {
    queued.reserve(16);
    down.reserve(16);
    world.AddSystem(this);
    world.SetService<Keyboard>(this);
}

Keyboard::~Keyboard() {
    world.RemoveSystem(this);
    // Clears the service only if it is still this keyboard, so that another one registered since
    // stays in place.
    if (world.GetService<Keyboard>() == this)
        world.SetService<Keyboard>(nullptr);
}

Keyboard* Keyboard::Current() {
    World* w = World::Current();
    return w ? w->GetService<Keyboard>() : nullptr;
}

void Keyboard::FeedSdlEvent(const SDL_Event& event) {
    // A repeat would otherwise be queued as a new press, and WentDown would be true again while
    // the key is merely held.
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat)
        return;
    if (std::optional<KeyCode> key = FromSdl(event.key.keysym.sym))
        queued.push_back({*key, event.type == SDL_KEYDOWN});
}

void Keyboard::Press(KeyCode key) {
    queued.push_back({key, true});
}

void Keyboard::Release(KeyCode key) {
    queued.push_back({key, false});
}

bool Keyboard::WentDown(KeyCode key) const {
    return std::find(down.begin(), down.end(), key) != down.end();
}

// Changes are applied in the order they were queued. A key pressed and released between two ticks
// still shows in WentDown for this tick, though IsHeld is already false.
void Keyboard::DeliverInput(World&) {
    // Both vectors keep their storage: no allocation once they have grown.
    down.clear();
    for (const Change& c : queued) {
        if (c.down)
            down.push_back(c.key);
        held.set(static_cast<std::size_t>(c.key), c.down);
    }
    queued.clear();
}

}  // namespace platform
