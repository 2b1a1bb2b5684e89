#pragma once
// Tweens: small records that move one property of a game object toward a target over a duration,
// eased by a pure function of t in [0, 1]. A tween whose target is gone ends quietly. Nothing stops,
// chains or awaits a tween; two tweens on one property both write it.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class GameObject;

/// Easing curves: pure functions of t in [0, 1] with f(0) = 0 and f(1) = 1.
namespace Ease {
float Linear(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float OutCubic(float t);
float OutBack(float t);
}  // namespace Ease

using EaseFunction = float (*)(float);

enum class TweenProperty { LOCAL_SCALE, WORLD_POSITION, ANCHORED_POSITION };

class TweenManager {
public:
    /// The default easing of every tween that names none.
    static constexpr EaseFunction DEFAULT_EASE = &Ease::OutQuad;

    /// Starts a tween from the property's current value. A duration of 0 or less sets the target at once.
    void LocalScale(GameObject& target, Vector3 to, float duration, EaseFunction ease = DEFAULT_EASE);
    void WorldPosition(GameObject& target, Vector3 to, float duration, EaseFunction ease = DEFAULT_EASE);
    void AnchoredPosition(GameObject& target, Vector2 to, float duration, EaseFunction ease = DEFAULT_EASE);

    /// Moves every tween on by dt seconds and drops the finished ones.
    void Advance(float dt);
    std::size_t Count() const { return tweens.size(); }
    void Clear() { tweens.clear(); }

private:
    struct Tween {
        Ref<GameObject> target;
        TweenProperty property;
        Vector3 from, to;
        float duration = 0, elapsed = 0;
        EaseFunction ease = DEFAULT_EASE;
    };
    void Add(GameObject& target, TweenProperty property, Vector3 to, float duration, EaseFunction ease);
    static Vector3 Read(GameObject& target, TweenProperty property);
    static void Write(GameObject& target, TweenProperty property, Vector3 value);

    std::vector<Tween> tweens;
};

}  // namespace platform
