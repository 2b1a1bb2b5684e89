/*
 * Runs one measurement at a time, held by the measuring flag. StartMeasuring empties both time
 * lists and sets when the first click is due; Update plays the clicks and notes when each went
 * out, while Tap notes the taps; Finish hands both lists to Measure and reports the result. Taps
 * and clicks are stamped with the same game time, so they can be subtracted from each other. The
 * setting is written in Finish alone, which is why closing the panel earlier changes nothing.
 */
#include "ui/CalibrationPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/PlayerSettings.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Input.h"
#include "platform/ui/Text.h"
#include "ui/SettingsPanel.h"
#include "ui/TapPad.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(CalibrationPanel);

namespace {

// Takes a copy because it sorts. The list must not be empty: the even branch reads the element
// before the middle. An even count averages the middle two, so 0.10 and 0.14 give 0.12.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

CalibrationPanel::Measurement CalibrationPanel::Measure(const std::vector<double>& tapTimes,
                                                        const std::vector<double>& clickTimes, double beat,
                                                        double knownLatency) {
    Measurement m;
    m.taps = static_cast<int>(tapTimes.size());
    if (tapTimes.empty() || clickTimes.empty())
        return m;
    std::vector<double> offsets;
    for (double tap : tapTimes) {
        // The click this tap answers is the one heard nearest to it.
        double nearest = std::numeric_limits<double>::max();
        // Offsets are compared by size but kept with their sign, so a tap ahead of its click
        // counts as negative. With clicks at 10.0 and 10.75 and a latency of 0.05, a tap at 10.9
        // is 0.85 from the first and 0.10 from the second, and 0.10 is kept.
        for (double c : clickTimes) {
            const double offset = tap - (c + knownLatency);
            if (std::fabs(offset) < std::fabs(nearest))
                nearest = offset;
        }
        offsets.push_back(nearest);
    }
    const double first = Median(offsets);
    std::vector<double> good;
    // With a beat of 0.75 the limit is 0.1875 s. Offsets 0.10, 0.11, 0.12, 0.12, 0.13 and 0.36
    // have the median 0.12, so 0.36 is dropped and the other five are just enough.
    for (double o : offsets)
        if (std::fabs(o - first) <= beat / 4)
            good.push_back(o);
    m.goodTaps = static_cast<int>(good.size());
    m.usable = m.goodTaps >= MIN_GOOD_TAPS;
    // good can be empty, as when two taps lie at -0.3 and 0.3 around a median of 0, so Median may
    // only be called behind this test.
    if (m.usable)
        m.offset = Median(good);
    return m;
}

void CalibrationPanel::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("startButton", startButton);
    r.Field("tapPad", tapPad);
    r.Field("tapCountText", tapCountText);
    r.Field("statusText", statusText);
    r.Field("clickSource", clickSource);
    r.Field("click", click);
}

void CalibrationPanel::Awake() {
    PopUpPanel::Awake();
    clicks.reserve(CLICKS);
    taps.reserve(64);
}

void CalibrationPanel::Start() {
    if (startButton)
        startButton->onClick.Add(this, &CalibrationPanel::StartMeasuring);
    if (tapPad)
        tapPad->onTap.Add(this, &CalibrationPanel::Tap);
}

platform::GameObject* CalibrationPanel::FirstFocus() {
    return startButton ? &startButton->GetGameObject() : nullptr;
}

// Puts the widgets back before the panel appears. A measurement cut short by Hide leaves the start
// button inactive, and this is where it comes back.
void CalibrationPanel::Show(Action onCompleted) {
    measuring = false;
    if (startButton)
        startButton->GetGameObject().SetActive(true);
    if (tapCountText)
        tapCountText->SetText("");
    if (const PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
        Say(platform::TrNoop("Your sound delay now: {0}"),
            {SettingsPanel::LatencyLabel(settings->AudioLatencyOffset())});
    PopUpPanel::Show(std::move(onCompleted));
}

void CalibrationPanel::Hide(Action onCompleted) {
    if (!isShown())
        return;
    measuring = false;  // closed halfway: nothing is stored
    PopUpPanel::Hide(std::move(onCompleted));
}

void CalibrationPanel::StartMeasuring() {
    if (!clickSource || !click) {
        Say(platform::TrNoop("There is no click to listen to: the setting stays as it is."));
        return;
    }
    clicks.clear();
    taps.clear();
    measuring = true;
    // Click k is due at this time plus k beats: started at 20.0, the first is due at 21.5 and the
    // eighth at 26.75.
    firstClickAt = GetWorld().GameTime() + LEAD_IN;
    // Return would start it again halfway: the button goes until the clicks are over.
    if (startButton)
        startButton->GetGameObject().SetActive(false);
    if (platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
        focus && focus->RingShown() && tapPad)
        focus->Focus(&tapPad->GetGameObject());
    if (tapCountText)
        tapCountText->SetTextFormat(platform::TrNoop("Taps: {0}"), {"0"});
    Say(platform::TrNoop("Listen, and tap on every click."));
    platform::Log::Info("CalibrationPanel => {0} clicks, {1} s apart", CLICKS, BEAT);
}

void CalibrationPanel::Tap() {
    if (!measuring)
        return;
    // Taps during the lead-in are stored too; one made a second early lies far from the other
    // offsets, and Measure leaves it out.
    taps.push_back(GetWorld().GameTime());
    if (tapCountText)
        tapCountText->SetTextFormat(platform::TrNoop("Taps: {0}"), {std::to_string(taps.size())});
}

void CalibrationPanel::Update() {
    if (!measuring)
        return;
    const double now = GetWorld().GameTime();
    if (platform::Input::GetKeyDown(platform::KeyCode::SPACE))
        Tap();
    // Counted before this update's click is added, so the closing check below can first hold on a
    // later update, when clicks.back() is the last click.
    const int sent = static_cast<int>(clicks.size());
    // Due times count from the first click, so one late update does not push the later clicks
    // back. What is stored is the time the click really went out, because the taps answer that and
    // not the schedule.
    if (sent < CLICKS && now + platform::GAME_TIME_TOLERANCE >= firstClickAt + sent * BEAT) {
        clickSource->PlayOneShot(click);
        clicks.push_back(now);
    }
    // Taps for the last click may come up to half a beat after it is heard.
    if (sent == CLICKS && now >= clicks.back() + BEAT)
        Finish();
}

void CalibrationPanel::Finish() {
    measuring = false;
    if (startButton)
        startButton->GetGameObject().SetActive(true);
    // Samples over sample rate gives seconds: 960 at 48000 is 0.02. Without an engine it stays 0,
    // and the whole delay is then counted as offset.
    double known = 0;
    if (const platform::AudioEngine* engine = GetWorld().GetService<platform::AudioEngine>())
        known = static_cast<double>(engine->LatencySamples()) / engine->SampleRate();
    const Measurement m = Measure(taps, clicks, BEAT, known);
    PlayerSettings* settings = PlayerSettings::Of(GetWorld());
    const float before = settings ? settings->AudioLatencyOffset() : 0.0f;
    if (m.usable) {
        if (settings)
            settings->SetAudioLatencyOffset(static_cast<float>(m.offset));
        const float now = settings ? settings->AudioLatencyOffset() : static_cast<float>(m.offset);
        platform::Log::Info(
            "CalibrationPanel => {0} of {1} taps on the clicks: the sound comes {2:.3f} s late", m.goodTaps,
            m.taps, now);
        Say(platform::TrNoop(
                "Your sound comes {0} late: the beat ring, the dancing and the mouths now wait for it."),
            {SettingsPanel::LatencyLabel(now)});
    } else {
        platform::Log::Info(
            "CalibrationPanel => {0} of {1} taps on the clicks, fewer than {2}: the offset stays {3:.3f} s",
            m.goodTaps, m.taps, MIN_GOOD_TAPS, before);
        Say(platform::TrNoop(
                "Only {0} of your {1} taps were on a click: the setting stays at {2}. Try again?"),
            {std::to_string(m.goodTaps), std::to_string(m.taps), SettingsPanel::LatencyLabel(before)});
    }
    if (platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
        focus && focus->RingShown() && startButton)
        focus->Focus(&startButton->GetGameObject());
}

void CalibrationPanel::Say(std::string_view status, std::vector<std::string> values) {
    if (statusText)
        statusText->SetTextFormat(status, std::move(values));
}

}  // namespace quibblo
