#include "packs/PackCache.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

#include "packs/PackManifest.h"
#include "platform/files/Sha256.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonText.h"

namespace quibblo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A record larger than this is no record of ours.
constexpr std::uintmax_t MAX_RECORD_BYTES = 16u << 20;
// The work folders' prefixes, below zips/ and checks/.
constexpr const char* UNPACKING = "unpacking";
constexpr const char* CHECKING = "checking";

fs::path FullPath(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path, ec) : full;
}

// Whether `path` lies inside `folder` (or is it).
bool Inside(const std::string& path, const fs::path& folder) {
    const std::string base = folder.string();
    return !base.empty() && path.compare(0, base.size(), base) == 0 &&
           (path.size() == base.size() || path[base.size()] == '/');
}

// One line for a file or folder: its name below the listed folder, its kind, and for a file its size and
// the time it was last written; for a link, where it leads and what it leads to.
std::string LineOf(const fs::path& path, const std::string& name) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    std::string line = name;
    if (fs::is_symlink(own))
        line += "\tlink " + fs::read_symlink(path, ec).string();
    const fs::file_status target = fs::status(path, ec);
    if (fs::is_directory(target)) {
        line += "\tfolder";
    } else if (fs::is_regular_file(target)) {
        // Held as 64 bits: the page's clock counts in a type to_string has no overload for.
        const std::uintmax_t size = fs::file_size(path, ec);
        const long long written =
            static_cast<long long>(fs::last_write_time(path, ec).time_since_epoch().count());
        line += "\tfile " + std::to_string(size) + " " + std::to_string(written);
    } else {
        line += "\tother";
    }
    return line;
}

// The listing of a file, or of a folder and everything below it (links are listed, not followed), a
// line each in name order; nothing when it cannot be listed or holds more than MAX_LISTED_FILES.
std::optional<std::string> Listing(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    std::vector<std::string> lines{LineOf(path, ".")};
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        fs::recursive_directory_iterator it(path, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (lines.size() > PackCache::MAX_LISTED_FILES)
                return std::nullopt;
            lines.push_back(LineOf(it->path(), fs::relative(it->path(), path, ec).generic_string()));
        }
        if (ec)
            return std::nullopt;
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

json CharacterJson(const StagePack::Character& c) {
    return json(std::vector<std::string>(c.begin(), c.end()));
}

json PackJson(const StagePack& pack) {
    json performers = json::array();
    for (const StagePack::Performer& p : pack.performers) {
        json loops = json::array();
        for (const StagePack::Loop& loop : p.loops)
            loops.push_back({{"file", loop.file}, {"mouth", loop.mouth}});
        performers.push_back({{"art", CharacterJson(p.art)}, {"icon", p.icon}, {"loops", loops}});
    }
    return {{"label", pack.label},
            {"folder", pack.folder.string()},
            {"idle", CharacterJson(pack.idle)},
            {"performers", performers},
            {"backgrounds", pack.backgrounds},
            {"sampleRate", pack.sampleRate},
            {"loopFrames", pack.loopFrames},
            {"fileBytes", pack.fileBytes},
            {"decodedBytes", pack.decodedBytes}};
}

// Every path a pack holds, for checking where they lead and moving its copies.
std::vector<std::string*> PathsOf(StagePack& pack) {
    std::vector<std::string*> paths;
    auto character = [&](StagePack::Character& c) {
        for (std::string& layer : c)
            if (!layer.empty())
                paths.push_back(&layer);
    };
    character(pack.idle);
    for (StagePack::Performer& p : pack.performers) {
        character(p.art);
        paths.push_back(&p.icon);
        for (StagePack::Loop& loop : p.loops)
            paths.push_back(&loop.file);
    }
    for (std::string& background : pack.backgrounds)
        paths.push_back(&background);
    return paths;
}

// The pack of a record (none for a record of the wrong shape, which is checked again: nothing here throws,
// for the page is built without exceptions); its manifest is read again from its pack.json.
std::optional<StagePack> PackFrom(const json& j) {
    StagePack pack;
    std::string why;
    auto character = [&why](const json& j, const char* key, StagePack::Character& out) {
        std::vector<std::string> list;
        if (!platform::MemberAs(j, key, list, why) || list.size() != out.size())
            return false;
        std::copy(list.begin(), list.end(), out.begin());
        return true;
    };
    std::string folder;
    const json* performers = platform::At(j, "performers", why);
    if (!platform::MemberAs(j, "label", pack.label, why) || !platform::MemberAs(j, "folder", folder, why) ||
        !character(j, "idle", pack.idle) || !performers)
        return std::nullopt;
    pack.folder = folder;
    for (const json& p : *performers) {
        StagePack::Performer& performer = pack.performers.emplace_back();
        const json* loops = platform::At(p, "loops", why);
        if (!character(p, "art", performer.art) || !platform::MemberAs(p, "icon", performer.icon, why) ||
            !loops || !loops->is_array() || loops->size() != performer.loops.size())
            return std::nullopt;
        for (std::size_t k = 0; k < performer.loops.size(); ++k)
            if (!platform::MemberAs((*loops)[k], "file", performer.loops[k].file, why) ||
                !platform::MemberAs((*loops)[k], "mouth", performer.loops[k].mouth, why))
                return std::nullopt;
    }
    if (!platform::MemberAs(j, "backgrounds", pack.backgrounds, why) ||
        !platform::MemberAs(j, "sampleRate", pack.sampleRate, why) ||
        !platform::MemberAs(j, "loopFrames", pack.loopFrames, why) ||
        !platform::MemberAs(j, "fileBytes", pack.fileBytes, why) ||
        !platform::MemberAs(j, "decodedBytes", pack.decodedBytes, why))
        return std::nullopt;
    std::string text;
    PackReport again;
    if (!platform::ReadTextFile((pack.folder / PackManifest::FILE_NAME).string(), text))
        return std::nullopt;
    std::optional<PackManifest> manifest = PackManifest::Read(text, again);
    if (!manifest || !again.Playable() || manifest->performers.size() != pack.performers.size())
        return std::nullopt;
    pack.manifest = std::move(*manifest);
    return pack;
}

// Whether `folder` holds every entry of `archive`, each file of its size: an earlier start's unpacking,
// not cut short by someone clearing part of the cache.
bool Whole(const fs::path& folder, const platform::ZipArchive& archive) {
    std::error_code ec;
    for (const platform::ZipArchive::Entry& e : archive.Entries()) {
        const fs::path path = folder / e.name;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (e.folder ? !fs::is_directory(status)
                     : !fs::is_regular_file(status) || fs::file_size(path, ec) != e.size)
            return false;
    }
    return true;
}

// Whether a record in `checks` other than `record`'s names `folder` (two copies of one zip share theirs).
bool NamedInAnotherRecord(const fs::path& checks, const fs::path& record, const std::string& folder) {
    std::error_code ec;
    const std::string own = record.filename().string() + ".json";
    for (const fs::directory_entry& e : fs::directory_iterator(checks, ec)) {
        std::string text;
        if (e.path().extension() == ".json" && e.path().filename() != own &&
            platform::ReadTextFile(e.path().string(), text) &&
            text.find(json(folder).dump()) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<json> ReadRecord(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    std::string text;
    if (ec || size > MAX_RECORD_BYTES || !platform::ReadTextFile(file.string(), text))
        return std::nullopt;
    json record = json::parse(text, nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    return record;
}

}  // namespace

PackCache::PackCache(fs::path folder) {
    std::error_code ec;
    for (const char* part : {"zips", "checks"})
        fs::create_directories(folder / part, ec);
    // As a check's paths are spelled: every link on the way followed.
    root = FullPath(folder);
    platform::WorkFolder::RemoveLeftovers(UNPACKING, root / "zips");
    platform::WorkFolder::RemoveLeftovers(CHECKING, root / "checks");
}

fs::path PackCache::RecordOf(const fs::path& path) const {
    return root / "checks" / platform::Sha256::Of(FullPath(path).string()).substr(0, 16);
}

std::optional<PackCache::Stored> PackCache::Find(const fs::path& path, int mixRate) {
    const fs::path record = RecordOf(path);
    std::optional<json> j = ReadRecord(record.string() + ".json");
    if (!j)
        return std::nullopt;
    // A record of the wrong shape is none: the pack is checked again.
    const json& r = *j;
    std::string why;
    int version = 0, rate = 0;
    std::string recordedPath, recordedFiles;
    if (!platform::MemberAs(r, "version", version, why) || version != CHECKER_VERSION ||
        !platform::MemberAs(r, "mixRate", rate, why) || rate != mixRate ||
        !platform::MemberAs(r, "path", recordedPath, why) || recordedPath != FullPath(path).string())
        return std::nullopt;
    // Everything the check read or wrote is as it was: the pack, its zip's unpacked copy, its copies.
    std::optional<std::string> files = Listing(path);
    if (!files || !platform::MemberAs(r, "files", recordedFiles, why) || *files != recordedFiles)
        return std::nullopt;
    std::vector<fs::path> folders{FullPath(path)};
    for (const char* part : {"unpacked", "copies"}) {
        std::string folder, recordedListing;
        if (!platform::MemberAs(r, part, folder, why))
            return std::nullopt;
        if (folder.empty())
            continue;
        const fs::path within = root / (part == std::string("unpacked") ? "zips" : "checks");
        std::optional<std::string> listed = Listing(folder);
        if (!Inside(folder, within) || !listed ||
            !platform::MemberAs(r, std::string(part) + "Files", recordedListing, why) ||
            *listed != recordedListing)
            return std::nullopt;
        folders.emplace_back(folder);
    }
    Stored stored;
    const json* report = platform::At(r, "report", why);
    const json* recordedPack = platform::At(r, "pack", why);
    if (!report || !recordedPack)
        return std::nullopt;
    for (const json& line : *report) {
        bool error = false;
        std::string text;
        if (!platform::MemberAs(line, "error", error, why) || !platform::MemberAs(line, "text", text, why))
            return std::nullopt;
        stored.report.Add(error, text);
    }
    if (recordedPack->is_null())
        return stored.report.Playable() ? std::nullopt : std::optional<Stored>(std::move(stored));
    std::optional<StagePack> pack = PackFrom(*recordedPack);
    if (!pack || !stored.report.Playable())
        return std::nullopt;
    // Every file it plays lies where a check leaves it.
    for (const std::string* file : PathsOf(*pack))
        if (std::none_of(folders.begin(), folders.end(), [&](const fs::path& f) { return Inside(*file, f); }))
            return std::nullopt;
    stored.pack = std::move(pack);
    for (std::size_t i = 1; i < folders.size(); ++i)
        inUse.insert(folders[i].string());
    return stored;
}

fs::path PackCache::BeginCheck() {
    checking = std::make_unique<platform::WorkFolder>(CHECKING, root / "checks");
    return checking->Path().empty() ? fs::path() : checking->Path() / "copies";
}

void PackCache::Keep(const fs::path& path, int mixRate, const PackReport& report,
                     std::optional<StagePack>& pack) {
    std::error_code ec;
    const fs::path record = RecordOf(path);
    const std::optional<std::string> files = Listing(path);
    if (!files) {
        // Not kept: its copies stay where they are, for this run.
        if (checking)
            kept.push_back(std::move(checking));
        return;
    }
    fs::path copies;
    // The work folder's own random name makes the names of the copies' folder and the record's new file
    // new ones.
    const std::string name = checking ? checking->Path().filename().string() : "";
    const std::string unique = name.size() > 6 ? name.substr(name.size() - 6) : "new";
    if (checking && !checking->Path().empty() && fs::exists(checking->Path() / "copies", ec)) {
        copies = record.string() + "-" + unique;
        fs::rename(checking->Path() / "copies", copies, ec);
        if (ec) {
            // The copies stay where they are, for this run, and the check is not kept.
            kept.push_back(std::move(checking));
            return;
        }
        const std::string from = (checking->Path() / "copies").string();
        if (pack)
            for (std::string* file : PathsOf(*pack))
                if (Inside(*file, from))
                    *file = copies.string() + file->substr(from.size());
    }
    checking.reset();
    const auto zip = unpacked.find(FullPath(path).string());
    const fs::path unpackedFolder = zip != unpacked.end() ? zip->second : fs::path();
    json lines = json::array();
    for (const PackReport::Line& line : report.Lines())
        lines.push_back({{"error", line.error}, {"text", line.text}});
    json r = {{"version", CHECKER_VERSION},
              {"mixRate", mixRate},
              {"path", FullPath(path).string()},
              {"files", *files},
              {"unpacked", unpackedFolder.string()},
              {"unpackedFiles", unpackedFolder.empty() ? "" : Listing(unpackedFolder).value_or("")},
              {"copies", copies.string()},
              {"copiesFiles", copies.empty() ? "" : Listing(copies).value_or("")},
              {"report", lines},
              {"pack", pack ? PackJson(*pack) : json()}};

    // What the pack's earlier check kept and this one does not use goes (another pack's check that shared
    // its zip's copy will unpack it again).
    if (std::optional<json> old = ReadRecord(record.string() + ".json")) {
        for (const char* part : {"unpacked", "copies"}) {
            const json& was = (*old)[part];
            const fs::path within = root / (part == std::string("unpacked") ? "zips" : "checks");
            if (was.is_string() && !was.get<std::string>().empty() && was != r[part] &&
                Inside(was.get<std::string>(), within) && inUse.count(was.get<std::string>()) == 0 &&
                !NamedInAnotherRecord(root / "checks", record, was.get<std::string>()))
                fs::remove_all(was.get<std::string>(), ec);
        }
    }
    // Written whole under a name of its own, then put in place: a kill leaves the old record or the new.
    const fs::path temp = record.string() + ".json." + unique;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << r.dump();
        if (!out.flush())
            return;
    }
    fs::rename(temp, record.string() + ".json", ec);
    if (ec)
        fs::remove(temp, ec);
}

bool PackCache::Unpack(const fs::path& zip, platform::ZipArchive& archive, fs::path& folder,
                       std::string& error) {
    const fs::path final = root / "zips" / archive.Digest();
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(final, ec)) && !Whole(final, archive))
        fs::remove_all(final, ec);
    if (!fs::is_directory(fs::symlink_status(final, ec))) {
        platform::WorkFolder work(UNPACKING, root / "zips");
        if (work.Path().empty()) {
            error = "cannot be unpacked: the game has no work folder";
            return false;
        }
        if (!archive.ExtractTo(work.Path() / "files", error))
            return false;
        // Put in place whole; a copy of the game that put it there first has put the same files.
        fs::rename(work.Path() / "files", final, ec);
        if (ec && !fs::is_directory(fs::symlink_status(final, ec))) {
            error = "cannot be unpacked into " + final.string();
            return false;
        }
    }
    folder = final;
    unpacked[FullPath(zip).string()] = final;
    inUse.insert(final.string());
    return true;
}

}  // namespace quibblo
