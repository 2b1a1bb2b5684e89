#pragma once
// The mixer asset: a tree of groups (Master at the root, Music and Sfx under it at least) and named
// decibel parameters exposed to the game ("MasterVolume", "SfxVolume", "MusicVolume"), each attenuating
// one group. Read from JSON:
//   { "groups": { "name": "Master", "volume": 0, "children": [ { "name": "Music" }, { "name": "Sfx" } ] },
//     "parameters": [ { "name": "MasterVolume", "group": "Master", "value": 0 }, ... ] }
// As an asset ("audio/mixer.json"), loading it makes it the mixer that drives the World's AudioEngine; until
// one is loaded the engine runs its built-in Master / Music / Sfx tree. Every change reaches the voice mixer
// on the current tick's sample and slides over a short ramp, so a slider dragged across its range never
// clicks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"

namespace platform {

class AudioEngine;

class AudioMixer : public Asset {
public:
    /// Kept whoever loads it: the engine drives its groups for the run.
    bool KeptForTheRun() const override { return true; }
    static constexpr float MIN_DECIBELS = -80.0f;
    static constexpr float MAX_DECIBELS = 20.0f;

    /// `engine` receives the groups and gains; with null the mixer is only data.
    explicit AudioMixer(AudioEngine* engine);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// A stand-in that forwards everything to `target` (which must outlive it); what the asset store keeps.
    static std::unique_ptr<AudioMixer> Alias(AudioMixer* target);

    /// The built-in tree: Master with Music and Sfx, and the three volume parameters at 0 dB.
    void BuildDefault();
    /// Reads the asset; on any error logs it with the file and keeps the mixer as it was.
    bool Load(const std::string& path);
    /// The same from JSON text; `source` names it in the error line.
    bool LoadJson(std::string_view text, const std::string& source);

    /// A group by name ("Sfx") or by path from the root ("Master/Sfx"); null when there is none.
    const AudioMixerGroup* FindGroup(std::string_view nameOrPath) const;
    const AudioMixerGroup* Master() const {
        return target != nullptr ? target->Master() : groups.front().get();
    }
    std::vector<const AudioMixerGroup*> Groups() const;

    /// Sets an exposed parameter in decibels (clamped to [-80, 20]); false for an unknown name.
    bool SetFloat(std::string_view name, float decibels);
    /// Reads an exposed parameter; false (and `decibels` untouched) for an unknown name.
    bool GetFloat(std::string_view name, float& decibels) const;
    std::vector<std::string> ParameterNames() const;
    /// The level the group is set to: its own volume plus the parameters that attenuate it.
    float GroupDecibels(const AudioMixerGroup& group) const;

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
        float value;
    };

    void SendAll();
    void SendGain(const AudioMixerGroup& group);

    AudioEngine* engine;
    AudioMixer* target = nullptr;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups;  // index = bus index; never shrinks
    std::vector<Parameter> parameters;
};

}  // namespace platform
