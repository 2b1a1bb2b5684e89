/*
 * Each live animator stores its index in one shared list. Removal only nulls that entry, so a pass
 * under way keeps its indices, and the end of an animation pass closes the gaps.
 */
#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"

namespace platform {

AnimatorSystem::~AnimatorSystem() {
    // Animators can outlive the system, so their back pointers are cleared and a later Remove has
    // nothing to act on.
    for (Animator* a : animators)
        if (a) {
            a->system = nullptr;
            a->systemSlot = -1;
        }
    if (world)
        world->RemoveSystem(this);
}

AnimatorSystem& AnimatorSystem::Of(World& w) {
    AnimatorSystem& system = w.ClassState<AnimatorSystem>();
    if (!system.world) {
        system.world = &w;
        w.AddSystem(&system);
    }
    return system;
}

void AnimatorSystem::Add(Animator& animator) {
    if (animator.system == this)
        return;
    animator.system = this;
    animator.systemSlot = static_cast<int>(animators.size());
    animators.push_back(&animator);
    ++live;
}

void AnimatorSystem::Remove(Animator& animator) {
    if (animator.system != this)
        return;
    animators[animator.systemSlot] = nullptr;
    animator.system = nullptr;
    animator.systemSlot = -1;
    --live;
    dirty = true;
}

void AnimatorSystem::DeliverInput(World&) {
    for (Animator* a : animators)
        if (a)
            a->LiftOffsets();
}

void AnimatorSystem::AdvanceAnimation(World&, float dt) {
    // Index loop up to the count at the start: an animator can switch others (or itself) on or off
    // through an "active" key.
    const std::size_t count = animators.size();
    // An Add during the pass may reallocate the vector, which would break iterators but not an
    // index.
    for (std::size_t i = 0; i < count; ++i)
        if (Animator* a = animators[i])
            a->Advance(dt);
    if (dirty)
        Compact();
}

void AnimatorSystem::Compact() {
    std::size_t kept = 0;
    for (Animator* a : animators) {
        if (!a)
            continue;
        // From [A, null, B], B moves to slot 1. Its systemSlot must follow, or a later Remove
        // would null the wrong entry.
        a->systemSlot = static_cast<int>(kept);
        animators[kept++] = a;
    }
    animators.resize(kept);
    dirty = false;
}

}  // namespace platform
