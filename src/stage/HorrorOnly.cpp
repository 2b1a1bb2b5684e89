#include "stage/HorrorOnly.h"

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/RectTransform.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(HorrorOnly);

void HorrorOnly::Reflect(platform::Reflector& r) {
    r.Field("standIn", standIn);
    r.Field("followSwitch", followSwitch);
    r.Field("closeUp", closeUp);
    r.Field("closeUpShift", closeUpShift);
}

void HorrorOnly::Awake() {
    // Subscribed here rather than before the first frame: a part taken away at once never gets one.
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()); settings && followSwitch)
        settings->onSafeModeChanged.Add(this, &HorrorOnly::Apply);
    Apply(PlayerSettings::IsSafeMode(GetWorld()));
}

void HorrorOnly::OnDestroy() {
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
        settings->onSafeModeChanged.Remove(this, &HorrorOnly::Apply);
}

// Safe to call again with the same mode: activity is simply set again, and neighbours move only
// when closedUp changes. With a shift of (40, 0), true moves them by 40, a second true by nothing,
// and false by -40. The first call with false moves nothing, as closedUp starts false.
void HorrorOnly::Apply(bool safe) {
    GetGameObject().SetActive(!safe);
    if (standIn)
        standIn->SetActive(safe);
    if (safe == closedUp)
        return;
    closedUp = safe;
    const platform::Vector2 shift = safe ? closeUpShift : platform::Vector2{} - closeUpShift;
    for (const platform::Ref<platform::GameObject>& neighbour : closeUp)
        if (neighbour)
            neighbour->GetTransform().anchoredPosition = neighbour->GetTransform().anchoredPosition + shift;
}

}  // namespace quibblo
