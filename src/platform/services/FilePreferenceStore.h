#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "platform/services/PreferenceStore.h"

namespace platform {

// The preference store on the player's device: the file prefs.json in a data folder, written as
// {"int": {"KEY": 1}, "float": {"KEY": 0.5}}. A save replaces the file in one step, so a kill or power
// cut at any moment leaves the old file or the new one. A damaged file is kept as prefs.json.bad and
// the store starts on the defaults.
class FilePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";

    /// Loads folder/prefs.json. A missing file or folder is a fresh installation; the folder is made on
    /// the first save.
    explicit FilePreferenceStore(const std::filesystem::path& folder);
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    int GetInt(const std::string& key, int defaultValue) const override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float defaultValue) const override;
    void SetFloat(const std::string& key, float value) override;
    /// Writes the file; a failure is logged as an error that names the file.
    void Save() override;
    /// Save, telling whether the new file reached the disk. On false the old file is still in place.
    bool TrySave();

    const std::filesystem::path& FilePath() const { return filePath; }

    /// The user's data folder for this game as SDL gives it (with a trailing separator), or "" when SDL
    /// cannot name one.
    static std::string DefaultFolder();

private:
    void Load();
    /// Fills the maps from the file's text; false, with the reason, when the text is not a valid file.
    bool Parse(const std::string& text, std::string& reason);
    void KeepBadFile(const std::string& reason);
    std::string Serialize() const;

    std::filesystem::path folder;
    std::filesystem::path filePath;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
};

}  // namespace platform
