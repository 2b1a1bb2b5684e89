/*
 * Turns elapsed time and named parameters into values written on scene objects. Advance, Play and
 * the parameter calls first pass through EnsureBound, which rebuilds the per-animator tables when
 * the controller pointer has changed; state, track and parameter indices have meaning only against
 * those tables. Advance then adds time, takes at most one transition, samples the clip through
 * Evaluate and Apply, and ends with SettleOffsets. Position is the exception to direct writing:
 * Apply only stores an offset, and LiftOffsets and SettleOffsets move it out of and into the
 * object's anchored position.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {
std::string ControllerName(const AnimatorController* c) {
    if (!c)
        return "(none)";
    return c->path.empty() ? "(unnamed)" : "\"" + c->path + "\"";
}
}  // namespace

PLATFORM_REGISTER_COMPONENT(Animator);

Animator::~Animator() {
    if (system)
        system->Remove(*this);
}

void Animator::Reflect(Reflector& r) {
    r.Field("controller", controller);
}

void Animator::OnEnable() {
    AnimatorSystem::Of(GetWorld()).Add(*this);
}

void Animator::OnDisable() {
    if (system)
        system->Remove(*this);
    // Stopped between the input and the animation phase: the object stays where it was drawn.
    SettleOffsets();
}

void Animator::OnDestroy() {
    if (system)
        system->Remove(*this);
}

// --- parameters ----------------------------------------------------------------------------------

int Animator::Parameter(std::string_view name, bool trigger, const char* operation) {
    // Binding comes first because the index returned here goes straight into values, which Bind
    // sizes for the bound controller. Callers treat -1 as "do nothing".
    if (!EnsureBound()) {
        Log::Warning(fmt::format("Animator: {0}(\"{1}\") on {2}: no controller", operation, name,
                                 GetGameObject().GetPath()),
                     &GetGameObject());
        return -1;
    }
    int index = bound->FindParameter(name);
    if (index < 0) {
        Log::Warning(fmt::format("Animator: {0}(\"{1}\") on {2}: the controller {3} has no parameter \"{1}\"",
                                 operation, name, GetGameObject().GetPath(), ControllerName(bound)),
                     &GetGameObject());
        return -1;
    }
    // Triggers and bools share the same storage, so the type check is what keeps them apart:
    // SetBool on a trigger warns and changes nothing.
    bool isTrigger = bound->parameters[index].type == AnimatorParameterType::TRIGGER;
    if (isTrigger != trigger) {
        Log::Warning(fmt::format("Animator: {0}(\"{1}\") on {2}: \"{1}\" is a {3} in the controller {4}",
                                 operation, name, GetGameObject().GetPath(), isTrigger ? "trigger" : "bool",
                                 ControllerName(bound)),
                     &GetGameObject());
        return -1;
    }
    return index;
}

// Setting is not counted: two calls before a transition still leave the value at 1, and one
// transition uses it up.
void Animator::SetTrigger(std::string_view name) {
    int i = Parameter(name, true, "SetTrigger");
    if (i >= 0)
        values[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = Parameter(name, true, "ResetTrigger");
    if (i >= 0)
        values[i] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Parameter(name, false, "SetBool");
    if (i >= 0)
        values[i] = value ? 1 : 0;
}

// False means either that the bool is off or that the lookup failed with a warning. The call may
// bind the controller, so it is not const.
bool Animator::GetBool(std::string_view name) {
    int i = Parameter(name, false, "GetBool");
    return i >= 0 && values[i] != 0;
}

bool Animator::IsTriggerSet(std::string_view name) {
    int i = Parameter(name, true, "IsTriggerSet");
    return i >= 0 && values[i] != 0;
}

// Asks the assigned controller and not the bound one, so it works before the first binding and
// builds no tables. It answers true for triggers and bools alike.
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) >= 0;
}

// --- states --------------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName) {
    if (!EnsureBound()) {
        Log::Warning(fmt::format("Animator: Play(\"{0}\") on {1}: no controller", stateName,
                                 GetGameObject().GetPath()),
                     &GetGameObject());
        return;
    }
    int index = bound->FindState(stateName);
    if (index < 0) {
        Log::Warning(fmt::format("Animator: Play(\"{0}\") on {1}: the controller {2} has no state \"{0}\"",
                                 stateName, GetGameObject().GetPath(), ControllerName(bound)),
                     &GetGameObject());
        return;
    }
    // No blend: a fade under way is dropped, and naming the current state restarts it. The next
    // Advance adds its dt before sampling, so at speed 1 and a dt of 0.02 the first values written
    // are those at 0.02 s.
    EnterState(index, 0);
}

const std::string& Animator::CurrentStateName() {
    // Static, so that the returned reference stays valid after the call.
    static const std::string NONE;
    if (!EnsureBound())
        return NONE;
    return bound->states[state].name;
}

// Being const it cannot bind, so it gives 0 until something else has bound the controller.
float Animator::NormalizedTime() const {
    if (!bound || state < 0)
        return 0;
    const AnimationClip* clip = bound->states[state].clip;
    // A state without a clip, or with one of no length, counts as finished. Exit times up to 1
    // pass at once there, and larger ones are never reached.
    if (!clip || clip->length <= 0)
        return 1;
    // Not wrapped: a 2 s clip after 5 s gives 2.5, so an exit time of 2 waits for two full rounds.
    return static_cast<float>(stateTime / clip->length);
}

// --- binding -------------------------------------------------------------------------------------

bool Animator::EnsureBound() {
    // Only the pointers are compared, so changing the bound controller in place does not rebuild
    // the tables. The lift must come before the targets are cleared, since the amount to take out
    // is kept in them.
    if (controller != bound) {
        // Another controller starts from where the game put the objects: the old offsets go.
        LiftOffsets();
        if (controller) {
            Bind();
        } else {
            bound = nullptr;
            state = -1;
            targets.clear();
        }
    }
    return bound != nullptr;
}

// Flattens the tracks of all states into one list and gives each distinct path a single target
// shared between states. With tracks "eye" and "arm" in the first state and "eye" in the second,
// trackTargets is 0, 1, 0 and stateFirstTrack is 0, 2, 3. The controller needs a valid
// defaultState, as it is entered unchecked.
void Animator::Bind() {
    bound = controller;
    values.assign(bound->parameters.size(), 0);
    for (std::size_t i = 0; i < bound->parameters.size(); ++i)
        values[i] = bound->parameters[i].defaultValue ? 1 : 0;
    targets.clear();
    trackTargets.clear();
    stateFirstTrack.clear();
    std::size_t mostTracks = 0;
    for (const AnimatorState& s : bound->states) {
        // Recorded before the clip test, so that a state without a clip also has an entry and the
        // list can be indexed by state.
        stateFirstTrack.push_back(static_cast<int>(trackTargets.size()));
        if (!s.clip)
            continue;
        mostTracks = std::max(mostTracks, s.clip->tracks.size());
        for (const ClipTrack& track : s.clip->tracks) {
            auto it = std::find_if(targets.begin(), targets.end(),
                                   [&](const Target& t) { return t.path == track.path; });
            if (it == targets.end()) {
                targets.push_back({});
                targets.back().path = track.path;
                // Taken again because push_back may have moved the elements and made the old
                // iterator invalid.
                it = targets.end() - 1;
            }
            trackTargets.push_back(static_cast<int>(it - targets.begin()));
        }
    }
    stateFirstTrack.push_back(static_cast<int>(trackTargets.size()));
    // Sized for the state with the most tracks, so EnterState can fill it for any state without
    // resizing.
    blendFrom.assign(mostTracks, ClipValue{});
    state = -1;
    EnterState(bound->defaultState, 0);
}

// Looks the object up again whenever the remembered one is gone or being destroyed. The pointer
// returned leads into targets and lasts only until the next binding.
Animator::Target* Animator::Resolve(int index) {
    Target& t = targets[index];
    GameObject* g = t.object.Get();
    if (g && !g->IsDestroying())
        return &t;
    GameObject& self = GetGameObject();
    // An empty path means the animator's own object.
    g = t.path.empty() ? &self : self.Find(t.path);
    if (!g || g->IsDestroying()) {
        // A target that was there once and has gone is the game's business; one never found is a mistake.
        if (!t.everFound && !t.warned) {
            // Evaluate asks again for every track on every tick, so without this flag a missing
            // object would fill the log.
            t.warned = true;
            Log::Warning(fmt::format("Animator: no object \"{0}\" below {1} for the controller {2}", t.path,
                                     self.GetPath(), ControllerName(bound)),
                         &self);
        }
        return nullptr;
    }
    t.object = g;
    // These belonged to the former object; Apply looks them up again on the new one.
    t.graphic = nullptr;
    t.image = nullptr;
    t.offset = t.applied = {};  // a new object carries none of the offset given to the one before it
    t.everFound = true;
    return &t;
}

// --- playing -------------------------------------------------------------------------------------

void Animator::EnterState(int index, float blend) {
    const AnimationClip* clip = bound->states[index].clip;
    // A state without a clip has no tracks to fade, so the blend is dropped.
    blendDuration = clip ? blend : 0;
    blendElapsed = 0;
    if (blendDuration > 0) {
        const int first = stateFirstTrack[index];
        for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
            const ClipTrack& track = clip->tracks[i];
            // The start values come from the objects as they are now, so a fade that interrupts
            // another continues from the half-blended values. A missing target gets the clip's own
            // first value instead.
            Target* target = Resolve(trackTargets[first + i]);
            blendFrom[i] = target ? ReadCurrent(*target, track) : track.Sample(0);
        }
    }
    state = index;
    stateTime = 0;
    endWritten = false;
}

// Transitions from any state are tried before those of the current state, and within each group
// the first in list order wins.
int Animator::ChooseTransition() const {
    const float played = NormalizedTime();
    const auto& transitions = bound->transitions;
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? AnimatorTransition::ANY_STATE : state;
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const AnimatorTransition& t = transitions[i];
            if (t.from != from)
                continue;
            // Without this, a bool that stays true would restart the state on every tick.
            if (from == AnimatorTransition::ANY_STATE && t.to == state && !t.toSelf)
                continue;
            if (t.hasExitTime && played < t.exitTime)
                continue;
            bool holds = true;
            for (const AnimatorCondition& c : t.conditions) {
                const bool v = values[c.parameter] != 0;
                // TRIGGER and IS_TRUE both need a non-zero value; only IS_FALSE needs zero. A
                // transition with no conditions holds once its exit time has passed.
                if (c.kind == AnimatorCondition::Kind::IS_FALSE ? v : !v) {
                    holds = false;
                    break;
                }
            }
            if (holds)
                return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::Advance(float dt) {
    if (!EnsureBound())
        return;
    stateTime += static_cast<double>(dt) * bound->states[state].speed;
    // The fade runs on plain dt, so it finishes even in a state whose speed is 0. The cap makes
    // the two times equal at the end, which is what IsInTransition tests: 0.15 plus 0.1 in a 0.2 s
    // fade stops at 0.2.
    if (IsInTransition())
        blendElapsed = std::min(blendElapsed + dt, blendDuration);
    const int chosen = ChooseTransition();
    if (chosen >= 0) {
        // The state's values at the time it reached first, so that keys at the very end of a clip
        // (eyes opening again after a blink) are not skipped by the transition they lead to.
        Evaluate();
        const AnimatorTransition& t = bound->transitions[chosen];
        // Only the triggers named by the transition taken are used up. Other triggers stay
        // pending, and bools keep their values.
        for (const AnimatorCondition& c : t.conditions)
            if (c.kind == AnimatorCondition::Kind::TRIGGER)
                values[c.parameter] = 0;
        EnterState(t.to, t.duration);
    }
    // After a transition this writes the new state at time 0 in the same tick; with a fade the
    // weight is then 0, while stepped tracks already switch.
    Evaluate();
    SettleOffsets();
}

// Zeroing applied makes a second call harmless. The offset itself is kept, so SettleOffsets can
// restore it even when no clip writes a new one.
void Animator::LiftOffsets() {
    for (Target& t : targets) {
        GameObject* g = t.object.Get();
        if (!g || g->IsDestroying())
            continue;
        g->GetTransform().anchoredPosition -= t.applied;
        t.applied = {};
    }
}

// Adds only the difference, so it is right with or without a lift before it. An object at 100 with
// 10 applied is lifted to 90, the game moves it to 95, and an offset of 12 puts it at 107;
// unlifted, it would simply move by 2.
void Animator::SettleOffsets() {
    for (Target& t : targets) {
        GameObject* g = t.object.Get();
        if (!g || g->IsDestroying())
            continue;
        g->GetTransform().anchoredPosition += t.offset - t.applied;
        t.applied = t.offset;
    }
}

void Animator::Evaluate() {
    const AnimationClip* clip = bound->states[state].clip;
    if (!clip)
        return;
    const bool blending = IsInTransition();
    const bool atEnd = !clip->loop && stateTime >= clip->length;
    // During a fade the values still change after the clip has ended, so writing goes on until the
    // fade is over.
    if (atEnd && endWritten && !blending)
        return;
    // A looping 2 s clip at 5 s is sampled at 1 s, and a one-shot clip is held at its length. The
    // length test also keeps fmod from dividing by zero.
    const float t = clip->loop && clip->length > 0
                        ? static_cast<float>(std::fmod(stateTime, clip->length))
                        : static_cast<float>(std::min<double>(stateTime, clip->length));
    const float w = blending ? blendElapsed / blendDuration : 1.0f;
    const int first = stateFirstTrack[state];
    const AnimatorController* playing = bound;
    const int playingState = state;
    for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
        const ClipTrack& track = clip->tracks[i];
        Target* target = Resolve(trackTargets[first + i]);
        if (!target)
            continue;
        ClipValue v = track.Sample(t);
        if (blending && !track.IsStepped())
            v = Lerp(blendFrom[i], v, w);
        Apply(*target, track, v);
        // Switching an object on or off runs the game's hooks, which may play another state or swap
        // the controller: the rest of this clip no longer applies.
        if (bound != playing || state != playingState)
            return;
    }
    // Not set during a fade, so that one unblended pass still writes the exact last values.
    if (atEnd && !blending)
        endWritten = true;
}

// Expects a target that Resolve has just returned. The slots filled must match those Apply reads,
// for example rotation and alpha in x.
ClipValue Animator::ReadCurrent(Target& target, const ClipTrack& track) {
    GameObject& g = *target.object.Get();
    const RectTransform& rt = g.GetTransform();
    Graphic* graphic = target.graphic.Get();
    if (!graphic)
        graphic = g.GetComponent<Graphic>();
    switch (track.property) {
        case ClipProperty::POSITION:
            // The offset and not the anchored position, because position keys are offsets: fading
            // from a place such as 300 would throw the object off by that much.
            return {target.offset.x, target.offset.y, 0, 0, nullptr};
        case ClipProperty::SCALE:
            return {rt.localScale.x, rt.localScale.y, rt.localScale.z, 0, nullptr};
        case ClipProperty::ROTATION:
            return {rt.localRotation, 0, 0, 0, nullptr};
        case ClipProperty::COLOR:
            if (graphic)
                return {graphic->color.r, graphic->color.g, graphic->color.b, graphic->color.a, nullptr};
            break;
        case ClipProperty::ALPHA:
            if (graphic)
                return {graphic->color.a, 0, 0, 0, nullptr};
            break;
        case ClipProperty::SPRITE:
        case ClipProperty::ACTIVE:
            break;
    }
    return track.Sample(0);
}

void Animator::Apply(Target& target, const ClipTrack& track, const ClipValue& v) {
    GameObject& g = *target.object.Get();
    RectTransform& rt = g.GetTransform();
    switch (track.property) {
        case ClipProperty::POSITION:
            target.offset = {v.x, v.y};
            break;  // settled after the clip
        case ClipProperty::SCALE:
            rt.localScale = {v.x, v.y, v.z};
            break;
        case ClipProperty::ROTATION:
            rt.localRotation = v.x;
            break;
        case ClipProperty::COLOR:
        case ClipProperty::ALPHA: {
            Graphic* graphic = target.graphic.Get();
            if (!graphic) {
                graphic = g.GetComponent<Graphic>();
                target.graphic = graphic;
            }
            if (!graphic)
                break;
            // With rgbOnly the object's present alpha is kept, so a colour track and an alpha
            // track can drive the same graphic.
            if (track.property == ClipProperty::ALPHA)
                graphic->color.a = v.x;
            else
                graphic->color = {v.x, v.y, v.z, track.rgbOnly ? graphic->color.a : v.w};
            break;
        }
        case ClipProperty::SPRITE: {
            Image* image = target.image.Get();
            if (!image) {
                image = g.GetComponent<Image>();
                target.image = image;
            }
            if (image)
                image->sprite = v.sprite;
            break;
        }
        case ClipProperty::ACTIVE:
            // Nothing may use target after this call: the hooks it runs can rebind the animator
            // and clear the list the reference points into.
            g.SetActive(v.x >= 0.5f);
            break;
    }
}

}  // namespace platform
