/*
 * Each request to vibrate adds one to a counter, with no device involved.
 */
#include "support/CountingVibration.h"

namespace platform {

void CountingVibration::Vibrate() {
    ++count;
}

}  // namespace platform
