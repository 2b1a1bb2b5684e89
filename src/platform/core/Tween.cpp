/*
 * Moves properties of game objects over time, using one flat list of records. The public calls
 * share one path: a duration that is not positive writes the goal at once, otherwise the current
 * value is stored as the start. Advance then interpolates from start to goal, writes the result
 * and drops finished records. An anchored position travels as a Vector3 whose z is ignored on
 * writing.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace platform {

namespace Ease {
float Linear(float t) {
    return t;
}
float InQuad(float t) {
    return t * t;
}
float OutQuad(float t) {
    return t * (2 - t);
}
float InOutQuad(float t) {
    // The two parabolas meet at t = 0.5, where both give 0.5.
    return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
}
float OutCubic(float t) {
    float u = t - 1;
    return u * u * u + 1;
}
float OutBack(float t) {
    constexpr float s = 1.70158f;
    float u = t - 1;
    // Runs past the goal before settling on it: at t = 0.5, u is -0.5 and the result is about
    // 1.088.
    return u * u * ((s + 1) * u + s) + 1;
}
}  // namespace Ease

void TweenManager::LocalScale(GameObject& target, Vector3 to, float duration, EaseFunction ease) {
    Add(target, TweenProperty::LOCAL_SCALE, to, duration, ease);
}

void TweenManager::WorldPosition(GameObject& target, Vector3 to, float duration, EaseFunction ease) {
    Add(target, TweenProperty::WORLD_POSITION, to, duration, ease);
}

void TweenManager::AnchoredPosition(GameObject& target, Vector2 to, float duration, EaseFunction ease) {
    Add(target, TweenProperty::ANCHORED_POSITION, Vector3(to), duration, ease);
}

void TweenManager::Add(GameObject& target, TweenProperty property, Vector3 to, float duration,
                       EaseFunction ease) {
    if (duration <= 0) {
        Write(target, property, to);
        return;
    }
    tweens.push_back({Ref<GameObject>(&target), property, Read(target, property), to, duration, 0,
                      ease ? ease : DEFAULT_EASE});
}

Vector3 TweenManager::Read(GameObject& target, TweenProperty property) {
    RectTransform& t = target.GetTransform();
    switch (property) {
        case TweenProperty::LOCAL_SCALE:
            return t.localScale;
        case TweenProperty::WORLD_POSITION:
            return t.GetWorldPosition();
        case TweenProperty::ANCHORED_POSITION:
            return Vector3(t.anchoredPosition);
    }
    return {};
}

void TweenManager::Write(GameObject& target, TweenProperty property, Vector3 value) {
    RectTransform& t = target.GetTransform();
    switch (property) {
        case TweenProperty::LOCAL_SCALE:
            t.localScale = value;
            break;
        case TweenProperty::WORLD_POSITION:
            // Converted through the parents on each write, so the object keeps to its world path
            // even while a parent moves.
            t.SetWorldPosition(value);
            break;
        case TweenProperty::ANCHORED_POSITION:
            t.anchoredPosition = value.XY();
            break;
    }
}

void TweenManager::Advance(float dt) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        Tween& tw = tweens[i];
        GameObject* target = tw.target.Get();
        // A record skipped here is not copied down, which is how it leaves the list.
        if (!target || target->IsDestroying())
            continue;
        tw.elapsed += dt;
        float t = std::min(tw.elapsed / tw.duration, 1.0f);
        // The last step writes the goal itself, so no rounding remains: with duration 0.25 and dt
        // 0.1, t goes 0.4, 0.8, 1.
        Write(*target, tw.property, t >= 1 ? tw.to : Lerp(tw.from, tw.to, tw.ease(t)));
        // Order is kept, so of two tweens on one property the later started one writes last.
        if (t < 1)
            tweens[kept++] = tw;
    }
    tweens.resize(kept);
}

}  // namespace platform
