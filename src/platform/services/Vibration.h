#pragma once

namespace platform {

// The device's vibrator: one short buzz on request.
class Vibration {
public:
    virtual ~Vibration() = default;
    /// The platform's default short vibration; nothing at all where there is no vibrator.
    virtual void Vibrate() = 0;
};

}  // namespace platform
