#pragma once
// A stage-sized UI tree for the UI's per-frame costs: ten panels in two rows, each with twenty images
// (plain, tinted sprites, fills, a rotated one), three labels and a button, about what a stage with its
// characters, loop bar and buttons draws; drawn with SDL's software renderer into a 1280x720 surface, and
// a held pointer dragged across the panels. Both are warm when it is made (textures and the text cache
// filled, the hover chains at their largest), so a frame or a movement allocates nothing (goal).
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"
#include "platform/ui/EventSystem.h"

namespace bench {

class StageTree {
public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;

    StageTree();

    /// One frame, drawn to the end (the software renderer queues its commands; this flushes them).
    void Draw();
    /// One pointer movement delivered, the pointer held: a raycast, enter and exit on the panels'
    /// buttons, and a drag event.
    void MovePointer();

    const platform::Renderer& GetRenderer() const { return *renderer; }
    platform::Renderer& GetRenderer() { return *renderer; }

private:
    void Build();

    platform::World world;
    platform::Assets assets;
    std::unique_ptr<platform::Sprite> sprite;
    std::unique_ptr<platform::Sprite> disc;
    platform::HeadlessSurface surface;
    std::unique_ptr<platform::Renderer> renderer;  // goes before the surface
    platform::EventSystem events;
    std::vector<platform::Vector2> path;
    std::size_t step = 0;
};

}  // namespace bench
