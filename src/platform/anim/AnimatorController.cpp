#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/Reflector.h"

namespace platform {

namespace {

std::string Join(const std::string& place, const std::string& key) {
    return place.empty() ? key : place + "/" + key;
}

void ReportUnknownFields(const nlohmann::json& j, std::initializer_list<std::string_view> known,
                         LoadContext& context, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            context.Error(Join(where, it.key()), "unknown field");
}

// The array under key, or null when it is absent; an error when it is there but not an array.
const nlohmann::json* ListField(const nlohmann::json& j, const char* key, LoadContext& context) {
    auto it = j.find(key);
    if (it == j.end())
        return nullptr;
    if (!it->is_array()) {
        context.Error(key, "expected a list");
        return nullptr;
    }
    return &*it;
}

const nlohmann::json* StringField(const nlohmann::json& j, const char* key, LoadContext& context,
                                  const std::string& where) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        context.Error(where + "/" + key, "expected a name");
        return nullptr;
    }
    return &*it;
}

}  // namespace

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

std::unique_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& file, Assets* assets) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(file + ": does not parse: " + e.what());
        return nullptr;
    }
    LoadContext context(file, assets);
    if (!json.is_object()) {
        context.Error("", "expected a controller { \"parameters\", \"states\", \"transitions\" }");
        return nullptr;
    }
    ReportUnknownFields(json, {"parameters", "states", "defaultState", "transitions"}, context, "");
    auto controller = std::make_unique<AnimatorController>();

    if (const nlohmann::json* list = ListField(json, "parameters", context)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& p = (*list)[i];
            std::string where = "parameters/" + std::to_string(i);
            if (!p.is_object()) {
                context.Error(where, "expected a parameter { \"name\", \"type\" }");
                continue;
            }
            ReportUnknownFields(p, {"name", "type", "default"}, context, where);
            const nlohmann::json* name = StringField(p, "name", context, where);
            if (!name)
                continue;
            AnimatorParameter parameter;
            parameter.name = name->get<std::string>();
            if (controller->FindParameter(parameter.name) >= 0) {
                context.Error(where + "/name", "a second parameter \"" + parameter.name + "\"");
                continue;
            }
            auto type = p.find("type");
            std::string typeName = type != p.end() && type->is_string() ? type->get<std::string>() : "";
            if (typeName == "trigger") {
                parameter.type = AnimatorParameterType::TRIGGER;
            } else if (typeName == "bool") {
                parameter.type = AnimatorParameterType::BOOL;
            } else {
                context.Error(where + "/type", "expected \"trigger\" or \"bool\"");
                continue;
            }
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean())
                    parameter.defaultValue = d->get<bool>();
                else
                    context.Error(where + "/default", "expected true or false");
            }
            controller->parameters.push_back(std::move(parameter));
        }
    }

    if (const nlohmann::json* list = ListField(json, "states", context)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& s = (*list)[i];
            std::string where = "states/" + std::to_string(i);
            if (!s.is_object()) {
                context.Error(where, "expected a state { \"name\", \"clip\" }");
                continue;
            }
            ReportUnknownFields(s, {"name", "clip", "speed"}, context, where);
            const nlohmann::json* name = StringField(s, "name", context, where);
            if (!name)
                continue;
            AnimatorState state;
            state.name = name->get<std::string>();
            if (controller->FindState(state.name) >= 0) {
                context.Error(where + "/name", "a second state \"" + state.name + "\"");
                continue;
            }
            if (auto speed = s.find("speed"); speed != s.end()) {
                if (speed->is_number() && speed->get<float>() >= 0)
                    state.speed = speed->get<float>();
                else
                    context.Error(where + "/speed", "expected a speed, 0 or more");
            }
            if (auto clip = s.find("clip"); clip != s.end() && !clip->is_null()) {
                if (clip->is_string()) {
                    std::string path = clip->get<std::string>();
                    state.clip = assets ? assets->Load<AnimationClip>(path) : nullptr;
                    if (!state.clip)
                        context.Error(where + "/clip", "cannot load the clip \"" + path + "\"");
                } else {
                    auto own = AnimationClip::FromJson(*clip, context, where + "/clip");
                    state.clip = own.get();
                    if (own)
                        controller->ownClips.push_back(std::move(own));
                }
            }
            controller->states.push_back(std::move(state));
        }
    }
    if (controller->states.empty()) {
        context.Error("states", "a controller needs at least one state");
        return nullptr;
    }

    if (auto d = json.find("defaultState"); d != json.end()) {
        int index = d->is_string() ? controller->FindState(d->get<std::string>()) : -1;
        if (index < 0)
            context.Error("defaultState", "no state " + d->dump() + "; the first state is the default");
        else
            controller->defaultState = index;
    }

    if (const nlohmann::json* list = ListField(json, "transitions", context)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& t = (*list)[i];
            std::string where = "transitions/" + std::to_string(i);
            if (!t.is_object()) {
                context.Error(where, "expected a transition { \"from\", \"to\", \"conditions\" }");
                continue;
            }
            ReportUnknownFields(t, {"from", "to", "conditions", "exitTime", "duration", "toSelf"}, context,
                                where);
            AnimatorTransition transition;
            bool usable = true;
            const nlohmann::json* from = StringField(t, "from", context, where);
            const nlohmann::json* to = StringField(t, "to", context, where);
            if (!from || !to)
                continue;
            if (from->get<std::string>() != "*") {
                transition.from = controller->FindState(from->get<std::string>());
                if (transition.from < 0) {
                    context.Error(where + "/from", "unknown state \"" + from->get<std::string>() + "\"");
                    usable = false;
                }
            }
            transition.to = controller->FindState(to->get<std::string>());
            if (transition.to < 0) {
                context.Error(where + "/to", "unknown state \"" + to->get<std::string>() + "\"");
                usable = false;
            }
            if (auto c = t.find("conditions"); c != t.end()) {
                if (!c->is_array()) {
                    context.Error(where + "/conditions", "expected a list of conditions");
                    usable = false;
                } else {
                    for (std::size_t k = 0; k < c->size(); ++k) {
                        const nlohmann::json& cj = (*c)[k];
                        std::string at = where + "/conditions/" + std::to_string(k);
                        AnimatorCondition condition;
                        auto trigger = cj.is_object() ? cj.find("trigger") : cj.end();
                        auto flag = cj.is_object() ? cj.find("bool") : cj.end();
                        if (!cj.is_object() || (trigger == cj.end()) == (flag == cj.end())) {
                            context.Error(
                                at, "expected { \"trigger\": NAME } or { \"bool\": NAME, \"value\": true }");
                            usable = false;
                            continue;
                        }
                        bool isTrigger = trigger != cj.end();
                        ReportUnknownFields(cj, {isTrigger ? "trigger" : "bool", "value"}, context, at);
                        const nlohmann::json& name = isTrigger ? *trigger : *flag;
                        std::string field = isTrigger ? "trigger" : "bool";
                        int index =
                            name.is_string() ? controller->FindParameter(name.get<std::string>()) : -1;
                        if (index < 0) {
                            context.Error(at + "/" + field, "unknown parameter " + name.dump());
                            usable = false;
                            continue;
                        }
                        const AnimatorParameterType wanted =
                            isTrigger ? AnimatorParameterType::TRIGGER : AnimatorParameterType::BOOL;
                        if (controller->parameters[index].type != wanted) {
                            context.Error(at + "/" + field,
                                          "the parameter " + name.dump() + " is not a " + field);
                            usable = false;
                            continue;
                        }
                        condition.parameter = index;
                        if (isTrigger) {
                            condition.kind = AnimatorCondition::Kind::TRIGGER;
                            if (cj.contains("value")) {
                                context.Error(at + "/value", "a trigger condition has no value");
                                usable = false;
                                continue;
                            }
                        } else {
                            auto value = cj.find("value");
                            if (value == cj.end() || !value->is_boolean()) {
                                context.Error(at + "/value", "expected true or false");
                                usable = false;
                                continue;
                            }
                            condition.kind = value->get<bool>() ? AnimatorCondition::Kind::IS_TRUE
                                                                : AnimatorCondition::Kind::IS_FALSE;
                        }
                        transition.conditions.push_back(condition);
                    }
                }
            }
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
            if (auto s = t.find("toSelf"); s != t.end()) {
                if (s->is_boolean())
                    transition.toSelf = s->get<bool>();
                else
                    context.Error(where + "/toSelf", "expected true or false");
            }
            if (usable && transition.conditions.empty() && !transition.hasExitTime) {
                // It would be taken on every tick.
                context.Error(where, "a transition needs a condition or an exit time");
                usable = false;
            }
            if (usable)
                controller->transitions.push_back(std::move(transition));
        }
    }
    return controller;
}

std::unique_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& fullPath,
                                                                 Assets& assets) {
    std::string text;
    if (!ReadTextFile(fullPath, text)) {
        Log::Error(fullPath + ": cannot be read");
        return nullptr;
    }
    return Parse(text, fullPath, &assets);
}

PLATFORM_REGISTER_ASSET_LOADER(AnimatorController, AnimatorController::LoadFile);

}  // namespace platform
