#pragma once
// AnimatorController: the states, parameters and transitions that an Animator plays, loaded from JSON.
//
//   { "parameters": [ { "name": "Blink_1",   "type": "trigger" },
//                     { "name": "HighLight", "type": "bool", "default": false } ],
//     "defaultState": "Idle",
//     "states": [ { "name": "Idle",   "clip": "anim/guy_idle_clip.json" },
//                 { "name": "Blink",  "clip": { "length": 0.2, "tracks": [
//                     { "path": "Eyes/Closed", "property": "active", "keys": [[0, true], [0.2, false]] }
//                 ] } },
//                 { "name": "Lit",    "clip": "anim/guy_lit_clip.json", "speed": 2 },
//                 { "name": "Rest" } ],
//     "transitions": [
//       { "from": "*",     "to": "Blink", "conditions": [ { "trigger": "Blink_1" } ] },
//       { "from": "Blink", "to": "Idle",  "exitTime": 1 },
//       { "from": "Idle",  "to": "Lit",   "conditions": [ { "bool": "HighLight", "value": true } ] },
//       { "from": "Lit",   "to": "Idle",  "conditions": [ { "bool": "HighLight", "value": false } ],
//         "duration": 0.1 } ] }
//
// "parameters": triggers and bools, each with a default (false unless "default" says true). A trigger
// stays set until a transition that names it is taken (or the game resets it); a bool keeps its value.
// "states": each with a unique name, an optional clip (an asset path of a clip file, or the clip itself
// inline; the format is at the top of AnimationClip.h; a state without a clip animates nothing and counts
// as already at its end) and a speed (default 1, 0 or more) that scales its clip's time.
// "defaultState": where the animator starts; by default the first state.
// "transitions": taken at most one per tick, the "from": "*" ones (any state) first, then those from the
// current state, each in file order; the first whose conditions all hold is taken. A condition is
// { "trigger": NAME } (the trigger is set) or { "bool": NAME, "value": true or false }. "exitTime" (a
// fraction of the clip, 1 = its end; above 1 counts loops of a looping clip) holds a transition back
// until the state has played that far. A transition needs a condition, an exit time or both.
// "duration" (seconds, default 0): 0 jumps; more cross-fades from the values the properties had when the
// transition was taken to the new state's clip (sprites and active switches change at once).
// "toSelf" (default false): whether a "*" transition may restart the state it leads to; without it a
// trigger for the current state stays set until the animator is elsewhere.
//
// Errors (a file that does not parse, an unknown state or parameter, a bad field) are logged with the
// file and the place in it; the element in error is left out and the rest is loaded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Assets.h"

namespace platform {

enum class AnimatorParameterType { TRIGGER, BOOL };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::TRIGGER;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    /// Null for a state that animates nothing.
    const AnimationClip* clip = nullptr;
    float speed = 1;
};

struct AnimatorCondition {
    enum class Kind { TRIGGER, IS_TRUE, IS_FALSE };
    int parameter = 0;
    Kind kind = Kind::TRIGGER;
};

struct AnimatorTransition {
    static constexpr int ANY_STATE = -1;
    int from = ANY_STATE;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float duration = 0;
    bool toSelf = false;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    /// Never empty in a loaded controller.
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    /// The index of a parameter or state by name, or -1.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    /// Parses a controller from text; file names it in error lines; clips given by path are loaded
    /// through assets. Returns null after an error line when the text is not a controller at all.
    static std::unique_ptr<AnimatorController> Parse(const std::string& text, const std::string& file,
                                                     Assets* assets);
    static std::unique_ptr<AnimatorController> LoadFile(const std::string& fullPath, Assets& assets);

private:
    // The parts of Parse, one element of the file each; a faulty element is reported and left out.
    void ReadParameter(const nlohmann::json& p, LoadContext& context, const std::string& where);
    void ReadState(const nlohmann::json& s, LoadContext& context, const std::string& where);
    void ReadDefaultState(const nlohmann::json& json, LoadContext& context);
    void ReadTransition(const nlohmann::json& t, LoadContext& context, const std::string& where);
    /// Adds the transition's conditions; false when one of them is faulty (the transition is not used).
    bool ReadConditions(const nlohmann::json& t, LoadContext& context, const std::string& where,
                        AnimatorTransition& transition) const;
    bool ReadCondition(const nlohmann::json& c, LoadContext& context, const std::string& at,
                       const char* expected, AnimatorCondition& condition) const;

    // Inline clips belong to the controller; clips given by path belong to the asset store.
    std::vector<std::unique_ptr<AnimationClip>> ownClips;
};

}  // namespace platform
