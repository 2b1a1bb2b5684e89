#include "stage/StopAllLoopButton.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(StopAllLoopButton);

void StopAllLoopButton::Reflect(platform::Reflector& r) {
    r.Field("beatIndicator", beatIndicator);
    r.Field("blockImage", blockImage);
}

void StopAllLoopButton::Awake() {
    button = GetComponent<platform::Button>();
    if (button)
        button->onClick.Add(this, &StopAllLoopButton::HandleButtonClick);
}

void StopAllLoopButton::Start() {
    Deactive();
}

void StopAllLoopButton::HandleButtonClick() {
    onButtonClick.Invoke();
}

void StopAllLoopButton::UpdateBeatIndicatorUI(float percent) {
    if (beatIndicator)
        beatIndicator->fillAmount = platform::Clamp01(percent);
}

void StopAllLoopButton::Active() {
    if (beatIndicator)
        beatIndicator->fillAmount = 0;
    if (blockImage)
        blockImage->GetGameObject().SetActive(false);
}

void StopAllLoopButton::Deactive() {
    if (beatIndicator)
        beatIndicator->fillAmount = 0;
    if (blockImage)
        blockImage->GetGameObject().SetActive(true);
}

}  // namespace quibblo
