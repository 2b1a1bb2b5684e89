#pragma once
// The sound card's clock as the engine reads it in a window: how far the output has played and how far the
// device has pulled the mix. The engine reads its own device's callbacks; a test hands it a trace instead.
#include <cstdint>

namespace platform {

class DeviceClock {
public:
    /// Seconds of output played, smoothed between the device's callbacks; never decreases.
    virtual double Seconds() const = 0;
    /// Frames the device has pulled from the mixer: a command for an earlier sample reaches it too late.
    virtual std::int64_t Pulled() const = 0;
    /// Frames of the buffer the device pulls at a time, when it has changed since the engine was made (the
    /// device opened again with larger ones); 0: the engine's bufferFrames.
    virtual int BufferFrames() const { return 0; }

protected:
    ~DeviceClock() = default;
};

}  // namespace platform
