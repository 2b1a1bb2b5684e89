/*
 * Lets the player start and stop a MixRecorder and shows its state. A click only calls Begin or
 * End; the look changes when the recorder raises its event, so it also follows recordings that end
 * by themselves. Update reads the recorded time each tick for the light and the clock.
 */
#include "mix/RecordButton.h"

#include <cmath>

#include "common/Utils.h"
#include "mix/MixLibrary.h"
#include "mix/MixRecorder.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(RecordButton);

void RecordButton::Reflect(platform::Reflector& r) {
    r.Field("recorder", recorder);
    r.Field("face", face);
    r.Field("idleSprite", idleSprite);
    r.Field("recordingSprite", recordingSprite);
    r.Field("light", light);
    r.Field("timeText", timeText);
    r.Field("keptNotice", keptNotice);
}

void RecordButton::Awake() {
    button = GetComponent<platform::Button>();
    if (keptNotice)
        keptNotice->SetActive(false);
    ShowRecording(false);
}

void RecordButton::Start() {
    if (button)
        button->onClick.Add(this, &RecordButton::HandleClick);
    if (recorder) {
        recorder->onRecordingChanged.Add(this, &RecordButton::HandleRecordingChanged);
        recorder->onKept.Add(this, &RecordButton::HandleKept);
        // The recorder may have begun before the handlers were added, so its present state is read
        // once.
        ShowRecording(recorder->IsRecording());
    }
}

// The recorder's events hold this button, so the handlers must go before it does.
void RecordButton::OnDestroy() {
    if (recorder) {
        recorder->onRecordingChanged.Remove(this, &RecordButton::HandleRecordingChanged);
        recorder->onKept.Remove(this, &RecordButton::HandleKept);
    }
}

void RecordButton::HandleClick() {
    if (!recorder)
        return;
    if (recorder->IsRecording())
        recorder->End();
    else
        recorder->Begin();
}

void RecordButton::HandleRecordingChanged(bool recording) {
    ShowRecording(recording);
}

void RecordButton::ShowRecording(bool recording) {
    if (face) {
        platform::Sprite* sprite = recording ? recordingSprite : idleSprite;
        if (sprite)
            face->sprite = sprite;
    }
    if (light)
        light->SetEnabled(recording);
    if (timeText) {
        timeText->GetGameObject().SetActive(recording);
        timeText->SetText(MixLibrary::Clock(0));
    }
    // Matches the zero just written. If the recording reaches back to an earlier drop, the next
    // Update sees another second and corrects the text.
    shownSecond = 0;
}

void RecordButton::HandleKept(const std::filesystem::path&) {
    if (!keptNotice)
        return;
    keptNotice->SetActive(true);
    // Each notice takes a number, and only the newest may hide it. With mixes kept at 0 s and 1 s,
    // the call at 2.5 s finds 1 against 2 and does nothing; the one at 3.5 s hides the notice.
    const int showing = ++keptNotices;
    Utils::DelayedCall(this, KEPT_NOTICE_SECONDS, [this, showing] {
        if (showing == keptNotices && keptNotice)
            keptNotice->SetActive(false);
    });
}

void RecordButton::Update() {
    if (!recorder || !recorder->IsRecording())
        return;
    const double seconds = recorder->RecordedSeconds();
    if (light) {
        // A slow breath of the light, once a second.
        const float pulse = 0.5f + 0.5f * std::cos(static_cast<float>(seconds) * 6.2831853f);
        // The pulse runs from 1 on the full second to 0 on the half, so the alpha moves between
        // 1.0 and 0.45.
        light->color.a = 0.45f + 0.55f * pulse;
    }
    const auto second = static_cast<long long>(seconds);
    // The text is set only when the whole second changes, not on each tick.
    if (timeText && second != shownSecond) {
        shownSecond = second;
        timeText->SetText(MixLibrary::Clock(seconds));
    }
}

}  // namespace quibblo
