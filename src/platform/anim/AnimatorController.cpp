/*
 * Builds a controller from JSON and replaces the names in it by indices, so that playing needs no
 * name lookups for transitions. LoadFile reads the text and Parse walks it in a fixed order:
 * parameters, states, the default state, then transitions, which refer to the lists filled before
 * them. A faulty entry is reported through the LoadContext and then dropped or kept with a
 * default, while reading goes on. Parse gives null only when the text does not parse, is not an
 * object or yields no state.
 */
#include "platform/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "platform/scene/LoadContext.h"

namespace platform {

namespace {

// The non-empty string at object[key], or null after an error line.
const nlohmann::json* NameField(const nlohmann::json& object, const char* key, LoadContext& context,
                                const std::string& where) {
    // The pointer returned leads into the parsed JSON, so it must not outlive it.
    auto it = object.find(key);
    // The type test has to come before get, which throws on a value that is not a string.
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        context.Error(LoadContext::Join(where, key), "expected a name");
        return nullptr;
    }
    return &*it;
}

// Reads the boolean at object[key] into out when it is there; an error line when it is not a boolean.
void ReadSwitch(const nlohmann::json& object, const char* key, LoadContext& context, const std::string& where,
                bool& out) {
    // When the field is missing or wrong, out keeps the value the caller gave it, which serves as
    // the default.
    if (auto it = object.find(key); it != object.end()) {
        if (it->is_boolean())
            out = it->get<bool>();
        else
            context.Error(LoadContext::Join(where, key), "expected true or false");
    }
}

}  // namespace

// Gives the position in the list, or -1. While a controller is being read it sees only the
// parameters accepted so far, which is how ReadParameter detects duplicates.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Assets may be null; a clip given by path then cannot be loaded and its state is left without
// one. Errors inside single entries do not make the result null.
std::unique_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& file, Assets* assets) {
    LoadContext context(file, assets);
    nlohmann::json json;
    if (!context.Parse(text, json))
        return nullptr;
    if (!json.is_object()) {
        context.Error("", "expected a controller { \"parameters\", \"states\", \"transitions\" }");
        return nullptr;
    }
    context.ReportUnknownFields(json, {"parameters", "states", "defaultState", "transitions"}, "");
    auto controller = std::make_unique<AnimatorController>();
    AnimatorController& c = *controller;
    if (const nlohmann::json* list = context.List(json, "parameters", ""))
        context.ForEachObject(
            *list, "parameters", "expected a parameter { \"name\", \"type\" }",
            [&](const nlohmann::json& p, const std::string& at) { c.ReadParameter(p, context, at); });
    if (const nlohmann::json* list = context.List(json, "states", ""))
        context.ForEachObject(
            *list, "states", "expected a state { \"name\", \"clip\" }",
            [&](const nlohmann::json& s, const std::string& at) { c.ReadState(s, context, at); });
    // Animator enters the default state on binding without a range check, so a controller with no
    // states must not get out. This also covers a list whose entries were all rejected.
    if (c.states.empty()) {
        context.Error("states", "a controller needs at least one state");
        return nullptr;
    }
    c.ReadDefaultState(json, context);
    // Read last because conditions and end points are looked up by name; any earlier, those names
    // would be unknown.
    if (const nlohmann::json* list = context.List(json, "transitions", ""))
        context.ForEachObject(
            *list, "transitions", "expected a transition { \"from\", \"to\", \"conditions\" }",
            [&](const nlohmann::json& t, const std::string& at) { c.ReadTransition(t, context, at); });
    return controller;
}

// The parameter is appended only after its name and type have passed, so indices count accepted
// entries: if the second of three is rejected, the third gets index 1.
void AnimatorController::ReadParameter(const nlohmann::json& p, LoadContext& context,
                                       const std::string& where) {
    context.ReportUnknownFields(p, {"name", "type", "default"}, where);
    const nlohmann::json* name = NameField(p, "name", context, where);
    if (!name)
        return;
    AnimatorParameter parameter;
    parameter.name = name->get<std::string>();
    // The first of two equal names is kept.
    if (FindParameter(parameter.name) >= 0) {
        context.Error(where + "/name", "a second parameter \"" + parameter.name + "\"");
        return;
    }
    auto type = p.find("type");
    // A missing type, or one that is not a string, ends in the same error below as an unknown
    // word.
    std::string typeName = type != p.end() && type->is_string() ? type->get<std::string>() : "";
    if (typeName == "trigger") {
        parameter.type = AnimatorParameterType::TRIGGER;
    } else if (typeName == "bool") {
        parameter.type = AnimatorParameterType::BOOL;
    } else {
        context.Error(where + "/type", "expected \"trigger\" or \"bool\"");
        return;
    }
    // Allowed for triggers too: one with a true default starts out set when an animator binds. A
    // wrong default is reported, but the parameter is kept.
    ReadSwitch(p, "default", context, where, parameter.defaultValue);
    parameters.push_back(std::move(parameter));
}

// Only a missing or repeated name rejects a state. A bad speed or clip is reported and the state
// stays, since dropping it would also lose every transition that names it.
void AnimatorController::ReadState(const nlohmann::json& s, LoadContext& context, const std::string& where) {
    context.ReportUnknownFields(s, {"name", "clip", "speed"}, where);
    const nlohmann::json* name = NameField(s, "name", context, where);
    if (!name)
        return;
    AnimatorState state;
    state.name = name->get<std::string>();
    if (FindState(state.name) >= 0) {
        context.Error(where + "/name", "a second state \"" + state.name + "\"");
        return;
    }
    if (auto speed = s.find("speed"); speed != s.end()) {
        // Zero is accepted and holds the clip at its start; a negative speed is refused and the
        // default stays.
        if (speed->is_number() && speed->get<float>() >= 0)
            state.speed = speed->get<float>();
        else
            context.Error(where + "/speed", "expected a speed, 0 or more");
    }
    // A null clip means the same as none: the state is valid and animates nothing.
    if (auto clip = s.find("clip"); clip != s.end() && !clip->is_null()) {
        // A string is the path of a clip loaded through the assets; any other value is read as a
        // clip written in place.
        if (clip->is_string()) {
            std::string path = clip->get<std::string>();
            Assets* assets = context.GetAssets();
            state.clip = assets ? assets->Load<AnimationClip>(path) : nullptr;
            if (!state.clip)
                context.Error(where + "/clip", "cannot load the clip \"" + path + "\"");
        } else {
            auto own = AnimationClip::FromJson(*clip, context, where + "/clip");
            // The state holds only a plain pointer, so ownClips has to keep the clip alive. Moving
            // the owner does not move the clip, and the pointer stays good.
            state.clip = own.get();
            if (own)
                ownClips.push_back(std::move(own));
        }
    }
    states.push_back(std::move(state));
}

void AnimatorController::ReadDefaultState(const nlohmann::json& json, LoadContext& context) {
    auto d = json.find("defaultState");
    if (d == json.end())
        return;
    // A value of the wrong type and an unknown name both become -1 and share one error, which is
    // why the message uses dump, able to print any JSON value.
    int index = d->is_string() ? FindState(d->get<std::string>()) : -1;
    if (index < 0)
        context.Error("defaultState", "no state " + d->dump() + "; the first state is the default");
    else
        defaultState = index;
}

// The usable flag stands in for early returns once both names are present, so that one load
// reports all the errors of an entry.
void AnimatorController::ReadTransition(const nlohmann::json& t, LoadContext& context,
                                        const std::string& where) {
    context.ReportUnknownFields(t, {"from", "to", "conditions", "exitTime", "duration", "toSelf"}, where);
    const nlohmann::json* from = NameField(t, "from", context, where);
    const nlohmann::json* to = NameField(t, "to", context, where);
    if (!from || !to)
        return;
    AnimatorTransition transition;
    bool usable = true;
    // "*" leaves from at its initial value and is never looked up, so a state of that name cannot
    // be a starting point. For "to" it has no special meaning.
    if (from->get<std::string>() != "*") {
        transition.from = FindState(from->get<std::string>());
        if (transition.from < 0) {
            context.Error(where + "/from", "unknown state \"" + from->get<std::string>() + "\"");
            usable = false;
        }
    }
    transition.to = FindState(to->get<std::string>());
    if (transition.to < 0) {
        context.Error(where + "/to", "unknown state \"" + to->get<std::string>() + "\"");
        usable = false;
    }
    // ReadConditions stands first on purpose: the other way round, && would skip it after an
    // earlier error and its own errors would go unreported.
    usable = ReadConditions(t, context, where, transition) && usable;
    // A bad exit time rejects the transition, which could otherwise be taken too early; a bad
    // duration below costs only the fade. Values above 1 count rounds of the clip, so 2.5 waits
    // for two and a half.
    if (auto e = t.find("exitTime"); e != t.end()) {
        if (e->is_number() && e->get<float>() >= 0) {
            transition.hasExitTime = true;
            transition.exitTime = e->get<float>();
        } else {
            context.Error(where + "/exitTime", "expected a fraction of the clip, 0 or more");
            usable = false;
        }
    }
    if (auto d = t.find("duration"); d != t.end()) {
        if (d->is_number() && d->get<float>() >= 0)
            transition.duration = d->get<float>();
        else
            context.Error(where + "/duration", "expected seconds, 0 or more");
    }
    ReadSwitch(t, "toSelf", context, where, transition.toSelf);
    // Testing usable first avoids a misleading second error when the list is empty only because
    // its conditions were rejected. An exit time of 0 is enough to pass.
    if (usable && transition.conditions.empty() && !transition.hasExitTime) {
        // It would be taken on every tick.
        context.Error(where, "a transition needs a condition or an exit time");
        usable = false;
    }
    if (usable)
        transitions.push_back(std::move(transition));
}

bool AnimatorController::ReadConditions(const nlohmann::json& t, LoadContext& context,
                                        const std::string& where, AnimatorTransition& transition) const {
    // Leaving the list out is allowed, so that case is settled before List, whose null is treated
    // as a failure.
    if (!t.contains("conditions"))
        return true;
    const nlohmann::json* list = context.List(t, "conditions", where, "expected a list of conditions");
    if (!list)
        return false;
    const char* expected = "expected { \"trigger\": NAME } or { \"bool\": NAME, \"value\": true }";
    // One bad condition spoils the whole transition. If it were merely left out, a transition
    // needing two conditions would be taken on the remaining one alone.
    bool usable = true;
    const bool whole = context.ForEachObject(*list, where + "/conditions", expected,
                                             [&](const nlohmann::json& c, const std::string& at) {
                                                 AnimatorCondition condition;
                                                 if (ReadCondition(c, context, at, expected, condition))
                                                     transition.conditions.push_back(condition);
                                                 else
                                                     usable = false;
                                             });
    return whole && usable;
}

bool AnimatorController::ReadCondition(const nlohmann::json& c, LoadContext& context, const std::string& at,
                                       const char* expected, AnimatorCondition& condition) const {
    auto trigger = c.find("trigger");
    auto flag = c.find("bool");
    // True when both fields are missing or both are present; exactly one of them must be there.
    if ((trigger == c.end()) == (flag == c.end())) {
        context.Error(at, expected);
        return false;
    }
    const bool isTrigger = trigger != c.end();
    context.ReportUnknownFields(c, {isTrigger ? "trigger" : "bool", "value"}, at);
    const nlohmann::json& name = isTrigger ? *trigger : *flag;
    const std::string field = isTrigger ? "trigger" : "bool";
    // The name may be any JSON value here, and one that is not a string is reported as unknown.
    const int index = name.is_string() ? FindParameter(name.get<std::string>()) : -1;
    if (index < 0) {
        context.Error(at + "/" + field, "unknown parameter " + name.dump());
        return false;
    }
    const AnimatorParameterType wanted =
        isTrigger ? AnimatorParameterType::TRIGGER : AnimatorParameterType::BOOL;
    // The kinds must not mix, because Advance clears the value behind a TRIGGER condition once the
    // transition is taken, and a bool would lose its setting.
    if (parameters[static_cast<std::size_t>(index)].type != wanted) {
        context.Error(at + "/" + field, "the parameter " + name.dump() + " is not a " + field);
        return false;
    }
    // The condition may be half filled when a later check fails; the caller keeps it only on true.
    condition.parameter = index;
    auto value = c.find("value");
    if (isTrigger) {
        condition.kind = AnimatorCondition::Kind::TRIGGER;
        if (value == c.end())
            return true;
        context.Error(at + "/value", "a trigger condition has no value");
        return false;
    }
    // A bool condition has no default value: it must say which one it waits for. With false it
    // becomes IS_FALSE, which holds while the stored value is 0.
    if (value == c.end() || !value->is_boolean()) {
        context.Error(at + "/value", "expected true or false");
        return false;
    }
    condition.kind =
        value->get<bool>() ? AnimatorCondition::Kind::IS_TRUE : AnimatorCondition::Kind::IS_FALSE;
    return true;
}

// The full path is also the name given to the LoadContext for its messages. An unreadable file
// gives null before any parsing.
std::unique_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& fullPath,
                                                                 Assets& assets) {
    std::string text;
    if (!LoadContext::ReadText(fullPath, text))
        return nullptr;
    return Parse(text, fullPath, &assets);
}

PLATFORM_REGISTER_ASSET_LOADER(AnimatorController, AnimatorController::LoadFile);

}  // namespace platform
