/*
 * Keeps the recent fills with their times in a ring and draws the newest one old enough to have
 * been heard by now. Active and Deactive both empty that ring before they lift or lower the block
 * image, and a click is passed on through onButtonClick.
 */
#include "stage/StopAllLoopButton.h"

#include <algorithm>

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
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
    const float fill = platform::Clamp01(percent);
    const double now = GetWorld().GameTime();
    head = (head + 1) % HISTORY;
    given[head] = {now, fill};
    count = std::min(count + 1, HISTORY);
    if (!beatIndicator)
        return;
    // The newest fill given at or before the moment heard now; the oldest one kept when none is that old.
    const double heard = now - PlayerSettings::HeardDelay(GetWorld()) + platform::GAME_TIME_TOLERANCE;
    // Walks back from the newest entry. With a delay of 0.1 s and fills given at 1.00, 1.05 and
    // 1.10, the moment heard at 1.10 is 1.00, so two entries are passed and the first is shown.
    std::size_t at = head;
    for (std::size_t i = 0; i < count; ++i) {
        at = (head + HISTORY - i) % HISTORY;
        if (given[at].time <= heard)
            break;
    }
    beatIndicator->fillAmount = given[at].fill;
}

float StopAllLoopButton::GivenFill() const {
    return count > 0 ? given[head].fill : 0.0f;
}

void StopAllLoopButton::Empty() {
    // With the old entries gone, the zero given next is the sole candidate and shows at once
    // despite the delay.
    count = 0;
    // The rhythm starts from an empty indicator, heard or not.
    UpdateBeatIndicatorUI(0);
}

void StopAllLoopButton::Active() {
    Empty();
    if (blockImage)
        blockImage->GetGameObject().SetActive(false);
}

void StopAllLoopButton::Deactive() {
    Empty();
    if (blockImage)
        blockImage->GetGameObject().SetActive(true);
}

}  // namespace quibblo
