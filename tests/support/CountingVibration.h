#pragma once
#include "platform/services/Vibration.h"

namespace platform {

// Counts vibrations instead of making them; for tests.
class CountingVibration : public Vibration {
public:
    void Vibrate() override;
    int Count() const { return count; }

private:
    int count = 0;
};

}  // namespace platform
