#pragma once
// Animator: plays an AnimatorController's states on its object and the object's children, driven by the
// game through named triggers and bools.
//
// It advances in the World's animation phase (after the timed tasks and the tweens of the tick; see
// AnimatorSystem), while its object is active and it is enabled; disabled, it keeps its state and its
// parameters and carries on where it stopped.
//
// Properties a clip animates are written on every tick while the clip plays; a one-shot clip writes its
// last values once at its end and then leaves them to the game. A property that the current state does
// not animate is left alone.
//
// Position keys are offsets, not places, and the animator never overwrites a position: it takes its
// offset out of the target's anchored position at the start of the tick (the input phase) and puts the
// new offset back in the animation phase. In between, the game's hooks, tasks and tweens see and move
// the object where the game put it, and what is drawn is that place plus the animation's offset; a game
// tween and a clip on the same object compose exactly. Between ticks a position includes the offset.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class AnimatorController;
class AnimatorSystem;
class Graphic;
class Image;

class Animator : public Component {
public:
    PLATFORM_COMPONENT(Animator)
    ~Animator() override;

    /// The controller played; the animator starts in its default state on first use.
    const AnimatorController* controller = nullptr;

    void Reflect(Reflector& r) override;

    // --- parameters: a name the controller does not have writes a warning and does nothing ----------
    /// Sets a trigger; it stays set until a transition that names it is taken.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    /// Whether a trigger is set and waiting for a transition.
    bool IsTriggerSet(std::string_view name);
    /// Whether the controller has a parameter of that name (no warning).
    bool HasParameter(std::string_view name) const;

    // --- states ------------------------------------------------------------------------------------
    /// Jumps to a state, at the start of its clip; the clip's values are written on the next tick.
    void Play(std::string_view stateName);
    /// The current state's name; empty while there is no controller.
    const std::string& CurrentStateName();
    bool IsInState(std::string_view stateName) { return CurrentStateName() == stateName; }
    /// Seconds of clip time the current state has played (its speed applied, loops counted).
    double StateTime() const { return stateTime; }
    /// The fraction of the current state's clip played: 1 at its end, loops counted.
    float NormalizedTime() const;
    /// Whether a transition's cross-fade is under way.
    bool IsInTransition() const { return blendDuration > 0 && blendElapsed < blendDuration; }

    /// Moves the animator on by dt seconds: time, transitions, then the clip's values. The World's
    /// animation phase calls it; a test may too.
    void Advance(float dt);
    /// Takes this animator's position offsets out of its targets' anchored positions until the next
    /// Advance (the World's input phase calls it).
    void LiftOffsets();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimatorSystem;

    // An object the clips animate, found by its path below the animator's object.
    struct Target {
        std::string path;
        Ref<GameObject> object;
        Ref<Graphic> graphic;
        Ref<Image> image;
        Vector2 offset;   // the clip's offset for the object
        Vector2 applied;  // the part of the object's anchored position that is this animator's offset
        bool everFound = false;
        bool warned = false;
    };

    bool EnsureBound();
    void Bind();
    // The parameter's index, after a warning when there is none of that name and type.
    int Parameter(std::string_view name, bool trigger, const char* operation);
    void EnterState(int state, float blend);
    int ChooseTransition() const;
    void Evaluate();
    Target* Resolve(int target);
    ClipValue ReadCurrent(Target& target, const ClipTrack& track);
    void Apply(Target& target, const ClipTrack& track, const ClipValue& value);
    // Puts the targets' current offsets into their anchored positions.
    void SettleOffsets();

    const AnimatorController* bound = nullptr;
    std::vector<char> values;  // one per parameter: a set trigger or a true bool
    std::vector<Target> targets;
    std::vector<int> trackTargets;     // for every track of every state, its target
    std::vector<int> stateFirstTrack;  // per state, where its tracks start in trackTargets
    std::vector<ClipValue> blendFrom;  // per track of the current state, the value a cross-fade starts from
    int state = -1;
    double stateTime = 0;
    bool endWritten = false;  // a one-shot clip has written its last values
    float blendDuration = 0;
    float blendElapsed = 0;

    AnimatorSystem* system = nullptr;
    int systemSlot = -1;
};

}  // namespace platform
