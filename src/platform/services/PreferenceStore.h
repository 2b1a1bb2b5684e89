#pragma once
#include <string>

namespace platform {

class World;

// What the game remembers between runs: ints and floats under string keys, each read with a default.
// Ints and floats live apart: a key stored as an int reads as the default when asked for a float.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    /// The stored int, or defaultValue when the key was never stored as an int.
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    /// Visible to every later read at once; reaches persistent storage with the next Save.
    virtual void SetInt(const std::string& key, int value) = 0;
    /// The stored float, or defaultValue when the key was never stored as a float.
    virtual float GetFloat(const std::string& key, float defaultValue) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    /// Writes everything stored so far to persistent storage.
    virtual void Save() = 0;

    /// The World's store; a World without one (a bare test) keeps its values in memory for its lifetime.
    static PreferenceStore& Of(World& world);
};

}  // namespace platform
