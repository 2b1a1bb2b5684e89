#include "platform/services/FilePreferenceStore.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/DiskSync.h"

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

// The offending value as it stands in the file, cut short so that a huge one cannot flood the log.
std::string Excerpt(const nlohmann::json& value) {
    constexpr std::size_t LIMIT = 40;
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > LIMIT) {
        text.resize(LIMIT);
        text += "...";
    }
    return text;
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(const fs::path& folder)
    : folder(folder), filePath(folder / FILE_NAME) {
    Load();
}

int FilePreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = ints.find(key);
    return it == ints.end() ? defaultValue : it->second;
}

void FilePreferenceStore::SetInt(const std::string& key, int value) {
    ints[key] = value;
}

float FilePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = floats.find(key);
    return it == floats.end() ? defaultValue : it->second;
}

void FilePreferenceStore::SetFloat(const std::string& key, float value) {
    floats[key] = value;
}

void FilePreferenceStore::Load() {
    std::error_code ec;
    fs::file_status status = fs::status(filePath, ec);
    if (status.type() == fs::file_type::not_found)
        return;
    if (ec) {
        // Not even its kind can be read, so it cannot be moved aside either; a save will say more.
        Log::Warning(fmt::format("Could not read the preferences file {0} ({1}); starting on defaults",
                                 filePath.string(), ec.message()));
        return;
    }
    if (!fs::is_regular_file(status)) {
        KeepBadFile("it is not a regular file");
        return;
    }
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        KeepBadFile(fmt::format("it cannot be opened: {0}", std::strerror(errno)));
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        KeepBadFile("it cannot be read");
        return;
    }
    std::string reason;
    if (!Parse(text, reason)) {
        // Half a file is worse than none: start on the defaults, as on a fresh installation.
        ints.clear();
        floats.clear();
        KeepBadFile(reason);
    }
}

bool FilePreferenceStore::Parse(const std::string& text, std::string& reason) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        reason = e.what();
        return false;
    }
    if (!doc.is_object()) {
        reason = "the top level is not an object";
        return false;
    }
    for (const auto& [section, values] : doc.items()) {
        bool isInt = section == "int";
        if (!isInt && section != "float") {
            // Not ours: rather keep it aside than drop it unseen with the next save.
            reason = fmt::format("unknown section \"{0}\"", section);
            return false;
        }
        if (!values.is_object()) {
            reason = fmt::format("\"{0}\" is not an object", section);
            return false;
        }
        for (const auto& [key, value] : values.items()) {
            if (isInt) {
                int v = 0;
                if (!ReadInt(value, v)) {
                    reason = fmt::format("\"int\" value of \"{0}\" is not an int: {1}", key, Excerpt(value));
                    return false;
                }
                ints[key] = v;
            } else {
                float v = 0;
                if (!ReadFloat(value, v)) {
                    reason =
                        fmt::format("\"float\" value of \"{0}\" is not a float: {1}", key, Excerpt(value));
                    return false;
                }
                floats[key] = v;
            }
        }
    }
    return true;
}

void FilePreferenceStore::KeepBadFile(const std::string& reason) {
    fs::path badPath = filePath;
    badPath += ".bad";
    std::error_code ec;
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
    std::string reason;
    fs::path tempPath = filePath;
    tempPath += ".tmp";
    auto fail = [&](bool removeTemp) {
        if (removeTemp) {
            std::error_code ignored;
            fs::remove(tempPath, ignored);
        }
        Log::Error("Could not save the preferences file {0}: {1}", filePath.string(), reason);
        return false;
    };

    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            reason = fmt::format("cannot create the folder {0}: {1}", folder.string(), ec.message());
            return fail(false);
        }
    }

    // The new contents go to a temporary file that is on the disk before it replaces the old one; the
    // rename is atomic, so the file's name always points at one whole file.
    std::string text = Serialize();
    std::FILE* file = std::fopen(tempPath.string().c_str(), "wb");
    if (!file) {
        reason = fmt::format("cannot create {0}: {1}", tempPath.string(), std::strerror(errno));
        return fail(false);
    }
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        reason = fmt::format("cannot write {0}: {1}", tempPath.string(), std::strerror(errno));
        std::fclose(file);
        return fail(true);
    }
    std::string syncReason;
    if (!DiskSync::FlushFile(file, syncReason)) {
        reason = fmt::format("cannot flush {0}: {1}", tempPath.string(), syncReason);
        std::fclose(file);
        return fail(true);
    }
    if (std::fclose(file) != 0) {
        reason = fmt::format("cannot close {0}: {1}", tempPath.string(), std::strerror(errno));
        return fail(true);
    }
    std::error_code ec;
    fs::rename(tempPath, filePath, ec);
    if (ec) {
        reason = fmt::format("cannot replace it: {0}", ec.message());
        return fail(true);
    }
    // Without this the rename itself may be lost in a power cut, and the old file come back.
    if (!DiskSync::FlushFolder(folder.empty() ? fs::path(".") : folder, syncReason)) {
        reason = fmt::format("cannot flush the folder {0}: {1}", folder.string(), syncReason);
        return fail(false);
    }
    return true;
}

std::string FilePreferenceStore::DefaultFolder() {
    char* path = SDL_GetPrefPath("Tessarine", "Quibblo");
    if (!path)
        return "";
    std::string folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace platform
