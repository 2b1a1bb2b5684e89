/*
 * Runs a performer from its pop-in to its destruction, turning the conductor's loop signal into
 * alternating audio and animator triggers. SetUp has to come before Start, because Start raises
 * the ready event, and the loop signal that may follow reaches only a performer already
 * subscribed. PlayLoops starts the sound at once but stamps the time at which it will be heard;
 * Update compares those stamps with game time to release the trigger and close the wait display.
 * The active flag gates the loop signal, the delayed trigger and the stop, so a repeated stop
 * request falls through.
 */
#include "stage/Beatboxer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioManager.h"
#include "common/Motion.h"
#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/PictureGroup.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(Beatboxer);

namespace {
constexpr float FADE_OUT_TIME = 0.2f;
constexpr float SLIDE_AWAY_TIME = 0.3f;
constexpr float SLIDE_AWAY_Y = -2000.0f;
// Counted from the stop, so it has to outlast both the 0.2 s fade and the 0.3 s slide: the slide's
// completion callback uses this object.
constexpr float DESTROY_DELAY = 1.0f;
}  // namespace

// The conductor, the idle character and the loop icon are not reflected; they come from SetUp
// alone.
void Beatboxer::Reflect(platform::Reflector& r) {
    r.Field("active", active);
    r.Field("audioSource_1", audioSource_1);
    r.Field("audioSource_2", audioSource_2);
    r.Field("loop_1", loop_1);
    r.Field("loop_2", loop_2);
    r.Field("animator", animator);
    r.Field("tempo", tempo);
    r.Field("beatsPerLoop", beatsPerLoop);
    r.Field("waitIndicator", waitIndicator);
    r.Field("waitRing", waitRing);
    r.Field("waitBeats", waitBeats);
}

void Beatboxer::Awake() {
    rectTransform = &GetTransform();
    // A reflected animator wins; the one on the same object is only the fallback.
    if (!animator)
        animator = GetComponent<platform::Animator>();
    rectTransform->localScale = {1.2f, 1.2f, 1.2f};
    // The character's layers are drawn as one picture, turned and scaled as a whole while it moves.
    if (platform::GameObject* figure = GetGameObject().Find("Figure"))
        platform::PictureGroup::On(*figure);
    // Only logged: each later use tests its own source, so a performer with one source still runs.
    if (!audioSource_1 || !audioSource_2)
        platform::Log::Error("Missed AudioSource...");
}

void Beatboxer::Start() {
    // Pops in slightly enlarged and settles.
    GetWorld().Tweens().LocalScale(GetGameObject(), {1, 1, 1}, 0.1f);
    if (audioSource_1)
        audioSource_1->clip = loop_1;
    if (audioSource_2)
        audioSource_2->clip = loop_2;
    // Each loop starts on the stage's loop boundaries: a clip of another length is said once it is decoded.
    platform::AudioEngine* audio = GetWorld().GetService<platform::AudioEngine>();
    if (audio && conductor) {
        const double loopSeconds = static_cast<double>(conductor->beatLength * conductor->beatsPerLoop);
        audio->Clips().CheckLoop(loop_1, loopSeconds);
        audio->Clips().CheckLoop(loop_2, loopSeconds);
    }
    // Must precede the ready event: HandleRequestPlayLoopEvent ignores a loop signal while active
    // is false, and the first loop would be lost.
    StartPerforming();
    // The stage starts the rhythm here; on a silent stage loop 1 begins within this call.
    onReadyToPerform.Invoke();
    // Read after the event on purpose. If the event started the rhythm, PlayLoops has already set
    // isFirsLoopPlayed and there is nothing to wait for; if the rhythm was already running, the
    // flag is still false and the performer waits for the next boundary.
    waiting = active && !isFirsLoopPlayed && conductor && conductor->isPlaying;
    if (waiting) {
        if (waitIndicator)
            waitIndicator->SetActive(true);
        UpdateWaitIndicator();
    } else {
        HideWaitIndicator();
    }
}

void Beatboxer::SetUp(Conductor* conductor_, IdleGuy* idleGuy, LoopIcon* loopIcon) {
    conductor = conductor_;
    selectedIdleGuy = idleGuy;
    selectedLoopIcon = loopIcon;
    if (conductor)
        conductor->onStartPlayLoop.Add(this, &Beatboxer::HandleRequestPlayLoopEvent);
}

void Beatboxer::StartPerforming() {
    active = true;
    if (audioSource_1)
        audioSource_1->volume = 1;
    if (audioSource_2)
        audioSource_2->volume = 1;
}

void Beatboxer::HandleRequestPlayLoopEvent() {
    if (active)
        PlayLoops();
}

void Beatboxer::PlayLoops() {
    // Stamped on the first loop only; the negative start value means that no loop has begun, and
    // UpdateWaitIndicator relies on that to choose its target time.
    if (joinHeardAt < 0)
        joinHeardAt = GetWorld().GameTime() + PlayerSettings::HeardDelay(GetWorld());
    if (!isFirsLoopPlayed) {
        if (audioSource_1) {
            // Loop 1's previous turn ended in a fade to 0, so the volume has to be restored before
            // it plays again.
            audioSource_1->volume = 1;
            audioSource_1->Play();
        }
        isFirsLoopPlayed = true;
        SetBeatTrigger("loop1");
    } else {
        // Loop 1 fades under loop 2; loop 2 is left to end by itself when loop 1 comes back.
        if (audioSource_1)
            StartTask(VolumeFadeOut(*audioSource_1));
        if (audioSource_2) {
            audioSource_2->volume = 1;
            audioSource_2->Play();
        }
        isFirsLoopPlayed = false;
        SetBeatTrigger("loop2");
    }
}

// There is one pending slot, so a later trigger replaces one not yet released. Only the pointer is
// kept, so the text must outlive the delay, as the string literals passed here do.
void Beatboxer::SetBeatTrigger(const char* trigger) {
    if (!animator)
        return;
    const double delay = PlayerSettings::HeardDelay(GetWorld());
    if (delay <= 0) {
        animator->SetTrigger(trigger);
        return;
    }
    heardTrigger = trigger;
    heardTriggerAt = GetWorld().GameTime() + delay;
}

void Beatboxer::UpdateWaitIndicator() {
    if (!conductor)
        return;
    const double loop = static_cast<double>(conductor->beatLength) * conductor->beatsPerLoop;
    // Written as a negated test so that NaN is rejected too; a tempo of 0 makes the beat length
    // infinite, which the second test catches.
    if (!(loop > 0) || !std::isfinite(loop))
        return;
    const double now = GetWorld().GameTime();
    // It joins on the conductor's next boundary, heard HeardDelay later; once it has joined, when that
    // start is heard.
    const double boundaryHeardAt =
        joinHeardAt >= 0 ? joinHeardAt
                         : conductor->LoopStartedAt() + loop + PlayerSettings::HeardDelay(GetWorld());
    // Held at 0 when the expected boundary has passed but the conductor's frame that ends the loop
    // has not come yet.
    const double left = std::max(0.0, boundaryHeardAt - now);
    // With 0.5 s beats and 16 of them the loop is 8 s; 3.2 s left gives 1 - 0.4 = 0.6. Just after
    // a boundary the heard delay can make the time left longer than a loop, and the clamp keeps
    // the ring empty then.
    if (waitRing)
        waitRing->fillAmount = static_cast<float>(platform::Clamp01(static_cast<float>(1.0 - left / loop)));
    if (waitBeats) {
        const double beat = static_cast<double>(conductor->beatLength);
        // Rounds up, so a beat counts until it is over: 3.2 s at 0.5 s per beat is 6.4, shown as
        // 7. The tolerance keeps a rounding error just above a whole beat from showing one too
        // many.
        const int beats = static_cast<int>(std::ceil(left / beat - platform::GAME_TIME_TOLERANCE / beat));
        if (beats != shownBeats) {
            shownBeats = beats;
            waitBeats->SetText(std::to_string(beats));
        }
    }
}

void Beatboxer::HideWaitIndicator() {
    waiting = false;
    if (waitIndicator)
        waitIndicator->SetActive(false);
}

void Beatboxer::Update() {
    // After the first loop has started, the display stays until that start is heard, not just
    // until it is mixed.
    if (waiting) {
        if (!active ||
            (joinHeardAt >= 0 && GetWorld().GameTime() + platform::GAME_TIME_TOLERANCE >= joinHeardAt))
            HideWaitIndicator();
        else
            UpdateWaitIndicator();
    }
    // A stop in the meantime ("idle") wins over a loop not heard yet.
    if (heardTrigger && GetWorld().GameTime() + platform::GAME_TIME_TOLERANCE >= heardTriggerAt) {
        // StopPerforming leaves a pending trigger in place; this test discards it, so the "idle"
        // trigger is not overridden.
        if (active && animator)
            animator->SetTrigger(heardTrigger);
        heardTrigger = nullptr;
    }
}

// Holds its own Ref because the source can be destroyed between frames, and tests it after each
// wait before writing again. The fade scales the volume found at the start: from 1, a 0.05 s frame
// takes off a quarter, so it ends after about four such frames.
platform::Routine Beatboxer::VolumeFadeOut(platform::AudioSource& source) {
    platform::Ref<platform::AudioSource> target(&source);
    const float startVolume = source.volume;
    float progress = 0;
    while (progress < 1) {
        progress += platform::Time::DeltaTime() / FADE_OUT_TIME;
        target->volume = startVolume * (1 - platform::Clamp01(progress));
        co_await platform::WaitFrame{};
        if (!target)
            co_return;
    }
    target->volume = 0;
}

void Beatboxer::StopPerforming() {
    if (!active)
        return;
    // Cleared before anything else runs, so a stop requested again from a callback below returns
    // at the guard.
    active = false;
    platform::Log::Info("Beatboxer() =>  StopPerforming()");
    HideWaitIndicator();
    if (animator)
        animator->SetTrigger("idle");
    if (audioSource_1)
        StartTask(VolumeFadeOut(*audioSource_1));
    if (audioSource_2)
        StartTask(VolumeFadeOut(*audioSource_2));
    // The slide's completion gives the icon and the character back; it dies with the performer.
    StartTask(Motion::SlideAway(
        *rectTransform, {rectTransform->anchoredPosition.x, SLIDE_AWAY_Y}, SLIDE_AWAY_TIME, 0, [this] {
            if (selectedLoopIcon)
                selectedLoopIcon->Enable();
            else
                platform::Log::Info("Beatboxer() =>  StopPerforming() => selectedLoopIcon == NULL");
            if (selectedIdleGuy)
                selectedIdleGuy->RiseUp();
            else
                platform::Log::Info("selectedIdleGuy == NULL");
        }));
    // The object lives on for DESTROY_DELAY, so it unsubscribes now instead of receiving loop
    // starts while it slides away.
    if (conductor)
        conductor->onStartPlayLoop.Remove(this, &Beatboxer::HandleRequestPlayLoopEvent);
    // The stage takes it off its list here, and may end the mix, before this call returns.
    onStopPerforming.Invoke(this);
    platform::Log::Info("Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);");
    GetWorld().Destroy(&GetGameObject(), DESTROY_DELAY);
}

// The larger axis decides and a tie counts as vertical: (10, -30) and (20, -20) both stop the
// performer, (30, -10) does not. There is no minimum distance, and no movement at all matches
// neither direction.
void Beatboxer::HandleSwipe(platform::Vector2 startPosition, platform::Vector2 endPosition) {
    const platform::Vector2 d = endPosition - startPosition;
    if (std::fabs(d.x) > std::fabs(d.y)) {
        if (d.x > 0)
            platform::Log::Info("Swipe right");
        else if (d.x < 0)
            platform::Log::Info("Swipe left");
        return;
    }
    if (d.y > 0) {
        platform::Log::Info("Swipe up");
    } else if (d.y < 0) {
        platform::Log::Info("Swipe down");
        // Tested before StopPerforming clears the flag, so that a press arriving both as a swipe
        // and as a click reports "leave" once.
        if (active)
            AudioManager::Touch("leave");
        StopPerforming();
    }
}

// Uses the performer's own tempo, not the conductor's: the defaults give 60 / 100 * 16 = 9.6 s
// before loop 2. The alternation flag of PlayLoops is left untouched.
void Beatboxer::StartPlayALoop_1() {
    loopTime = 60.0f / tempo * beatsPerLoop;
    if (audioSource_1)
        audioSource_1->Play();
    if (animator)
        animator->SetTrigger("loop1");
    Utils::DelayedCall(this, loopTime, [this] { StartPlayALoop_2(); });
}

// Schedules nothing further, so the sequence ends with this loop.
void Beatboxer::StartPlayALoop_2() {
    if (audioSource_2)
        audioSource_2->Play();
    if (animator)
        animator->SetTrigger("loop2");
}

void Beatboxer::OnPointerDown(platform::PointerEventData& eventData) {
    touchPosition = eventData.position;
}

void Beatboxer::OnPointerUp(platform::PointerEventData& eventData) {
    HandleSwipe(touchPosition, eventData.position);
}

void Beatboxer::OnPointerClick(platform::PointerEventData&) {
    OnSubmit();
}

// Shared by click and keyboard submit. The log line comes first and is written even when the
// performer has already stopped.
void Beatboxer::OnSubmit() {
    if (selectedIdleGuy)
        platform::Log::Info("Click on {0}", selectedIdleGuy->ID);
    else
        platform::Log::Info("Click on ");
    if (active)
        AudioManager::Touch("leave");
    StopPerforming();
}

}  // namespace quibblo
