#pragma once
// Utils: the game's toolbox. Timed-task operations (a delayed call, moves, a scale, a counting number)
// and small stateless helpers on random values, angles, vectors, dictionaries and lists.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"
#include "platform/core/Routine.h"

namespace platform {
class Camera;
class Collider2D;
class Text;
}  // namespace platform

namespace quibblo {

/// A completion callback; an empty one is absent and is skipped.
using Action = std::function<void()>;

class Utils {
public:
    Utils() = delete;

    // --- timed tasks ---------------------------------------------------------------------------
    /// Calls onComplete delay seconds from now, in a later tick. Does nothing when behaviour is not
    /// enabled or its object is not active: the callback will then never run.
    static void DelayedCall(platform::Component* behaviour, float delay, Action onComplete);
    /// The routine behind DelayedCall, not started.
    static platform::Routine DoDelayedCall(float delay, Action onComplete);

    /// Slides a UI element's anchored position to position over time seconds, waits delayAfterMoved
    /// seconds (at least one tick), then calls OnComplete. Ends quietly if the element is destroyed.
    static platform::Routine DoLocalMove(platform::RectTransform& rectTransform, platform::Vector2 position,
                                         float time, float delayAfterMoved, Action OnComplete);
    /// The same for a scene object's local position; every position written is (x, y, 0).
    static platform::Routine DoLocalMove(platform::Transform& transform, platform::Vector2 position,
                                         float time, float delayAfterMoved, Action OnComplete);
    /// Scales a scene object to scale over time seconds, then calls onCompleted in the same step.
    static platform::Routine DoLocalScale(platform::Transform& transform, platform::Vector3 scale, float time,
                                          Action onCompleted);
    /// Counts the number shown in numberText from oldValue to newValue, countFPS steps a second, over about
    /// duration seconds; the last value shown is newValue, and onCompleted comes one step later.
    static platform::Routine CountingNumber(int oldValue, int newValue, platform::Text& numberText,
                                            int countFPS, float duration, Action onCompleted);
    /// A whole number with group separators: 1234567 -> "1,234,567".
    static std::string FormatN0(long long value);

    // --- vectors, angles and lists (angles in degrees unless named otherwise) ---------------------
    static constexpr float DEG_TO_RAD = 0.017453292f;
    static constexpr float RAD_TO_DEG = 57.29578f;

    /// Tells 2D physics to ignore collisions between every collider of aList and every one of bList.
    static void RemoveCollision(const std::vector<platform::Collider2D*>& aList,
                                const std::vector<platform::Collider2D*>& bList);
    /// The pointer's position in world space through the main camera, with z set to 0.
    static platform::Vector3 GetMouseWorldPosition();
    /// The same with the z of the conversion kept.
    static platform::Vector3 GetMouseWorldPositionWithZ();
    static platform::Vector3 GetMouseWorldPositionWithZ(const platform::Camera& worldCamera);
    /// A screen position (pixels, origin bottom left) in world space through worldCamera.
    static platform::Vector3 GetMouseWorldPositionWithZ(platform::Vector3 screenPosition,
                                                        const platform::Camera& worldCamera);
    /// Even odds from the shared generator.
    static bool RandomBolean();
    /// (x, y, 0) normalized, x and y each drawn from [-1, 1]; the zero vector when both are near 0.
    static platform::Vector3 GetRandomDir();
    static platform::Vector3 GetVectorFromAngle(int angle);
    /// The angle of dir in [0, 360); the zero vector gives 0.
    static float GetAngleFromVectorFloat(platform::Vector3 dir);
    /// GetAngleFromVectorFloat rounded to a whole degree, halves to even; 360 is possible.
    static float GetAngleFromVectorInteger(platform::Vector3 dir);
    /// The angle of dir in (-180, 180]; the zero vector gives 0.
    static float GetAngleFromVector180(platform::Vector3 dir);
    /// vec turned about z by angle degrees (positive turns +x toward +y); z unchanged.
    static platform::Vector3 ApplyRotationToVector(platform::Vector3 vec, float angle);
    static platform::Vector3 ApplyRotationToVector(platform::Vector3 vec, platform::Vector3 vecRotation);
    /// v turned by delta radians.
    static platform::Vector2 RotateVector2(platform::Vector2 v, float delta);
    /// The point (x, y, 0) of rectTransform's own space in world space.
    static platform::Vector3 AnchoredPositionToWorldPosition(const platform::RectTransform& rectTransform,
                                                             platform::Vector2 anchoredPosition);
    /// divides by the length when it is above 0.00001, else the zero vector.
    static platform::Vector3 Normalize(platform::Vector3 v);

    /// A new dictionary that keeps, for each value, the first entry that has it, in the order the values
    /// first appear. A dictionary here is a list of key-value pairs in enumeration order.
    template <class TKey, class TValue>
    static std::vector<std::pair<TKey, TValue>> RemoveDuplicateValues(
        const std::vector<std::pair<TKey, TValue>>& dictionary) {
        std::vector<std::pair<TKey, TValue>> kept;
        for (const auto& entry : dictionary) {
            bool seen = std::any_of(kept.begin(), kept.end(),
                                    [&](const auto& k) { return k.second == entry.second; });
            if (!seen)
                kept.push_back(entry);
        }
        return kept;
    }

    /// Fisher-Yates with a fresh generator each call, seeded from the process's seed sequence.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        if (list.size() < 2)
            return;
        std::mt19937 generator(NextShuffleSeed());
        for (std::size_t n = list.size() - 1; n >= 1; --n) {
            std::size_t k = std::uniform_int_distribution<std::size_t>(0, n)(generator);
            std::swap(list[n], list[k]);
        }
    }

private:
    static std::uint32_t NextShuffleSeed();
};

}  // namespace quibblo
