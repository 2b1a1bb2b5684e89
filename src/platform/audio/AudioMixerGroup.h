#pragma once
// One group of the mixer's tree ("Master", "Music", "Sfx", ...): a bus that voices are routed to, with
// its own gain, summed into its parent. Owned by the AudioMixer; pointers to it stay valid as long as the
// mixer lives, across reloads. As an asset ("audio/mixer.json#Sfx" in a template) the asset store holds
// a copy that names the same bus of the same mixer.
#include <string>

#include "platform/scene/Assets.h"

namespace platform {

class AudioMixer;

class AudioMixerGroup : public Asset {
public:
    /// Kept whoever loads it: a group of the engine's mixer.
    bool KeptForTheRun() const override { return true; }
    const std::string& Name() const { return name; }
    /// The bus index in the voice mixer; the master is 0.
    int Index() const { return index; }
    /// Null for the master.
    const AudioMixerGroup* Parent() const { return parent; }
    /// The group's own level in decibels, from the asset; exposed parameters add to it.
    float Volume() const { return volume; }
    /// The mixer the group belongs to.
    const AudioMixer* Mixer() const { return mixer; }

private:
    friend class AudioMixer;

    const AudioMixer* mixer = nullptr;
    std::string name;
    int index = 0;
    const AudioMixerGroup* parent = nullptr;
    float volume = 0.0f;
};

}  // namespace platform
