/*
 * Watches the active performers and turns a complete combo into a playing bonus.
 * HandleStartPlayLoop begins one, only at a loop start and only while none plays; Update checks at
 * each step that it is still complete and otherwise calls End. They share playing, which points at
 * the combo under way and is null between bonuses. Resume sets it directly, with no celebration
 * and without storing a find.
 */
#include "mix/BonusCombos.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "mix/MixDesk.h"
#include "mix/MixPlayer.h"
#include "mix/SafeModeCut.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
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

bool BonusCombo::IsHorror(int stage) const {
    return std::any_of(performers.begin(), performers.end(),
                       [stage](int id) { return SafeModeCut::IsHorrorIcon(stage, id); });
}

void BonusCombos::Reflect(platform::Reflector& r) {
    r.Field("stage", stage);
    r.Field("stageName", stageName);
    r.Field("combos", combos);
    r.Field("bonusSource", bonusSource);
    r.Field("celebration", celebration);
    r.Field("celebrationText", celebrationText);
    r.Field("burst", burst);
}

void BonusCombos::Awake() {
    stageOn = GetComponent<Stage>();
    desk = GetComponent<MixDesk>();
    player = GetComponent<MixPlayer>();
    if (!stageOn)
        platform::Log::Error("BonusCombos => it stands on no stage");
}

void BonusCombos::Start() {
    if (celebration && !playing)
        celebration->SetActive(false);
    if (stageOn && stageOn->conductor) {
        stageOn->conductor->onStartPlayLoop.Add(this, &BonusCombos::HandleStartPlayLoop);
        platform::AudioEngine* audio = GetWorld().GetService<platform::AudioEngine>();
        // Beat length times beats per loop gives the seconds each bonus loop is checked against:
        // 0.5 s and 16 beats make 8 s.
        const double loopSeconds =
            static_cast<double>(stageOn->conductor->beatLength * stageOn->conductor->beatsPerLoop);
        for (const BonusCombo& combo : combos)
            if (audio && combo.loop)
                audio->Clips().CheckLoop(combo.loop, loopSeconds);
    }
}

void BonusCombos::OnDestroy() {
    if (stageOn && stageOn->conductor)
        stageOn->conductor->onStartPlayLoop.Remove(this, &BonusCombos::HandleStartPlayLoop);
}

bool BonusCombos::IsComplete(const BonusCombo& combo) const {
    // An empty performer list has to be refused here, since all_of over nothing is true and the
    // combo would count as complete.
    if (!stageOn || combo.performers.empty())
        return false;
    // Safe mode is read at every call, so switching it on while a horror combo plays ends that
    // bonus at the next Update.
    if (combo.IsHorror(stage) && PlayerSettings::IsSafeMode(GetWorld()))
        return false;
    return std::all_of(combo.performers.begin(), combo.performers.end(), [this](int id) {
        return std::any_of(stageOn->currentBeatboxers.begin(), stageOn->currentBeatboxers.end(),
                           [id](const platform::Ref<Beatboxer>& b) {
                               return b && b->active && b->selectedLoopIcon && b->selectedLoopIcon->ID == id;
                           });
    });
}

// The result points into combos and is kept in playing, so the list must not be resized or
// reordered while a bonus plays.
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

// The combo's performers must be active by the next Update, which would otherwise find it
// incomplete and end the bonus.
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
        // End leaves the source muted, so the mute is set anew here; doing it before Play also
        // keeps a bonus that begins under a solo silent from its first sample.
        bonusSource->mute = desk && !desk->OthersHeard();
        bonusSource->Play();
    }
    if (celebration) {
        celebration->SetActive(true);
        celebrationLeft = CELEBRATION_SECONDS;
    }
    // Find stores the combo as well as answering, so it is called even when there is no text to
    // show the answer.
    const bool found = Find(combo);
    if (celebrationText)
        celebrationText->SetTextFormat(found ? NEW_COMBO_TEXT : BONUS_TEXT, {combo.name});
    onBonusChanged.Invoke(&combo);
}

bool BonusCombos::Find(const BonusCombo& combo) {
    if (stageName.empty() || (player && player->IsPlaying()))
        return false;
    if (!PlayerSettings::StoreComboFound(GetWorld(), stageName, combo.name))
        return false;
    platform::Log::Info("BonusCombos => new combo \"{0}\" on {1}", combo.name, stageName);
    return true;
}

void BonusCombos::End() {
    platform::Log::Info("BonusCombos => the bonus \"{0}\" ends", playing->name);
    playing = nullptr;
    if (celebration)
        celebration->SetActive(false);
    if (bonusSource) {
        bonusSource->mute = true;  // ramps down without a click, then stops
        // Suppose one bonus ends at 0 s, another begins at 0.01 s and ends at 0.03 s. The first
        // delayed call comes at about 0.05 s, sees its number 1 against endings 2 and does
        // nothing, so the second ending keeps its full ramp.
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
    // This has to follow the End check: End clears playing, so the mute it has just set is not
    // undone here while the old loop ramps down.
    if (playing && bonusSource)
        bonusSource->mute = desk && !desk->OthersHeard();
    // With a step of 0.02 s the 3 s celebration lasts about 150 updates, in which the burst turns
    // some 120 degrees.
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
