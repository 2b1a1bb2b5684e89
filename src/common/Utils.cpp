/*
 * Gathers helpers that hold no object state: routines that move, scale or count over time, number
 * formatting, mouse positions, plane rotation and shuffle seeds. The timed routines share one
 * pattern: they hold their target by handle, write a step, wait, and end without calling their
 * completion if the target has gone by then. The angle helpers build on Normalize and work in
 * degrees, except RotateVector2, which takes radians. The one value kept between calls is the seed
 * counter.
 */
#include "common/Utils.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Input.h"
#include "platform/ui/Text.h"

namespace quibblo {

using platform::Ref;
using platform::Routine;
using platform::Time;
using platform::Vector2;
using platform::Vector3;
using platform::WaitFrame;
using platform::WaitSeconds;

// With a null, disabled or inactive behaviour the call is dropped, not postponed: onComplete never
// runs.
void Utils::DelayedCall(platform::Component* behaviour, float delay, Action onComplete) {
    if (!behaviour || !behaviour->IsEnabled() || !behaviour->GetGameObject().ActiveInHierarchy())
        return;
    behaviour->StartTask(DoDelayedCall(delay, std::move(onComplete)));
}

Routine Utils::DoDelayedCall(float delay, Action onComplete) {
    co_await WaitSeconds{delay};
    if (onComplete)
        onComplete();
}

Routine Utils::DoLocalMove(platform::RectTransform& rectTransform, Vector2 position, float time,
                           float delayAfterMoved, Action OnComplete) {
    // The element is held by handle: a routine that outlives its element ends instead of writing freed
    // memory.
    Ref<platform::GameObject> element(&rectTransform.GetGameObject());
    Vector2 start = rectTransform.anchoredPosition;
    // Time starts one frame in, so the first write already moves the element. With a frame time of
    // 0.25 and a time of 1, it stands at 25%, 50% and 75% of the way, then lands. A time no longer
    // than one frame skips the loop and lands at once.
    float t = Time::DeltaTime();
    while (t < time) {
        element->GetTransform().anchoredPosition = start + (position - start) * platform::Clamp01(t / time);
        co_await WaitFrame{};
        if (!element)
            co_return;
        t += Time::DeltaTime();
    }
    // The end position is written outright, so the element arrives exactly whatever the frame
    // times added up to.
    element->GetTransform().anchoredPosition = position;
    co_await WaitSeconds{delayAfterMoved};
    // The element isn't checked again after the delay, so OnComplete must not assume that it still
    // exists.
    if (OnComplete)
        OnComplete();
}

Routine Utils::DoLocalMove(platform::Transform& transform, Vector2 position, float time,
                           float delayAfterMoved, Action OnComplete) {
    Ref<platform::GameObject> element(&transform.GetGameObject());
    Vector3 local = transform.GetLocalPosition();
    Vector2 start{local.x, local.y};
    float t = Time::DeltaTime();
    while (t < time) {
        Vector2 p = start + (position - start) * platform::Clamp01(t / time);
        // Only x and y are interpolated; local z is written as 0 from the first step on, whatever
        // it was before.
        element->GetTransform().SetLocalPosition(Vector3(p, 0));
        co_await WaitFrame{};
        if (!element)
            co_return;
        t += Time::DeltaTime();
    }
    element->GetTransform().SetLocalPosition(Vector3(position, 0));
    co_await WaitSeconds{delayAfterMoved};
    if (OnComplete)
        OnComplete();
}

Routine Utils::DoLocalScale(platform::Transform& transform, Vector3 scale, float time, Action onCompleted) {
    Ref<platform::GameObject> element(&transform.GetGameObject());
    Vector3 start = transform.localScale;
    float t = Time::DeltaTime();
    while (t < time) {
        element->GetTransform().localScale = start + (scale - start) * platform::Clamp01(t / time);
        co_await WaitFrame{};
        if (!element)
            co_return;
        t += Time::DeltaTime();
    }
    element->GetTransform().localScale = scale;
    if (onCompleted)
        onCompleted();
}

// Counts in equal whole steps, one per tick of 1/countFPS seconds. countFPS and duration must be
// positive, and the difference of the two values must fit an int.
Routine Utils::CountingNumber(int oldValue, int newValue, platform::Text& numberText, int countFPS,
                              float duration, Action onCompleted) {
    Ref<platform::Text> text(&numberText);
    platform::Log::Info("CountingNumber({0} , {1})", oldValue, newValue);
    const WaitSeconds tick{1.0f / static_cast<float>(countFPS)};

    int d = newValue - oldValue;
    float x = static_cast<float>(d) / (duration * static_cast<float>(countFPS));
    int stepAmount;
    // Rounding away from zero makes the step at least 1 in size, without which a slow count would
    // never reach its end. From 0 to 10 at 4 ticks a second for 1 second, x is 2.5 and the step 3;
    // counting back down it is -3.
    if (d < 0) {
        stepAmount = static_cast<int>(std::floor(x));
    } else {
        stepAmount = static_cast<int>(std::ceil(x));
        platform::Log::Info("  IEnumerator CountText({0}, Action onCompleted) =>   stepAmount = {1}",
                            newValue, stepAmount);
    }

    // Equal values give a step of 0, so they are shown and completed here without waiting a tick.
    if (oldValue == newValue) {
        text->SetText(FormatN0(newValue));
        platform::Log::Info("  newValue {0}", newValue);
        if (onCompleted)
            onCompleted();
        co_return;
    }
    const bool up = oldValue < newValue;
    while (true) {
        // The last step is cut to land on newValue: with a step of 3, 0 to 10 shows 3, 6, 9, 10.
        // The exit test below relies on that exact hit.
        oldValue = up ? std::min(oldValue + stepAmount, newValue) : std::max(oldValue + stepAmount, newValue);
        text->SetText(FormatN0(oldValue));
        // The wait also follows the final value, so it stays up for one tick before onCompleted
        // runs.
        co_await tick;
        if (!text)
            co_return;
        if (oldValue == newValue)
            break;
    }
    if (onCompleted)
        onCompleted();
}

std::string Utils::FormatN0(long long value) {
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart doesn't fit the signed type.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        // A comma goes in wherever a multiple of three digits is still to come: in 1234567 that is
        // after the 1, with 6 left, and after the 4, with 3 left, giving 1,234,567. Testing left >
        // 0 prevents a trailing comma.
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return value < 0 ? "-" + out : out;
}

// Covers each pairing of one collider from aList with one from bList; null entries are skipped.
// Colliders within the same list are not paired with each other by this.
void Utils::RemoveCollision(const std::vector<platform::Collider2D*>& aList,
                            const std::vector<platform::Collider2D*>& bList) {
    for (platform::Collider2D* a : aList)
        for (platform::Collider2D* b : bList)
            if (a && b)
                a->IgnoreCollision(*b);
}

Vector3 Utils::GetMouseWorldPosition() {
    Vector3 v = GetMouseWorldPositionWithZ();
    v.z = 0;
    return v;
}

// Without a main camera the result is the origin, which a caller can't tell from a mouse that is
// really there.
Vector3 Utils::GetMouseWorldPositionWithZ() {
    const platform::Camera* main = platform::Camera::Main();
    return main ? GetMouseWorldPositionWithZ(*main) : Vector3{};
}

Vector3 Utils::GetMouseWorldPositionWithZ(const platform::Camera& worldCamera) {
    return GetMouseWorldPositionWithZ(platform::Input::MousePosition(), worldCamera);
}

Vector3 Utils::GetMouseWorldPositionWithZ(Vector3 screenPosition, const platform::Camera& worldCamera) {
    return worldCamera.ScreenToWorldPoint(screenPosition);
}

bool Utils::RandomBolean() {
    return platform::Random::Range(0, 2) != 0;
}

// A vector too short to have a usable direction gives the zero vector instead of a division by
// almost nothing. The callers below inherit this.
Vector3 Utils::Normalize(Vector3 v) {
    float length = v.Length();
    return length > 0.00001f ? v / length : Vector3{};
}

// The result has length 1, except when both draws fall so close to 0 that Normalize returns the
// zero vector.
Vector3 Utils::GetRandomDir() {
    float x = platform::Random::Range(-1.0f, 1.0f);
    float y = platform::Random::Range(-1.0f, 1.0f);
    return Normalize({x, y, 0});
}

Vector3 Utils::GetVectorFromAngle(int angle) {
    float a = static_cast<float>(angle) * DEG_TO_RAD;
    return {std::cos(a), std::sin(a), 0};
}

// atan2 gives negative angles for the lower half plane, and these are moved up a full turn: (0,
// -1) gives -90 and so 270. A zero vector gives 0.
float Utils::GetAngleFromVectorFloat(Vector3 dir) {
    dir = Normalize(dir);
    float n = std::atan2(dir.y, dir.x) * RAD_TO_DEG;
    if (n < 0)
        n += 360;
    return n;
}

// Rounds after the shift to positive angles, so 359.7 becomes 360, not 0.
float Utils::GetAngleFromVectorInteger(Vector3 dir) {
    return std::nearbyint(GetAngleFromVectorFloat(dir));
}

// Keeps atan2's signed range, so (0, -1) stays at -90 here.
float Utils::GetAngleFromVector180(Vector3 dir) {
    dir = Normalize(dir);
    return std::atan2(dir.y, dir.x) * RAD_TO_DEG;
}

// The angle is in degrees and turns the vector about the z axis; z itself is kept.
Vector3 Utils::ApplyRotationToVector(Vector3 vec, float angle) {
    Vector2 r = RotateVector2({vec.x, vec.y}, angle * DEG_TO_RAD);
    return {r.x, r.y, vec.z};
}

// Turns vec by the direction of vecRotation, whose length doesn't matter: (1, 0) with (0, 5) turns
// by 90 degrees to (0, 1). A zero vecRotation leaves vec as it is.
Vector3 Utils::ApplyRotationToVector(Vector3 vec, Vector3 vecRotation) {
    return ApplyRotationToVector(vec, GetAngleFromVectorFloat(vecRotation));
}

Vector2 Utils::RotateVector2(Vector2 v, float delta) {
    float c = std::cos(delta), s = std::sin(delta);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vector3 Utils::AnchoredPositionToWorldPosition(const platform::RectTransform& rectTransform,
                                               Vector2 anchoredPosition) {
    return rectTransform.TransformPoint(Vector3(anchoredPosition, 0));
}

// The counter starts at a random value once per process and goes up by one a call, so successive
// calls feed different inputs; seed_seq then mixes each one, so that neighbouring counts don't
// give neighbouring seeds.
std::uint32_t Utils::NextShuffleSeed() {
    static std::seed_seq::result_type counter = std::random_device{}();
    std::seed_seq sequence{counter++};
    std::uint32_t seed = 0;
    sequence.generate(&seed, &seed + 1);
    return seed;
}

}  // namespace quibblo
