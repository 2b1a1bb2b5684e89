#pragma once
// HorrorOnly: marks a part of the game that belongs to horror mode: on a stage the horror icon and its
// plate and the horror performer's icon, on the menu the horror performer singing in the dark stage's
// card. In safe mode the part is taken away, and a stand-in shown in its place when there is one. A stage's
// parts are settled as the stage is made: a stage already on screen when safe mode is switched on keeps
// them, and the player leaves it when they like (its horror icons take no drop meanwhile: Stage::
// SafeModeRefuses). The menu stays on screen, so its parts follow the switch.
// A part in a row can have its neighbours close the gap it leaves: they move by closeUpShift while it is
// gone (the stage-2 voices row centres its four other icons).
#include <vector>

#include "platform/core/Math.h"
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
    /// Moved by closeUpShift while the part is taken away, and back when it returns.
    std::vector<platform::Ref<platform::GameObject>> closeUp;
    platform::Vector2 closeUpShift;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(bool safe);

    bool closedUp = false;
};

}  // namespace quibblo
