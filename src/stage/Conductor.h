#pragma once
// Conductor: the rhythm clock of one stage. It turns a tempo and a loop length in beats into a loop
// start signal that every performer follows, so that all of them start their loops on the same frame.
// It also drives the stop-all button's beat indicator and cover. The stage decides when it runs.
#include <cstdint>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class StopAllLoopButton;

class Conductor : public platform::Component {
public:
    PLATFORM_COMPONENT(Conductor)

    /// Fired at the start of every loop.
    platform::Event<> onStartPlayLoop;

    bool debug = false;
    /// True while the rhythm runs; others only read it.
    bool isPlaying = false;
    float tempo = 200;
    float beatsPerLoop = 16;
    /// Seconds per beat, 60 / tempo.
    float beatLength = 60.0f / 200.0f;
    /// Seconds elapsed in the current loop. Kept in double: a float sum of 1/240 s steps falls a tick
    /// behind over every loop, and the loops must stay on the same samples.
    double loopTIMER = 0;
    /// The button whose indicator and cover follow the rhythm; may be absent.
    platform::Ref<StopAllLoopButton> stopAllLoopButton;

    /// Stores the button and the rhythm; does not start, stop or reset the clock.
    void SetUp(float tempo, float beatsPerLoop, StopAllLoopButton* stopAllLoopButton);
    /// The game time at which the current loop started (meaningful while the rhythm runs).
    double LoopStartedAt() const { return loopStartedAt; }
    /// Seconds from now to the next beat of the running rhythm (0 on a beat, and while it is stopped):
    /// what waits for the beat to be in time with the mix.
    double SecondsToNextBeat() const;

    /// Starts the rhythm with a loop start at once, unless it already runs.
    void RequestStartRhythym();
    void StopRhythym();

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void Update() override;

private:
    // The tick in which the rhythm last started: a loop that began during a frame has not lasted that
    // frame yet, so every loop, the first included, runs the same number of frames.
    std::uint64_t startedOnTick = 0;
    double loopStartedAt = 0;
};

}  // namespace quibblo
