/*
 * Keeps ints and floats in separate maps, so one key can hold both; a missing key returns the
 * caller's default without being stored.
 */
#include "platform/services/MemoryPreferenceStore.h"

namespace platform {

int MemoryPreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = ints.find(key);
    return it == ints.end() ? defaultValue : it->second;
}

void MemoryPreferenceStore::SetInt(const std::string& key, int value) {
    ints[key] = value;
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = floats.find(key);
    return it == floats.end() ? defaultValue : it->second;
}

void MemoryPreferenceStore::SetFloat(const std::string& key, float value) {
    floats[key] = value;
}

void MemoryPreferenceStore::Save() {
    // The setters have already updated the maps, so only the call is counted.
    ++saveCount;
}

}  // namespace platform
