#include "platform/ui/Keyboard.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct KeyName {
    SDL_Keycode sdl;
    KeyCode key;
};
constexpr KeyName KEYS[] = {
    {SDLK_ESCAPE, KeyCode::ESCAPE}, {SDLK_RETURN, KeyCode::RETURN},
    {SDLK_SPACE, KeyCode::SPACE},   {SDLK_BACKQUOTE, KeyCode::BACKQUOTE},
    {SDLK_F1, KeyCode::F1},         {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},         {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},         {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},         {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},         {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},       {SDLK_F12, KeyCode::F12},
};

}  // namespace

Keyboard::Keyboard(World& w) : world(w) {
    world.AddSystem(this);
    world.SetService<Keyboard>(this);
}

Keyboard::~Keyboard() {
    world.RemoveSystem(this);
    if (world.GetService<Keyboard>() == this)
        world.SetService<Keyboard>(nullptr);
}

Keyboard* Keyboard::Current() {
    World* w = World::Current();
    return w ? w->GetService<Keyboard>() : nullptr;
}

void Keyboard::FeedSdlEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat)
        return;
    const auto* found = std::find_if(std::begin(KEYS), std::end(KEYS),
                                     [&](const KeyName& k) { return k.sdl == event.key.keysym.sym; });
    if (found != std::end(KEYS))
        Press(found->key);
}

void Keyboard::Press(KeyCode key) {
    queued.push_back(key);
}

bool Keyboard::WentDown(KeyCode key) const {
    return std::find(down.begin(), down.end(), key) != down.end();
}

void Keyboard::DeliverInput(World&) {
    // Swapping keeps both vectors' storage: no allocation once they have grown.
    down.swap(queued);
    queued.clear();
}

}  // namespace platform
