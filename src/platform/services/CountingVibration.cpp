/*
 * Each Vibrate call only adds one to a counter.
 */
#include "platform/services/CountingVibration.h"

namespace platform {

void CountingVibration::Vibrate() {
    ++count;
}

}  // namespace platform
