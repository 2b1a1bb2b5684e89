#include "stage/Conductor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "stage/StopAllLoopButton.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(Conductor);

void Conductor::Reflect(platform::Reflector& r) {
    r.Field("debug", debug);
    r.Field("tempo", tempo);
    r.Field("beatsPerLoop", beatsPerLoop);
    r.Field("stopAllLoopButton", stopAllLoopButton);
}

void Conductor::SetUp(float tempo_, float beatsPerLoop_, StopAllLoopButton* stopAllLoopButton_) {
    if (debug)
        platform::Log::Info("Conductor => SetUp()");
    stopAllLoopButton = stopAllLoopButton_;
    tempo = tempo_;
    beatsPerLoop = beatsPerLoop_;
    beatLength = 60.0f / tempo;
}

void Conductor::Start() {
    // Whatever SetUp stored, or the editor's tempo when nobody set the clock up.
    beatLength = 60.0f / tempo;
}

void Conductor::RequestStartRhythym() {
    if (debug)
        platform::Log::Info("Conductor => RequestStartRhythym()");
    if (isPlaying)
        return;
    loopTIMER = 0;
    isPlaying = true;
    startedOnTick = platform::Time::TickCount();
    loopStartedAt = GetWorld().GameTime();
    if (stopAllLoopButton)
        stopAllLoopButton->Active();
    // The performer that asked begins its first loop inside this call.
    onStartPlayLoop.Invoke();
    if (debug)
        platform::Log::Info("Conductor => RequestStartRhythym() => STARTED ");
}

void Conductor::Update() {
    if (!isPlaying || startedOnTick == platform::Time::TickCount())
        return;
    loopTIMER += platform::Time::DeltaTime();
    // Before the end-of-loop test, so the frame that ends a loop shows a full indicator.
    if (stopAllLoopButton)
        stopAllLoopButton->UpdateBeatIndicatorUI(static_cast<float>(loopTIMER / (beatsPerLoop * beatLength)));
    if (loopTIMER + platform::GAME_TIME_TOLERANCE >= static_cast<double>(beatLength * beatsPerLoop)) {
        loopStartedAt = GetWorld().GameTime();
        onStartPlayLoop.Invoke();
        // The overshoot is dropped: each loop counts from the frame on which the last one ended.
        loopTIMER = 0;
    }
}

double Conductor::SecondsToNextBeat() const {
    if (!isPlaying || !(beatLength > 0) || !std::isfinite(beatLength))
        return 0;
    const double beat = beatLength;
    const double into = GetWorld().GameTime() - loopStartedAt;
    const double beats = std::ceil(into / beat - platform::GAME_TIME_TOLERANCE / beat);
    return std::max(0.0, beats * beat - into);
}

void Conductor::StopRhythym() {
    isPlaying = false;
    loopTIMER = 0;
    if (stopAllLoopButton)
        stopAllLoopButton->Deactive();
    if (debug)
        platform::Log::Info("Conductor => StopRhythym ");
}

}  // namespace quibblo
