#pragma once
// The audio callback's work with a game's traffic: each buffer brings starts, stops, volume and pitch
// changes, group gains and groups placed in the tree, and voices end and are reused; the callback renders the
// buffer and copies it to the recorder's ring. Heap allocations and lock operations are counted inside the
// callback's part only (goal: none).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SpscRing.h"
#include "platform/audio/VoiceMixer.h"

namespace bench {

class MixerTraffic {
public:
    static constexpr int BUFFER = 512;

    MixerTraffic();
    /// One buffer: this buffer's commands sent from the main thread's side, the callback (counted), then
    /// the main thread again (messages read, the recorder's ring drained).
    void Buffer();

    std::uint64_t Buffers() const { return buffers; }
    std::uint64_t CallbackAllocations() const { return allocations; }
    std::uint64_t CallbackLocks() const { return locks; }

private:
    void SendCommands();

    std::vector<std::unique_ptr<platform::AudioClip>> loops;
    std::unique_ptr<platform::VoiceMixer> mixer;
    std::unique_ptr<platform::SpscRing<float, (1 << 18)>> tap;
    std::vector<float> out;
    std::vector<float> drain;
    std::uint64_t allocations = 0, locks = 0, buffers = 0;
    std::int64_t now = 0;
    int next = 0;
};

}  // namespace bench
