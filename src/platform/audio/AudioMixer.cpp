/*
 * Turns mixer JSON into a tree of volume groups with named decibel parameters, and sends the
 * tree's shape and each group's gain to the engine. The Read functions first fill plain entry
 * lists and check them; LoadJson then maps the entries onto the live groups, which persist from
 * load to load. SendAll makes the mixer the engine's active one, and from then on SetFloat passes
 * single gain changes through SendGain. An alias forwards loads, lookups and parameter access to
 * its target.
 */
#include "platform/audio/AudioMixer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/core/Log.h"
#include "platform/scene/LoadContext.h"

namespace platform {

namespace {

// A group as read, before it is matched with a live group. The depth-first order puts a parent
// ahead of its children: the built-in tree gives Master (-1), Music (0), Sfx (0).
struct GroupEntry {
    std::string name;
    int parent;  // index into the entry list; -1 for the root
    // Decibels, kept as the file has them; only the sum in GroupDecibels is clamped.
    float volume;
};
// An exposed parameter as read. It names its group because the live group may not exist until
// LoadJson has matched or made it.
struct ParameterEntry {
    std::string name;
    std::string group;
    float value;
};

// Reads a number of decibels at object[key] into out when it is there; false after an error line when it is
// not a number.
bool ReadDecibels(const nlohmann::json& object, const char* key, LoadContext& context,
                  const std::string& where, float& out) {
    // A missing key leaves out as the caller set it, which is 0 dB in both callers.
    auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_number()) {
        context.Error(LoadContext::Join(where, key), "expected decibels");
        return false;
    }
    out = it->get<float>();
    return true;
}

// Reads the group j and its children, depth first, into out; false after an error line.
bool ReadGroup(const nlohmann::json& j, int parent, LoadContext& context, const std::string& where,
               std::vector<GroupEntry>& out) {
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) {
        context.Error(where, "a group has no name");
        return false;
    }
    GroupEntry entry{name->get<std::string>(), parent, 0.0f};
    if (!ReadDecibels(j, "volume", context, where, entry.volume))
        return false;
    // The slash is reserved for FindGroup's paths, so a plain name can never be mistaken for one.
    if (entry.name.empty() || entry.name.find('/') != std::string::npos) {
        context.Error(where, "bad group name \"" + entry.name + "\"");
        return false;
    }
    // Names are unique over the whole tree, not just among siblings, because parameters and
    // reloads find a group by its bare name.
    for (const auto& g : out) {
        if (g.name == entry.name) {
            context.Error(where, "two groups named \"" + entry.name + "\"");
            return false;
        }
    }
    // Checked before the push, so the root counts too. As each level adds an entry before it
    // descends, this also bounds the depth of the recursion.
    if (static_cast<int>(out.size()) >= VoiceMixer::MAX_GROUPS) {
        context.Error(where, "more than " + std::to_string(VoiceMixer::MAX_GROUPS) + " groups");
        return false;
    }
    out.push_back(entry);
    // An index rather than a reference, since the children's pushes may reallocate out.
    const int self = static_cast<int>(out.size()) - 1;
    if (j.contains("children")) {
        const nlohmann::json* children = context.List(j, "children", where, "children must be a list");
        return children != nullptr &&
               context.ForEachObject(*children, LoadContext::Join(where, "children"),
                                     "a group must be an object",
                                     [&](const nlohmann::json& child, const std::string& at) {
                                         return ReadGroup(child, self, context, at, out);
                                     });
    }
    return true;
}

// Reads one exposed parameter, whose group must be among groups; false after an error line.
bool ReadParameter(const nlohmann::json& p, const std::vector<GroupEntry>& groups, LoadContext& context,
                   const std::string& where, std::vector<ParameterEntry>& out) {
    auto name = p.find("name");
    auto group = p.find("group");
    if (name == p.end() || !name->is_string() || group == p.end() || !group->is_string()) {
        context.Error(where, "a parameter needs a name and a group");
        return false;
    }
    ParameterEntry entry{name->get<std::string>(), group->get<std::string>(), 0.0f};
    if (!ReadDecibels(p, "value", context, where, entry.value))
        return false;
    entry.value = std::clamp(entry.value, AudioMixer::MIN_DECIBELS, AudioMixer::MAX_DECIBELS);
    // Needs the complete group list, which is why ReadMixer reads the groups before the
    // parameters.
    const bool known =
        std::any_of(groups.begin(), groups.end(), [&](const GroupEntry& g) { return g.name == entry.group; });
    if (!known) {
        context.Error(where, "parameter \"" + entry.name + "\" names no group \"" + entry.group + "\"");
        return false;
    }
    // SetFloat and GetFloat stop at the first match, so a second parameter of the same name could
    // never be reached. Several parameters may still share one group.
    for (const auto& other : out) {
        if (other.name == entry.name) {
            context.Error(where, "two parameters named \"" + entry.name + "\"");
            return false;
        }
    }
    out.push_back(entry);
    return true;
}

// Reads a whole mixer file; false after one error line (a mixer is used whole or not at all).
bool ReadMixer(std::string_view text, LoadContext& context, std::vector<GroupEntry>& groups,
               std::vector<ParameterEntry>& parameters) {
    nlohmann::json j;
    if (!context.Parse(text, j))
        return false;
    // The key is tested first because operator[] on a non-const json object would insert a missing
    // one.
    if (!j.is_object() || !j.contains("groups")) {
        context.FileError("no \"groups\"");
        return false;
    }
    if (!j["groups"].is_object()) {
        context.Error("groups", "a group must be an object");
        return false;
    }
    // There is one root object, not a list, so the root is always entry 0 and the only one with
    // parent -1.
    if (!ReadGroup(j["groups"], -1, context, "groups", groups))
        return false;
    if (!j.contains("parameters"))
        return true;
    const nlohmann::json* list = context.List(j, "parameters", "", "parameters must be a list");
    return list != nullptr &&
           context.ForEachObject(*list, "parameters", "a parameter needs a name and a group",
                                 [&](const nlohmann::json& p, const std::string& at) {
                                     return ReadParameter(p, groups, context, at, parameters);
                                 });
}

}  // namespace

// The root exists from the start, so groups is never empty and LoadJson can take its front.
// Nothing is sent to the engine until a load.
AudioMixer::AudioMixer(AudioEngine* engine) : engine(engine) {
    groups.push_back(std::make_unique<AudioMixerGroup>());
    groups.front()->name = "Master";
    groups.front()->mixer = this;
}

// An alias of an alias points straight at the final target, so a call is forwarded once. The
// target is not owned and has to outlive the alias. A null target gives a mixer that stands alone
// with no engine.
std::unique_ptr<AudioMixer> AudioMixer::Alias(AudioMixer* target) {
    auto alias = std::make_unique<AudioMixer>(nullptr);
    alias->target = target != nullptr && target->target != nullptr ? target->target : target;
    return alias;
}

void AudioMixer::BuildDefault() {
    if (target != nullptr)
        return target->BuildDefault();
    // Goes the same way as a file. No volumes or values are given, so everything starts at 0 dB.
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
    LoadContext context(source, nullptr);
    context.SetLinePrefix("AudioMixer => cannot load \"" + source + "\": ");
    // Reading fills only local lists, so a text that is refused here leaves the groups, the
    // parameters and the engine as they were.
    if (!ReadMixer(text, context, groupEntries, parameterEntries))
        return false;

    // Reuse the group objects of the same name, so that sources routed to them stay routed; the root is
    // always bus 0. Groups the new asset drops stay, hung off the master.
    std::vector<AudioMixerGroup*> byEntry(groupEntries.size(), nullptr);
    // The root is matched by position, not by name: a file whose root is called "Main" renames the
    // existing object, and pointers to it stay good.
    byEntry[0] = groups.front().get();
    byEntry[0]->name = groupEntries[0].name;
    for (std::size_t i = 1; i < groupEntries.size(); ++i) {
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (groups[g]->name == groupEntries[i].name)
                byEntry[i] = groups[g].get();
        }
    }
    // Makes the groups that had no match. With Master, Music and Sfx live, a file with Master, Sfx
    // and Voice keeps Sfx at index 2, adds Voice at 3 and leaves Music at 1.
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
        // The index is both the place in groups and the number the engine knows the group by. It
        // holds for good because groups are never erased or reordered.
        groups.back()->index = static_cast<int>(groups.size()) - 1;
        byEntry[i] = groups.back().get();
    }
    // Everything goes back to 0 dB under the master before the entries are applied, so a group the
    // file drops keeps neither its old gain nor its old parent.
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
    // Parameters are replaced, not merged: values set through SetFloat before a reload are gone.
    parameters.clear();
    for (const auto& p : parameterEntries) {
        AudioMixerGroup* group = nullptr;
        for (std::size_t i = 0; i < groupEntries.size(); ++i) {
            if (groupEntries[i].name == p.group)
                group = byEntry[i];
        }
        // The group is never null here, since ReadParameter accepted only names on the list;
        // SetFloat dereferences it on that ground.
        parameters.push_back(Parameter{p.name, group, p.value});
    }
    SendAll();
    return true;
}

void AudioMixer::SendAll() {
    if (engine == nullptr)
        return;
    // Has to come first, because SendGain stays silent unless this mixer is the engine's active
    // one.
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

// The group's own gain: its volume plus every parameter that points at it, clamped once at the
// end. A volume of -6 with parameters of 2 and -3 gives -7. The parents' gains are not included.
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

// Bare names are tried on all groups before any path; null when neither matches. Groups dropped by
// a later load can still be found.
const AudioMixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    if (target != nullptr)
        return target->FindGroup(nameOrPath);
    for (const auto& g : groups) {
        if (g->name == nameOrPath)
            return g.get();
    }
    // "Master/Sfx": walk up from each candidate comparing names.
    for (const auto& g : groups) {
        // The path is built right up to the root, so for Steps under Sfx "Master/Sfx/Steps"
        // matches and "Sfx/Steps" does not. The walk ends at the root, whose parent is null.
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
        // Sends the group's whole sum rather than this value alone: a volume of -6 with the
        // parameter at -4 goes out as -10.
        SendGain(*p.group);
        return true;
    }
    return false;
}

// Gives the clamped value that is stored, and leaves decibels untouched when the name is unknown.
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
