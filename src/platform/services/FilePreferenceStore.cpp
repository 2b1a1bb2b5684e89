#include "platform/services/FilePreferenceStore.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Log.h"
#include "platform/scene/JsonText.h"
#include "platform/services/FileReplacer.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Written with single-precision numbers, so that 0.1f goes out as "0.1" rather than as the nearest
// double's seventeen digits. Read back as a double and rounded to float, the shortest text gives the
// very same float: a double holds more than twice a float's digits, so the second rounding is exact.
using FloatJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Halfway between the largest float and the next power of two: every double below it in size rounds
// to a finite float, every one at or above it to infinity.
constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;

bool ReadInt(const nlohmann::json& value, int& out) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// An integer is a fine float ("1" for full volume, written by hand); anything else must be a number
// that a float can hold.
bool ReadFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number())
        return false;
    double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) >= FLOAT_OVERFLOW)
        return false;
    out = static_cast<float>(v);
    return true;
}

// The file is two levels deep ({"int": {"KEY": 1}}); a little room above that for a value of the wrong
// shape, so that its warning can still show it.
constexpr int MAX_NESTING = 8;
constexpr std::size_t EXCERPT_LIMIT = 40;
constexpr std::size_t REASON_LIMIT = 300;

// Writes value to out until out reaches EXCERPT_LIMIT. Every level writes a bracket before it goes down,
// so the recursion is no deeper than the limit, and a huge array or string is never walked whole.
void AppendExcerpt(const nlohmann::json& value, std::string& out) {
    auto quoted = [&](const std::string& text) {
        nlohmann::json cut = text.substr(0, EXCERPT_LIMIT);
        out += cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (value.is_object() || value.is_array()) {
        out += value.is_object() ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() < EXCERPT_LIMIT; ++it) {
            if (!first)
                out += ',';
            first = false;
            if (value.is_object()) {
                quoted(it.key());
                out += ':';
            }
            AppendExcerpt(*it, out);
        }
        out += value.is_object() ? '}' : ']';
    } else if (value.is_string()) {
        quoted(value.get_ref<const std::string&>());
    } else {
        out += value.dump();
    }
}

// Whether anything (a file, a folder, a dangling link) stands at path.
bool Occupied(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// The offending value as it stands in the file, cut short so that a huge one cannot flood the log.
std::string Excerpt(const nlohmann::json& value) {
    std::string text;
    AppendExcerpt(value, text);
    return Abridged(text, EXCERPT_LIMIT);
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(const fs::path& folder)
    : folder(folder), filePath(folder / FILE_NAME), lock(folder) {
    lock.Take();
    readsOnly = lock.TakenElsewhere();
    if (readsOnly)
        Log::Warning(
            fmt::format("Another copy of the game is using the data folder {0}: this one reads the "
                        "settings and keeps nothing",
                        folder.string()));
    else if (!lock.Problem().empty())
        Log::Warning(
            fmt::format("Cannot lock the data folder ({0}); saving as if this were the only copy "
                        "of the game",
                        lock.Problem()));
    Load();
}

int FilePreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = ints.find(key);
    return it == ints.end() ? defaultValue : it->second;
}

void FilePreferenceStore::SetInt(const std::string& key, int value) {
    ints[key] = value;
    changedInts.insert(key);
}

float FilePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = floats.find(key);
    return it == floats.end() ? defaultValue : it->second;
}

void FilePreferenceStore::SetFloat(const std::string& key, float value) {
    floats[key] = value;
    changedFloats.insert(key);
}

void FilePreferenceStore::Load() {
    std::error_code ec;
    fs::file_status status = fs::status(filePath, ec);
    if (status.type() == fs::file_type::not_found) {
        RecoverOrStartFresh("");
        return;
    }
    if (ec) {
        LeaveUnreadFile(ec.message());
        return;
    }
    if (!fs::is_regular_file(status)) {
        RecoverOrStartFresh("it is not a regular file");
        return;
    }
    std::string text, reason;
    if (!ReadFile(filePath, text, reason)) {
        LeaveUnreadFile(reason);
        return;
    }
    if (text.size() > MAX_FILE_BYTES) {
        RecoverOrStartFresh(fmt::format("it is larger than {0} bytes", MAX_FILE_BYTES));
        return;
    }
    if (!Parse(text, ints, floats, reason)) {
        // Half a file is worse than none: start on the defaults, as on a fresh installation.
        ints.clear();
        floats.clear();
        RecoverOrStartFresh(text.empty() ? "it is empty" : reason);
        return;
    }
    // Left by saves that were killed before their rename; a newer one may be a save under way.
    if (!readsOnly)
        FileReplacer::RemoveLeftovers(filePath, true);
}

fs::path FilePreferenceStore::ReadNewestWholeTemp(Ints& tempInts, Floats& tempFloats) const {
    fs::path newest;
    fs::file_time_type newestTime{};
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::error_code fileEc;
        const std::optional<fs::path> target = FileReplacer::TargetOf(file);
        if (!target || target->filename() != FILE_NAME ||
            !fs::is_regular_file(fs::symlink_status(file, fileEc)))
            continue;
        const fs::file_time_type time = fs::last_write_time(file, fileEc);
        if (fileEc || (!newest.empty() && time <= newestTime) || FileReplacer::InUse(file))
            continue;
        std::string text, reason;
        Ints i;
        Floats f;
        if (fs::file_size(file, fileEc) > MAX_FILE_BYTES || !ReadFile(file, text, reason) ||
            !Parse(text, i, f, reason))
            continue;
        newest = file;
        newestTime = time;
        tempInts = std::move(i);
        tempFloats = std::move(f);
    }
    return newest;
}

void FilePreferenceStore::RecoverOrStartFresh(const std::string& damage) {
    Ints tempInts;
    Floats tempFloats;
    const fs::path temp = ReadNewestWholeTemp(tempInts, tempFloats);
    if (readsOnly) {
        // Not this copy's files to move: it reads what it can and leaves them as they are.
        if (!temp.empty()) {
            ints = std::move(tempInts);
            floats = std::move(tempFloats);
        }
        if (!damage.empty())
            Log::Warning(fmt::format("The preferences file {0} is damaged ({1}); reading {2}",
                                     filePath.string(), damage,
                                     temp.empty() ? std::string("the defaults") : temp.string()));
        return;
    }
    if (temp.empty()) {
        if (!damage.empty())
            KeepBadFile(damage);
        FileReplacer::RemoveLeftovers(filePath, true);
        return;
    }
    std::error_code ec;
    // An empty file holds nothing to keep aside; a damaged one is kept as it always was.
    if (!damage.empty() && fs::is_regular_file(fs::symlink_status(filePath, ec)) &&
        fs::file_size(filePath, ec) == 0)
        fs::remove(filePath, ec);
    else if (!damage.empty())
        KeepBadFile(damage);
    ints = std::move(tempInts);
    floats = std::move(tempFloats);
    std::string reason;
    if (!FileReplacer::Commit(temp, filePath, reason))
        Log::Error("Could not put the recovered preferences {0} in place of {1}: {2}", temp.string(),
                   filePath.string(), reason);
    Log::Warning(fmt::format(
        "The preferences file {0} was {1}; the settings are recovered from {2}", filePath.string(),
        damage.empty() ? std::string("missing") : "damaged (" + damage + ")", temp.string()));
    FileReplacer::RemoveLeftovers(filePath, true);
}

bool FilePreferenceStore::ReadFile(const fs::path& path, std::string& text, std::string& reason) {
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    // One byte past the limit is enough to know that the file is too large.
    char buffer[64 * 1024];
    std::size_t n;
    while (text.size() <= MAX_FILE_BYTES && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    bool failed = std::ferror(file) != 0;
    if (failed)
        reason = std::strerror(errno);
    std::fclose(file);
    return !failed;
}

bool FilePreferenceStore::Parse(const std::string& text, Ints& ints, Floats& floats, std::string& reason) {
    // Whatever makes the file unusable (a syntax error, a number beyond a double, a nesting too deep, a
    // value of the wrong type) is said, never thrown: the page has no exceptions. The reader's message
    // may quote a huge token: keep it short.
    std::string why;
    if (ParseDocument(text, ints, floats, why))
        return true;
    reason = Abridged(why, REASON_LIMIT);
    return false;
}

bool FilePreferenceStore::ParseDocument(const std::string& text, Ints& ints, Floats& floats,
                                        std::string& why) {
    // The reader builds the tree without recursion; refusing deep nesting as it goes keeps every later
    // walk of the tree (the excerpt, the destructor) shallow too.
    bool tooDeep = false;
    auto bounded = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (depth >= MAX_NESTING && (event == nlohmann::json::parse_event_t::object_start ||
                                     event == nlohmann::json::parse_event_t::array_start))
            tooDeep = true;
        return true;
    };
    nlohmann::json doc;
    if (!ParseJson(text, doc, why, bounded, &tooDeep)) {
        if (tooDeep)
            why = fmt::format("it is nested more than {0} levels deep", MAX_NESTING);
        return false;
    }
    if (!doc.is_object()) {
        why = "the top level is not an object";
        return false;
    }
    for (const auto& [section, values] : doc.items()) {
        bool isInt = section == "int";
        // Not ours: rather keep it aside than drop it unseen with the next save.
        if (!isInt && section != "float") {
            why = fmt::format("unknown section \"{0}\"", Abridged(section, EXCERPT_LIMIT));
            return false;
        }
        if (!values.is_object()) {
            why = fmt::format("\"{0}\" is not an object", section);
            return false;
        }
        for (const auto& [key, value] : values.items()) {
            if (isInt) {
                int v = 0;
                if (!ReadInt(value, v)) {
                    why = fmt::format("\"int\" value of \"{0}\" is not an int: {1}",
                                      Abridged(key, EXCERPT_LIMIT), Excerpt(value));
                    return false;
                }
                ints[key] = v;
            } else {
                float v = 0;
                if (!ReadFloat(value, v)) {
                    why = fmt::format("\"float\" value of \"{0}\" is not a float: {1}",
                                      Abridged(key, EXCERPT_LIMIT), Excerpt(value));
                    return false;
                }
                floats[key] = v;
            }
        }
    }
    return true;
}

fs::path FilePreferenceStore::BadPath(int age) const {
    fs::path path = filePath;
    path += age == 0 ? std::string(".bad") : fmt::format(".bad.{0}", age);
    return path;
}

void FilePreferenceStore::KeepBadFile(const std::string& reason) {
    // The ones kept before move up by one, the oldest beyond the handful goes. A rename never replaces
    // anything here: a name still in the way (a move that failed) stops the shuffle instead.
    std::error_code ec;
    fs::remove_all(BadPath(KEPT_BAD_FILES - 1), ec);
    for (int age = KEPT_BAD_FILES - 2; age >= 0 && !ec; --age) {
        if (!Occupied(BadPath(age)))
            continue;
        if (Occupied(BadPath(age + 1)))
            ec = std::make_error_code(std::errc::file_exists);
        else
            fs::rename(BadPath(age), BadPath(age + 1), ec);
    }
    const fs::path badPath = BadPath(0);
    if (!ec)
        fs::rename(filePath, badPath, ec);
    if (ec) {
        Log::Warning(fmt::format("The preferences file {0} is damaged ({1}); starting on defaults",
                                 filePath.string(), reason));
        Log::Error("Could not keep the damaged preferences file {0} as {1}: {2}", filePath.string(),
                   badPath.string(), ec.message());
        return;
    }
    Log::Warning(
        fmt::format("The preferences file {0} is damaged ({1}); starting on defaults, the file is kept "
                    "as {2}",
                    filePath.string(), reason, badPath.string()));
}

void FilePreferenceStore::LeaveUnreadFile(const std::string& reason) {
    // Nothing says the file is damaged: saving the defaults over it would lose the player's settings.
    keepsSettings = false;
    Log::Warning(fmt::format(
        "Could not read the preferences file {0} ({1}); starting on defaults, and the settings will not be "
        "kept this time",
        filePath.string(), reason));
}

std::string FilePreferenceStore::Serialize() const {
    FloatJson doc = {{"int", FloatJson::object()}, {"float", FloatJson::object()}};
    FloatJson& intSection = doc["int"];
    for (const auto& [key, value] : ints)
        intSection[key] = value;
    FloatJson& floatSection = doc["float"];
    for (const auto& [key, value] : floats) {
        if (!std::isfinite(value)) {
            // JSON has no infinity: written as null it would make the whole file unreadable next time.
            Log::Warning(
                fmt::format("Preference \"{0}\" is not a finite number ({1}) and is not saved to {2}", key,
                            value, filePath.string()));
            continue;
        }
        floatSection[key] = value;
    }
    std::string text = doc.dump(2, ' ', false, FloatJson::error_handler_t::replace);
    text += '\n';
    return text;
}

void FilePreferenceStore::Save() {
    TrySave();
}

bool FilePreferenceStore::TrySave() {
    if (!keepsSettings || (readsOnly && !TakeOver()))
        return false;
    std::string reason;
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            reason = fmt::format("cannot create the folder {0}: {1}", folder.string(), ec.message());
    }
    // A folder made just now: the lock is taken with the first save, unless another copy was quicker.
    if (reason.empty() && !lock.Held() && !lock.TakenElsewhere() && !lock.Take() && lock.TakenElsewhere()) {
        readsOnly = true;
        Log::Warning(
            fmt::format("Another copy of the game is using the data folder {0}: this one keeps "
                        "nothing",
                        folder.string()));
        return false;
    }
    // The rename is atomic, so the file's name always points at one whole file.
    if (reason.empty() && FileReplacer::Write(filePath, Serialize(), reason)) {
        if (!leftoversSwept)
            FileReplacer::RemoveLeftovers(filePath, true);
        leftoversSwept = true;
        return true;
    }
    Log::Error("Could not save the preferences file {0}: {1}", filePath.string(), reason);
    return false;
}

bool FilePreferenceStore::TakeOver() {
    if (!lock.Take())
        return false;
    Ints mineInts;
    Floats mineFloats;
    for (const std::string& key : changedInts)
        mineInts[key] = ints[key];
    for (const std::string& key : changedFloats)
        mineFloats[key] = floats[key];
    readsOnly = false;
    ints.clear();
    floats.clear();
    Load();
    for (const auto& [key, value] : mineInts)
        ints[key] = value;
    for (const auto& [key, value] : mineFloats)
        floats[key] = value;
    Log::Info("The other copy of the game has let go of the data folder {0}: this one keeps the settings now",
              folder.string());
    return keepsSettings;
}

std::string FilePreferenceStore::DefaultFolder(const std::string& organisation,
                                               const std::string& application) {
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!path)
        return "";
    std::string folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace platform
