#pragma once
// ComboSound: the combo's touch sound, when a bonus begins on the stage's BonusCombos of the same object.
// A bonus begins on a loop boundary, so the sound is on the beat. A replay (and the song exported from it)
// plays the mix back without it: the sound answers the player's own find.
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

struct BonusCombo;
class BonusCombos;
class MixPlayer;

class ComboSound : public platform::Component {
public:
    PLATFORM_COMPONENT(ComboSound)

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void HandleBonusChanged(const BonusCombo* combo);

    platform::Ref<BonusCombos> combos;
    platform::Ref<MixPlayer> player;
};

}  // namespace quibblo
