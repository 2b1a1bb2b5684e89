/*
 * Drives a mixer on a single thread, playing both sides in turn: commands are sent, one buffer is
 * rendered and copied to a ring, then messages and ring are emptied. Counting brackets only the
 * render and the copy. A running command number picks the kind, voice and values of each command,
 * so every run sends the same sequence.
 */
#include "MixerTraffic.h"

#include "AllocCounter.h"
#include "LockCounter.h"
#include "SoundSetup.h"

using namespace platform;

namespace bench {

MixerTraffic::MixerTraffic()
    : loops(MakeLoops(64)),
      mixer(std::make_unique<VoiceMixer>(48000)),
      tap(std::make_unique<SpscRing<float, (1 << 18)>>()),
      out(BUFFER * 2),
      drain(BUFFER * 2) {}

void MixerTraffic::SendCommands() {
    for (int k = 0; k < 4; ++k, ++next) {
        AudioCommand c;
        c.voice = static_cast<std::uint16_t>(next % 200);
        // The target falls inside the buffer about to be rendered: command 20 lands 20 * 37 % 512
        // = 228 samples after its start.
        c.targetSample = now + (next * 37) % BUFFER;
        switch (next % 6) {
            case 0:
                c.type = AudioCommand::Type::START;
                c.clip = loops[static_cast<std::size_t>(next % 64)].get();
                c.value = 0.2f;
                c.pitch = 1.0f + (next % 3) * 0.01f;
                c.loop = next % 2 == 0;
                break;
            case 1:
                c.type = AudioCommand::Type::SET_VOLUME;
                c.value = 0.1f;
                break;
            case 2:
                c.type = AudioCommand::Type::SET_PITCH;
                c.pitch = 0.9f;
                break;
            case 3:
                c.type = AudioCommand::Type::STOP;
                break;
            case 4:
                c.type = AudioCommand::Type::SET_GROUP_GAIN;
                c.group = 0;
                c.value = -3.0f;
                break;
            default:  // a mixer asset loaded: a chain of groups placed in the tree, each in the one before
                c.type = AudioCommand::Type::SET_GROUP_PARENT;
                c.group = static_cast<std::uint16_t>(1 + next % 4);
                c.parent = static_cast<std::int16_t>(c.group - 1);
                break;
        }
        mixer->Send(c);
    }
}

void MixerTraffic::Buffer() {
    SendCommands();
    // The allocation count covers the whole process, so it is read right around the callback's
    // part, leaving out what SendCommands did.
    const std::uint64_t allocBefore = AllocationCount();
    const std::uint64_t locksBefore = LockCount();
    CountLocks(true);
    mixer->Render(out.data(), BUFFER);
    tap->TryPushMany(out.data(), out.size());
    CountLocks(false);
    allocations += AllocationCount() - allocBefore;
    locks += LockCount() - locksBefore;
    ++buffers;
    // Moves on by the frames just rendered, so the next commands are stamped for the next buffer.
    now += BUFFER;
    AudioMessage m;
    while (mixer->Receive(m)) {
    }
    // Takes out as many floats as one buffer pushes (1024), so the ring does not fill up however
    // long the run is.
    tap->PopMany(drain.data(), drain.size());
}

}  // namespace bench
