#include "ui/ScreenBlocker.h"

#include "platform/anim/Animator.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ScreenBlocker);

platform::Ref<ScreenBlocker> ScreenBlocker::Instance;

void ScreenBlocker::Awake() {
    Instance = this;
    GenericPanel::Awake();
    animator = GetComponent<platform::Animator>();
}

void ScreenBlocker::Show(Action onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
}

void ScreenBlocker::Hide(Action onCompleted) {
    // A blocker that cannot fade would cover the game for good: without an animator it goes at once.
    if (!animator) {
        GenericPanel::Hide(std::move(onCompleted));
        return;
    }
    animator->SetTrigger("fadeout");
    Utils::DelayedCall(this, FADE_OUT_SECONDS,
                       [this, onCompleted = std::move(onCompleted)] { GenericPanel::Hide(onCompleted); });
}

}  // namespace quibblo
