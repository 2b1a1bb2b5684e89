/*
 * Listens to BonusCombos from Start until OnDestroy and passes a new bonus on to
 * AudioManager::Touch unless a MixPlayer is playing.
 */
#include "audio/ComboSound.h"

#include "audio/AudioManager.h"
#include "mix/BonusCombos.h"
#include "mix/MixPlayer.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ComboSound);

void ComboSound::Start() {
    combos = GetComponent<BonusCombos>();
    player = GetComponent<MixPlayer>();
    if (combos)
        combos->onBonusChanged.Add(this, &ComboSound::HandleBonusChanged);
}

void ComboSound::OnDestroy() {
    if (combos)
        combos->onBonusChanged.Remove(this, &ComboSound::HandleBonusChanged);
}

void ComboSound::HandleBonusChanged(const BonusCombo* combo) {
    // A null combo makes no sound; without a MixPlayer, nothing counts as a replay.
    if (combo && !(player && player->IsPlaying()))
        AudioManager::Touch("combo");
}

}  // namespace quibblo
