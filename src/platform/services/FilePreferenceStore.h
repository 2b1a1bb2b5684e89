#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <set>

#include "platform/files/FolderLock.h"
#include "platform/services/PreferenceStore.h"

namespace platform {

// The preference store on the player's device: the file prefs.json in a data folder, written as
// {"int": {"KEY": 1}, "float": {"KEY": 0.5}}. A save replaces the file in one step, so a kill or power
// cut at any moment leaves the old file or the new one. A damaged file is set aside (prefs.json.bad, the
// ones before it moved on to prefs.json.bad.1 and up) and the store starts on the defaults, unless a whole
// temporary file of a save that did not finish holds the settings: then they are recovered from it. A
// file that is fine but cannot be read (permissions, a failing disk) is left alone: the store starts on
// the defaults and does not save over it.
//
// One store writes a folder: the first takes the folder's lock (FolderLock) and keeps it while it lives.
// A store made while another copy of the game holds it reads the settings and saves nothing, until that
// copy lets go: its next save then takes the folder over, on the file as the other copy left it with this
// store's own changes on top. Only the folder's writer touches the files at start; it removes the
// temporaries that killed saves left, but never one newer than the file.
class FilePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";
    /// A larger file is damaged: no preference file comes near it, and reading one would stall the start.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1024 * 1024;
    /// Damaged files kept side by side, the newest as prefs.json.bad; older ones beyond this are dropped.
    static constexpr int KEPT_BAD_FILES = 5;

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
    /// Always false, without a line, when the file could not be read at start (see KeepsSettings) and
    /// while another copy of the game writes the folder (see ReadsOnly).
    bool TrySave();
    /// False when the file was there but could not be read: this run leaves it alone and saves nothing.
    bool KeepsSettings() const { return keepsSettings; }
    /// Another copy of the game writes the folder: this store only reads.
    bool ReadsOnly() const { return readsOnly; }
    /// The folder's lock, held while this store is the folder's writer.
    const FolderLock& Lock() const { return lock; }

    const std::filesystem::path& FilePath() const { return filePath; }

    /// The user's data folder for the game `application` of `organisation` as SDL gives it (with a trailing
    /// separator), or "" when SDL cannot name one.
    static std::string DefaultFolder(const std::string& organisation, const std::string& application);

private:
    using Ints = std::map<std::string, int>;
    using Floats = std::map<std::string, float>;

    void Load();
    /// Reads a whole file into text; false, with the reason, when it cannot be read.
    static bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& reason);
    /// Fills the maps from a file's text; false, with the reason, when the text is not a valid file.
    static bool Parse(const std::string& text, Ints& ints, Floats& floats, std::string& reason);
    /// Parse's work; false with the reason in why, never a throw.
    static bool ParseDocument(const std::string& text, Ints& ints, Floats& floats, std::string& why);
    /// The newest whole temporary beside the file that no writer holds, read into the maps; empty when
    /// there is none.
    std::filesystem::path ReadNewestWholeTemp(Ints& tempInts, Floats& tempFloats) const;
    /// The file is missing or damaged (`damage` says how; empty when missing): the settings come from a
    /// whole temporary when there is one, else the defaults.
    void RecoverOrStartFresh(const std::string& damage);
    /// Takes the folder's lock when the copy that held it has let go, and the file as it left it.
    bool TakeOver();
    void KeepBadFile(const std::string& reason);
    /// Starts on the defaults with the file left where it is and saves turned off for this run.
    void LeaveUnreadFile(const std::string& reason);
    /// prefs.json.bad for age 0, prefs.json.bad.N for older ones.
    std::filesystem::path BadPath(int age) const;
    std::string Serialize() const;

    std::filesystem::path folder;
    std::filesystem::path filePath;
    FolderLock lock;
    bool keepsSettings = true;
    bool readsOnly = false;
    /// Leftovers that were newer than the file at start are older than it after this run's first save.
    bool leftoversSwept = false;
    Ints ints;
    Floats floats;
    /// The keys this run set, laid over the file when it takes the folder over.
    std::set<std::string> changedInts, changedFloats;
};

}  // namespace platform
