#include "stage/HorrorOnly.h"

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(HorrorOnly);

void HorrorOnly::Awake() {
    if (PlayerSettings::IsSafeMode(GetWorld()))
        GetGameObject().SetActive(false);
}

}  // namespace quibblo
