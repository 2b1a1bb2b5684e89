#pragma once
// Beatboxer: a performing character. It takes an idle character's place when a loop icon is dropped on
// it and sings its two loops in turn, one per loop of the stage's rhythm clock, until a tap, a swipe
// down or the stop-all button sends it away; then it gives the character and the icon back. Return on it
// (keyboard play) does what a tap does. Its motion follows the loops as they are heard: each loop's
// trigger reaches the animator PlayerSettings::HeardDelay after the loop starts in the mix. A performer
// dropped while the rhythm runs waits for the next loop boundary; meanwhile its wait ring fills, and its
// beats-left count falls, as the mix is heard, so that both are full and at 0 the moment it is heard
// joining.
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class Animator;
class GameObject;
class Image;
class Text;
class AudioClip;
class AudioSource;
}  // namespace platform

namespace quibblo {

class Conductor;
class IdleGuy;
class LoopIcon;

class Beatboxer : public platform::Component,
                  public platform::IPointerDownHandler,
                  public platform::IPointerUpHandler,
                  public platform::IPointerClickHandler,
                  public platform::ISubmitHandler {
public:
    PLATFORM_COMPONENT(Beatboxer)

    /// Fired once, before the first frame, after the performer has started performing.
    platform::Event<> onReadyToPerform;
    /// Fired once, when the performer stops.
    platform::Event<Beatboxer*> onStopPerforming;

    /// True from the start of performing until the stop.
    bool active = false;
    platform::Ref<Conductor> conductor;
    platform::Ref<platform::AudioSource> audioSource_1;
    platform::Ref<platform::AudioSource> audioSource_2;
    const platform::AudioClip* loop_1 = nullptr;
    const platform::AudioClip* loop_2 = nullptr;
    /// True when loop 1 was the last one started, so loop 2 comes next.
    bool isFirsLoopPlayed = false;
    platform::RectTransform* rectTransform = nullptr;
    platform::Ref<platform::Animator> animator;
    /// Where the last press on the performer began, in screen pixels.
    platform::Vector2 touchPosition;
    platform::Ref<LoopIcon> selectedLoopIcon;
    platform::Ref<IdleGuy> selectedIdleGuy;
    /// Used only by StartPlayALoop_1.
    float tempo = 100;
    float beatsPerLoop = 16;
    float loopTime = 0;
    /// Shown while the performer waits to join (all three may be absent): the ring's fill is the part of
    /// the loop heard so far, the text the beats left until it joins.
    platform::Ref<platform::GameObject> waitIndicator;
    platform::Ref<platform::Image> waitRing;
    platform::Ref<platform::Text> waitBeats;

    /// True from a start on a running rhythm until the first loop is heard.
    bool IsWaiting() const { return waiting; }

    /// Stores the references and follows the conductor's loop starts.
    void SetUp(Conductor* conductor, IdleGuy* idleGuy, LoopIcon* loopIcon);
    void StartPerforming();
    /// Fades out, slides away, gives the character and the icon back; only once.
    void StopPerforming();
    void HandleRequestPlayLoopEvent();
    /// Starts the next loop: loop 1 and loop 2 in turn.
    void PlayLoops();
    /// Classifies a press-to-release movement; a downward one stops the performer.
    void HandleSwipe(platform::Vector2 startPosition, platform::Vector2 endPosition);
    /// Fades the source to silence over 0.2 s.
    platform::Routine VolumeFadeOut(platform::AudioSource& source);
    /// Plays the two loops once each, timed by the performer's own tempo.
    void StartPlayALoop_1();
    void StartPlayALoop_2();

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    /// What a tap does: its log line, then the stop.
    void OnSubmit() override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Sets the loop's trigger now, or once the loop is heard (see the top of the file).
    void SetBeatTrigger(const char* trigger);

    /// The wait ring and count for the moment the mix is heard now.
    void UpdateWaitIndicator();
    void HideWaitIndicator();

    bool waiting = false;
    double joinHeardAt = -1;             // when the first loop is heard; -1 until it starts
    int shownBeats = -1;                 // the count on the text, so that it is written only when it changes
    const char* heardTrigger = nullptr;  // a loop's trigger waiting for its sound to be heard
    double heardTriggerAt = 0;
};

}  // namespace quibblo
