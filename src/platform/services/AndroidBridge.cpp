/*
 * Reads the running activity from its static field on every call, caching nothing.
 */
#include "platform/services/AndroidBridge.h"

namespace platform {

JavaObject AndroidBridge::CurrentActivity() {
    return GetStaticObjectField(GetClass(PLAYER_ACTIVITY_CLASS), CURRENT_ACTIVITY_FIELD);
}

}  // namespace platform
