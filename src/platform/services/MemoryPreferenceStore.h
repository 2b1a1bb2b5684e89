#pragma once
#include <map>
#include <string>

#include "platform/services/PreferenceStore.h"

namespace platform {

// A preference store that forgets everything when it goes; tests use it and check that saves happened.
class MemoryPreferenceStore : public PreferenceStore {
public:
    int GetInt(const std::string& key, int defaultValue) const override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float defaultValue) const override;
    void SetFloat(const std::string& key, float value) override;
    void Save() override;

    /// How many times Save was called.
    int SaveCount() const { return saveCount; }

private:
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    int saveCount = 0;
};

}  // namespace platform
