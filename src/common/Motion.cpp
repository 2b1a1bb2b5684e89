#include "common/Motion.h"

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"

namespace quibblo {

using platform::Routine;
using platform::Time;
using platform::Vector2;
using platform::WaitFrame;
using platform::WaitSeconds;

bool Motion::Reduced(platform::World& world) {
    return PlayerSettings::IsReducedMotion(world);
}

namespace {

// The alpha of element's group from `from` to `to` over `time`, counted as Utils::DoLocalMove counts its
// steps, so that a fade ends on the tick the slide would. The element is put at `position` before the
// fade (FIRST) or after it (LAST), or left where it is; then `delay` is waited and done called.
enum class Place { FIRST, LAST, NOT };
Routine FadeThere(platform::GameObject& element, Vector2 position, Place place, float from, float to,
                  float time, float delay, Action done) {
    platform::Ref<platform::GameObject> target(&element);
    platform::Ref<platform::CanvasGroup> group(&platform::CanvasGroup::On(element));
    if (place == Place::FIRST)
        target->GetTransform().anchoredPosition = position;
    float t = Time::DeltaTime();
    while (t < time) {
        group->SetAlpha(from + (to - from) * platform::Clamp01(t / time));
        co_await WaitFrame{};
        if (!target || !group)
            co_return;
        t += Time::DeltaTime();
    }
    group->SetAlpha(to);
    if (place == Place::LAST)
        target->GetTransform().anchoredPosition = position;
    co_await WaitSeconds{delay};
    if (done)
        done();
}

}  // namespace

Routine Motion::Fade(platform::GameObject& element, float from, float to, float time) {
    return FadeThere(element, {}, Place::NOT, from, to, time, 0, nullptr);
}

Routine Motion::SlideAway(platform::RectTransform& rectTransform, Vector2 position, float time,
                          float delayAfterMoved, Action onComplete) {
    if (!Reduced(rectTransform.GetGameObject().GetWorld()))
        return Utils::DoLocalMove(rectTransform, position, time, delayAfterMoved, std::move(onComplete));
    return FadeThere(rectTransform.GetGameObject(), position, Place::LAST, 1, 0, time, delayAfterMoved,
                     std::move(onComplete));
}

Routine Motion::SlideIn(platform::RectTransform& rectTransform, Vector2 position, float time,
                        float delayAfterMoved, Action onComplete) {
    if (!Reduced(rectTransform.GetGameObject().GetWorld()))
        return Utils::DoLocalMove(rectTransform, position, time, delayAfterMoved, std::move(onComplete));
    return FadeThere(rectTransform.GetGameObject(), position, Place::FIRST, 0, 1, time, delayAfterMoved,
                     std::move(onComplete));
}

}  // namespace quibblo
