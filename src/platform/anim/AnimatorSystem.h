#pragma once
// AnimatorSystem: the World's list of live animators, advanced together in the tick's animation phase
// (after the timed tasks and the tweens); in the input phase it takes their position offsets out, so
// that the game's part of the tick sees objects where the game put them. One per World, made and added to the
// World when the first animator goes live.
#include <cstddef>
#include <vector>

#include "platform/core/World.h"

namespace platform {

class Animator;

class AnimatorSystem : public WorldSystem {
public:
    AnimatorSystem() = default;
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    /// The World's system, made and added to the World on first use.
    static AnimatorSystem& Of(World& world);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    /// Live animators (those removed during the current pass excepted).
    std::size_t Count() const { return live; }

    /// Takes the animators' position offsets out before the game's part of the tick (see Animator.h).
    void DeliverInput(World& world) override;
    /// Advances every live animator in the order they went live. One that goes live during the pass
    /// starts from the next one; one that stops during the pass is skipped.
    void AdvanceAnimation(World& world, float dt) override;

private:
    World* world = nullptr;
    std::vector<Animator*> animators;  // null where one was removed; compacted after the next pass
    std::size_t live = 0;
    bool dirty = false;
    void Compact();
};

}  // namespace platform
