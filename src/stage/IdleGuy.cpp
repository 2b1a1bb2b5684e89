#include "stage/IdleGuy.h"

#include "common/Motion.h"
#include "common/Utils.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/render/PictureGroup.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(IdleGuy);

void IdleGuy::Reflect(platform::Reflector& r) {
    r.Field("state", state);
    r.Field("image", image);
    r.Field("isShown", isShown);
}

void IdleGuy::Awake() {
    animator = GetComponent<platform::Animator>();
    rectTransform = &GetTransform();
    // The character's layers are drawn as one picture, turned and scaled as a whole while it moves.
    if (platform::GameObject* figure = GetGameObject().Find("Figure"))
        platform::PictureGroup::On(*figure);
    // Stage positions are relative to the centre of the characters' container.
    rectTransform->anchorMin = {0.5f, 0.5f};
    rectTransform->anchorMax = {0.5f, 0.5f};
}

void IdleGuy::Start() {
    // Read before the delayed entrance, as the colour NormalColor goes back to; until Start has
    // run, originalColor does not hold the image's colour.
    if (image)
        originalColor = image->color;
    Utils::DelayedCall(this, delayBlowUp, [this] {
        StartTask(Motion::SlideIn(*rectTransform, performingPosition, 0.2f, 0, nullptr));
        StartTask(ProcessIdleAnimation());
    });
}

void IdleGuy::SetUp(int ID_, platform::Vector2 startPosition, float delayBlowUp_) {
    ID = ID_;
    delayBlowUp = delayBlowUp_;
    performingPosition = startPosition;
}

platform::Routine IdleGuy::ProcessIdleAnimation() {
    static constexpr const char* TRIGGERS[] = {"LookAround", "Blink_1", "Blink_2"};
    while (true) {
        // This wait is needed: without it the loop would spin inside one frame for as long as the
        // character is not idle or has no animator.
        if (state != State::IDLE || !animator) {
            co_await platform::WaitFrame{};
            continue;
        }
        co_await platform::WaitSeconds{platform::Random::Range(2.0f, 10.0f)};
        // The state is looked at before the wait only: a trigger still fires after a change during it.
        int r = platform::Random::Range(0, 3);
        // With reduced motion the character only blinks; the draw is made all the same, so that the
        // rest of the run is the same as with glances.
        const bool glance = r == 0;
        // The animator is tested again because it may have gone during the wait of up to ten
        // seconds.
        if (animator && !(glance && Motion::Reduced(GetWorld())))
            animator->SetTrigger(TRIGGERS[r]);
        co_await platform::WaitFrame{};
    }
}

void IdleGuy::RiseUp() {
    platform::Log::Info("RiseUp(){0}", ID);
    HighLight(false);
    isShown = true;
    if (image)
        image->SetEnabled(true);
    // With reduced motion the character is put in place by a tween of zero length and fades in
    // instead of travelling.
    if (Motion::Reduced(GetWorld())) {
        GetWorld().Tweens().AnchoredPosition(GetGameObject(), performingPosition, 0);
        StartTask(Motion::Fade(GetGameObject(), 0, 1, 0.3f));
    } else {
        GetWorld().Tweens().AnchoredPosition(GetGameObject(), performingPosition, 0.3f);
    }
}

void IdleGuy::FallDown() {
    platform::Log::Info("RiseUp() {0}", ID);
    HighLight(false);
    isShown = false;
    StartTask(
        Utils::DoLocalMove(*rectTransform, {rectTransform->anchoredPosition.x, -2000.0f}, 0.1f, 0, nullptr));
}

// The image goes off before the fall starts, so the move is not seen. RiseUp turns it on again;
// FallDown alone leaves it enabled.
void IdleGuy::Disappeare() {
    isShown = false;
    if (image)
        image->SetEnabled(false);
    FallDown();
}

void IdleGuy::HighLight(bool active) {
    if (animator)
        animator->SetBool("HighLight", active);
}

void IdleGuy::NormalColor() {
    if (image)
        image->color = originalColor;
}

void IdleGuy::OnPointerEnter(platform::PointerEventData&) {
    if (isShown)
        onPointerEnterEvent.Invoke(this);
}

// A character hidden while the pointer is over it sends no exit event, and its colour is not reset
// here.
void IdleGuy::OnPointerExit(platform::PointerEventData&) {
    if (!isShown)
        return;
    NormalColor();
    onPointerExitEvent.Invoke(this);
}

}  // namespace quibblo
