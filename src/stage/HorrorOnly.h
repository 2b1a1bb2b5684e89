#pragma once
// HorrorOnly: marks a part of the game that belongs to horror mode: on a stage the horror icon and its
// plate and the horror performer's icon, on the menu the horror performer singing in the dark stage's
// card. In safe mode the part is taken away, and a stand-in shown in its place when there is one. A stage's
// parts are settled as the stage is made: a stage already on screen when safe mode is switched on keeps
// them, and the player leaves it when they like. The menu stays on screen, so its parts follow the switch.
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class HorrorOnly : public platform::Component {
public:
    PLATFORM_COMPONENT(HorrorOnly)

    /// Shown in the part's place in safe mode; may be absent.
    platform::Ref<platform::GameObject> standIn;
    /// Follows safe mode as it is switched, instead of only when made.
    bool followSwitch = false;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(bool safe);
};

}  // namespace quibblo
