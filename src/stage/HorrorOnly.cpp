#include "stage/HorrorOnly.h"

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(HorrorOnly);

void HorrorOnly::Reflect(platform::Reflector& r) {
    r.Field("standIn", standIn);
    r.Field("followSwitch", followSwitch);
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

void HorrorOnly::Apply(bool safe) {
    GetGameObject().SetActive(!safe);
    if (standIn)
        standIn->SetActive(safe);
}

}  // namespace quibblo
