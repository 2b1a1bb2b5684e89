#include "mix/BonusCombos.h"

#include <algorithm>

#include "common/Utils.h"
#include "mix/MixDesk.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Text.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(BonusCombos);

namespace {
// The ended loop is stopped once its mute ramp is over.
constexpr float STOP_AFTER_SECONDS = 0.05f;
// Degrees a second the burst turns.
constexpr float BURST_TURN_SPEED = 40.0f;
}  // namespace

void BonusCombo::Reflect(platform::Reflector& r) {
    r.Field("name", name);
    r.Field("performers", performers);
    r.Field("loop", loop);
}

void BonusCombos::Reflect(platform::Reflector& r) {
    r.Field("combos", combos);
    r.Field("bonusSource", bonusSource);
    r.Field("celebration", celebration);
    r.Field("celebrationText", celebrationText);
    r.Field("burst", burst);
}

void BonusCombos::Awake() {
    stage = GetComponent<Stage>();
    desk = GetComponent<MixDesk>();
    if (!stage)
        platform::Log::Error("BonusCombos => it stands on no stage");
}

void BonusCombos::Start() {
    if (celebration && !playing)
        celebration->SetActive(false);
    if (stage && stage->conductor) {
        stage->conductor->onStartPlayLoop.Add(this, &BonusCombos::HandleStartPlayLoop);
        platform::AudioEngine* audio = GetWorld().GetService<platform::AudioEngine>();
        const double loopSeconds =
            static_cast<double>(stage->conductor->beatLength * stage->conductor->beatsPerLoop);
        for (const BonusCombo& combo : combos)
            if (audio && combo.loop)
                audio->Clips().CheckLoop(combo.loop, loopSeconds);
    }
}

void BonusCombos::OnDestroy() {
    if (stage && stage->conductor)
        stage->conductor->onStartPlayLoop.Remove(this, &BonusCombos::HandleStartPlayLoop);
}

bool BonusCombos::IsComplete(const BonusCombo& combo) const {
    if (!stage || combo.performers.empty())
        return false;
    return std::all_of(combo.performers.begin(), combo.performers.end(), [this](int id) {
        return std::any_of(stage->currentBeatboxers.begin(), stage->currentBeatboxers.end(),
                           [id](const platform::Ref<Beatboxer>& b) {
                               return b && b->active && b->selectedLoopIcon && b->selectedLoopIcon->ID == id;
                           });
    });
}

const BonusCombo* BonusCombos::FirstComplete() const {
    for (const BonusCombo& combo : combos)
        if (IsComplete(combo))
            return &combo;
    return nullptr;
}

void BonusCombos::HandleStartPlayLoop() {
    // The performers that start with this loop are already active: a combo they complete starts now.
    if (!playing)
        if (const BonusCombo* combo = FirstComplete())
            Begin(*combo);
}

void BonusCombos::Resume(const BonusCombo& combo, std::int64_t skipFrames) {
    playing = &combo;
    playingSince = static_cast<std::int64_t>(GetWorld().TickCount());
    platform::Log::Info("BonusCombos => the bonus \"{0}\" plays on", combo.name);
    if (bonusSource && combo.loop) {
        bonusSource->clip = combo.loop;
        bonusSource->loop = true;
        bonusSource->mute = desk && !desk->OthersHeard();
        bonusSource->PlayFrom(skipFrames);
    }
    onBonusChanged.Invoke(&combo);
}

void BonusCombos::Begin(const BonusCombo& combo) {
    playing = &combo;
    playingSince = static_cast<std::int64_t>(GetWorld().TickCount());
    platform::Log::Info("BonusCombos => bonus \"{0}\"", combo.name);
    if (bonusSource && combo.loop) {
        bonusSource->clip = combo.loop;
        bonusSource->loop = true;  // one loop of the stage long: it stays on the boundaries
        bonusSource->mute = desk && !desk->OthersHeard();
        bonusSource->Play();
    }
    if (celebration) {
        celebration->SetActive(true);
        celebrationLeft = CELEBRATION_SECONDS;
    }
    if (celebrationText)
        celebrationText->SetText("Bonus! " + combo.name);
    onBonusChanged.Invoke(&combo);
}

void BonusCombos::End() {
    platform::Log::Info("BonusCombos => the bonus \"{0}\" ends", playing->name);
    playing = nullptr;
    if (celebration)
        celebration->SetActive(false);
    if (bonusSource) {
        bonusSource->mute = true;  // ramps down without a click, then stops
        const int ending = ++endings;
        Utils::DelayedCall(this, STOP_AFTER_SECONDS, [this, ending] {
            if (ending == endings && !playing && bonusSource)
                bonusSource->Stop();
        });
    }
    onBonusChanged.Invoke(nullptr);
}

void BonusCombos::Update() {
    if (playing && !IsComplete(*playing))
        End();
    if (playing && bonusSource)
        bonusSource->mute = desk && !desk->OthersHeard();
    if (celebrationLeft > 0) {
        const float dt = static_cast<float>(GetWorld().GetSettings().fixedStep);
        celebrationLeft -= dt;
        if (burst)
            burst->GetTransform().localRotation += BURST_TURN_SPEED * dt;
        if (celebrationLeft <= 0 && celebration)
            celebration->SetActive(false);
    }
}

}  // namespace quibblo
