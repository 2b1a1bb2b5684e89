#pragma once
// HorrorOnly: marks a part of a stage that belongs to horror mode: the horror icon and its plate, the
// horror performer's icon. In safe mode the part is taken off the stage as the stage is made, so that
// horror mode cannot start from it and a child never sees it. A stage already made when safe mode is
// switched on keeps its parts; the player leaves it when they like.
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class HorrorOnly : public platform::Component {
public:
    PLATFORM_COMPONENT(HorrorOnly)

protected:
    void Awake() override;
};

}  // namespace quibblo
