#include "platform/audio/AudioMixer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

struct GroupEntry {
    std::string name;
    int parent;  // index into the entry list; -1 for the root
    float volume;
};
struct ParameterEntry {
    std::string name;
    std::string group;
    float value;
};

void ReadGroup(const nlohmann::json& j, int parent, std::vector<GroupEntry>& out) {
    if (!j.is_object())
        throw std::runtime_error("a group must be an object");
    if (!j.contains("name") || !j["name"].is_string())
        throw std::runtime_error("a group has no name");
    GroupEntry entry{j["name"].get<std::string>(), parent, j.value("volume", 0.0f)};
    if (entry.name.empty() || entry.name.find('/') != std::string::npos) {
        throw std::runtime_error("bad group name \"" + entry.name + "\"");
    }
    for (const auto& g : out) {
        if (g.name == entry.name)
            throw std::runtime_error("two groups named \"" + entry.name + "\"");
    }
    if (static_cast<int>(out.size()) >= VoiceMixer::MAX_GROUPS) {
        throw std::runtime_error("more than " + std::to_string(VoiceMixer::MAX_GROUPS) + " groups");
    }
    out.push_back(entry);
    const int self = static_cast<int>(out.size()) - 1;
    if (j.contains("children")) {
        if (!j["children"].is_array())
            throw std::runtime_error("children must be a list");
        for (const auto& child : j["children"])
            ReadGroup(child, self, out);
    }
}

}  // namespace

AudioMixer::AudioMixer(AudioEngine* engine) : engine(engine) {
    groups.push_back(std::make_unique<AudioMixerGroup>());
    groups.front()->name = "Master";
    groups.front()->mixer = this;
}

std::unique_ptr<AudioMixer> AudioMixer::Alias(AudioMixer* target) {
    auto alias = std::make_unique<AudioMixer>(nullptr);
    alias->target = target != nullptr && target->target != nullptr ? target->target : target;
    return alias;
}

void AudioMixer::BuildDefault() {
    if (target != nullptr)
        return target->BuildDefault();
    LoadJson(R"({
        "groups": { "name": "Master", "children": [ { "name": "Music" }, { "name": "Sfx" } ] },
        "parameters": [
            { "name": "MasterVolume", "group": "Master" },
            { "name": "SfxVolume", "group": "Sfx" },
            { "name": "MusicVolume", "group": "Music" } ]
    })",
             "the built-in mixer");
}

bool AudioMixer::Load(const std::string& path) {
    if (target != nullptr)
        return target->Load(path);
    std::string text;
    if (!ReadTextFile(path, text)) {
        Log::Error("AudioMixer => cannot load \"{0}\": file not found", path);
        return false;
    }
    return LoadJson(text, path);
}

bool AudioMixer::LoadJson(std::string_view text, const std::string& source) {
    if (target != nullptr)
        return target->LoadJson(text, source);
    std::vector<GroupEntry> groupEntries;
    std::vector<ParameterEntry> parameterEntries;
    try {
        const auto j = nlohmann::json::parse(text);
        if (!j.is_object() || !j.contains("groups"))
            throw std::runtime_error("no \"groups\"");
        ReadGroup(j["groups"], -1, groupEntries);
        if (j.contains("parameters")) {
            if (!j["parameters"].is_array())
                throw std::runtime_error("parameters must be a list");
            for (const auto& p : j["parameters"]) {
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("group") ||
                    !p["group"].is_string()) {
                    throw std::runtime_error("a parameter needs a name and a group");
                }
                ParameterEntry entry{p["name"].get<std::string>(), p["group"].get<std::string>(),
                                     std::clamp(p.value("value", 0.0f), MIN_DECIBELS, MAX_DECIBELS)};
                const bool known = std::any_of(groupEntries.begin(), groupEntries.end(),
                                               [&](const GroupEntry& g) { return g.name == entry.group; });
                if (!known) {
                    throw std::runtime_error("parameter \"" + entry.name + "\" names no group \"" +
                                             entry.group + "\"");
                }
                for (const auto& other : parameterEntries) {
                    if (other.name == entry.name) {
                        throw std::runtime_error("two parameters named \"" + entry.name + "\"");
                    }
                }
                parameterEntries.push_back(entry);
            }
        }
    } catch (const std::exception& e) {
        Log::Error("AudioMixer => cannot load \"{0}\": {1}", source, e.what());
        return false;
    }

    // Reuse the group objects of the same name, so that sources routed to them stay routed; the root is
    // always bus 0. Groups the new asset drops stay, hung off the master.
    std::vector<AudioMixerGroup*> byEntry(groupEntries.size(), nullptr);
    byEntry[0] = groups.front().get();
    byEntry[0]->name = groupEntries[0].name;
    for (std::size_t i = 1; i < groupEntries.size(); ++i) {
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (groups[g]->name == groupEntries[i].name)
                byEntry[i] = groups[g].get();
        }
    }
    for (std::size_t i = 1; i < groupEntries.size(); ++i) {
        if (byEntry[i] != nullptr)
            continue;
        if (static_cast<int>(groups.size()) >= VoiceMixer::MAX_GROUPS) {
            Log::Error("AudioMixer => cannot load \"{0}\": more than {1} groups over its loads", source,
                       VoiceMixer::MAX_GROUPS);
            return false;
        }
        groups.push_back(std::make_unique<AudioMixerGroup>());
        groups.back()->name = groupEntries[i].name;
        groups.back()->mixer = this;
        groups.back()->index = static_cast<int>(groups.size()) - 1;
        byEntry[i] = groups.back().get();
    }
    for (auto& g : groups) {
        if (g->index != 0)
            g->parent = groups.front().get();
        g->volume = 0.0f;
    }
    for (std::size_t i = 0; i < groupEntries.size(); ++i) {
        byEntry[i]->volume = groupEntries[i].volume;
        if (i > 0)
            byEntry[i]->parent = byEntry[static_cast<std::size_t>(groupEntries[i].parent)];
    }
    parameters.clear();
    for (const auto& p : parameterEntries) {
        AudioMixerGroup* group = nullptr;
        for (std::size_t i = 0; i < groupEntries.size(); ++i) {
            if (groupEntries[i].name == p.group)
                group = byEntry[i];
        }
        parameters.push_back(Parameter{p.name, group, p.value});
    }
    SendAll();
    return true;
}

void AudioMixer::SendAll() {
    if (engine == nullptr)
        return;
    engine->UseMixer(this);
    for (const auto& g : groups) {
        if (g->parent != nullptr)
            engine->SendGroupParent(g->index, g->parent->index);
    }
    for (const auto& g : groups)
        SendGain(*g);
}

void AudioMixer::SendGain(const AudioMixerGroup& group) {
    // A mixer that is not the one driving the engine keeps its values to itself.
    if (engine != nullptr && &engine->Mixer() == this)
        engine->SendGroupGain(group.index, GroupDecibels(group));
}

float AudioMixer::GroupDecibels(const AudioMixerGroup& group) const {
    if (target != nullptr)
        return target->GroupDecibels(group);
    float db = group.volume;
    for (const auto& p : parameters) {
        if (p.group == &group)
            db += p.value;
    }
    return std::clamp(db, MIN_DECIBELS, MAX_DECIBELS);
}

const AudioMixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    if (target != nullptr)
        return target->FindGroup(nameOrPath);
    for (const auto& g : groups) {
        if (g->name == nameOrPath)
            return g.get();
    }
    // "Master/Sfx": walk up from each candidate comparing names.
    for (const auto& g : groups) {
        std::string path = g->name;
        for (const AudioMixerGroup* p = g->parent; p != nullptr; p = p->parent)
            path = p->name + "/" + path;
        if (path == nameOrPath)
            return g.get();
    }
    return nullptr;
}

std::vector<const AudioMixerGroup*> AudioMixer::Groups() const {
    if (target != nullptr)
        return target->Groups();
    std::vector<const AudioMixerGroup*> out;
    for (const auto& g : groups)
        out.push_back(g.get());
    return out;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    if (target != nullptr)
        return target->SetFloat(name, decibels);
    for (auto& p : parameters) {
        if (p.name != name)
            continue;
        p.value = std::clamp(decibels, MIN_DECIBELS, MAX_DECIBELS);
        SendGain(*p.group);
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    if (target != nullptr)
        return target->GetFloat(name, decibels);
    for (const auto& p : parameters) {
        if (p.name == name) {
            decibels = p.value;
            return true;
        }
    }
    return false;
}

std::vector<std::string> AudioMixer::ParameterNames() const {
    if (target != nullptr)
        return target->ParameterNames();
    std::vector<std::string> out;
    for (const auto& p : parameters)
        out.push_back(p.name);
    return out;
}

}  // namespace platform
