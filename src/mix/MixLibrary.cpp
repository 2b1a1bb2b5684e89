/*
 * Keeps the player's mixes as .json files in one folder and words them for the screen. The methods
 * hold no state between calls: List reads the folder afresh, and Keep, Rename and the deleting
 * methods change the files themselves. Deleting takes two steps: SetAside renames a mix out of
 * List's sight, then Restore brings it back or Forget removes it. The time in `created` gives a
 * mix its file name, its place in the list and its date on screen.
 */
#include "mix/MixLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>
#include <string_view>

#include "flow/GameManager.h"
#include "platform/core/NameText.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/i18n/Translator.h"
#include "platform/services/FileReplacer.h"
#include "platform/services/UserFolders.h"

namespace quibblo {

namespace fs = std::filesystem;

namespace {

constexpr const char* MONTHS[] = {platform::TrNoop("Jan"), platform::TrNoop("Feb"), platform::TrNoop("Mar"),
                                  platform::TrNoop("Apr"), platform::TrNoop("May"), platform::TrNoop("Jun"),
                                  platform::TrNoop("Jul"), platform::TrNoop("Aug"), platform::TrNoop("Sep"),
                                  platform::TrNoop("Oct"), platform::TrNoop("Nov"), platform::TrNoop("Dec")};
// A mix's date as a row shows it in a language: {0} the day, {1} the month's short name, {2} the time.
const char* DateOrder(std::string_view language) {
    // The placeholders are numbered, so each language may order the same three values its own way.
    if (language == "ja" || language == "zh-CN")
        return "{1}{0}日 {2}";
    if (language == "de")
        return "{0}. {1} {2}";
    if (language == "pt-BR")
        return "{0} de {1} {2}";
    return "{0} {1} {2}";  // "3 Jan 16:19"
}

// "2025-06-01T12:30:05Z" read as UTC, or false.
bool ReadUtc(const std::string& text, std::tm& out) {
    out = {};
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &out.tm_year, &out.tm_mon, &out.tm_mday,
                    &out.tm_hour, &out.tm_min, &out.tm_sec) != 6)
        return false;
    // tm counts years from 1900 and months from 0: 2025-06 is held as 125 and 5.
    out.tm_year -= 1900;
    out.tm_mon -= 1;
    return out.tm_mon >= 0 && out.tm_mon < 12;
}

}  // namespace

fs::path MixLibrary::Folder(platform::World& world) {
    const fs::path data = platform::UserFolders::DataOf(world);
    // With no data folder the result stays empty; joining it would give "mixes" in whatever folder
    // the program runs in.
    return data.empty() ? fs::path() : data / "mixes";
}

// A file that cannot be read as a mix still gets an entry, with the reason and no mix. A missing
// folder gives an empty list.
std::vector<MixLibrary::Entry> MixLibrary::List(const fs::path& folder) {
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json")
            continue;
        Entry entry;
        entry.path = it->path();
        entry.mix = MixFile::Load(entry.path, GameManager::STAGE_NUMBERS, entry.error);
        entries.push_back(std::move(entry));
    }
    // Newest first by the time each was made; a file without one goes by its name, after those.
    auto key = [](const Entry& e) { return e.mix ? e.mix->created : std::string(); };
    // The times are fixed-width UTC text, so comparing them as text puts them in order of time.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const std::string ka = key(a), kb = key(b);
        return ka != kb ? ka > kb : a.path.filename() > b.path.filename();
    });
    return entries;
}

std::optional<fs::path> MixLibrary::Keep(const fs::path& folder, const MixFile& mix, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = fmt::format("Cannot keep the mix: cannot make the folder {0}: {1}", folder.string(),
                            ec.message());
        return std::nullopt;
    }
    RemoveLeftovers(folder);
    // "2025-06-01_12-30-05_stage1.json", then "..._stage1-2.json" for a second one in the same second.
    std::string stem = mix.created.substr(0, 19);
    std::replace(stem.begin(), stem.end(), 'T', '_');
    std::replace(stem.begin(), stem.end(), ':', '-');
    stem += "_stage" + std::to_string(mix.stage);
    // Two copies of the game may keep a mix in the same second: a name is taken only where none stands.
    const std::string bytes = mix.ToJson();
    for (int n = 1; n < 1000; ++n) {
        const fs::path path = folder / (n == 1 ? stem + ".json" : fmt::format("{0}-{1}.json", stem, n));
        if (fs::exists(fs::symlink_status(path, ec)))
            continue;  // the quick look; WriteNew is what makes sure
        // `taken` tells two failures apart: a name taken meanwhile moves on to the next number,
        // while any other failure ends the search with its reason.
        bool taken = false;
        std::string reason;
        if (platform::FileReplacer::WriteNew(path, bytes, taken, reason))
            return path;
        if (!taken) {
            error = fmt::format("Cannot save the mix {0}: {1}", path.string(), reason);
            return std::nullopt;
        }
    }
    error = fmt::format("Cannot keep the mix: every name for {0} in {1} is taken", stem, folder.string());
    return std::nullopt;
}

// The mixes are gathered first and cleaned after, so the folder does not change while it is
// walked; the set names each mix once however many temporaries it left.
void MixLibrary::RemoveLeftovers(const fs::path& folder) {
    std::set<fs::path> mixes;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (const auto mix = platform::FileReplacer::TargetOf(it->path()); mix && mix->extension() == ".json")
            mixes.insert(*mix);
    for (const fs::path& mix : mixes)
        platform::FileReplacer::RemoveLeftovers(mix, true);
}

// Renames a.json to a.json.deleted in the same folder, so its contents stay whole. The caller
// needs the returned path for Restore or Forget.
std::optional<fs::path> MixLibrary::SetAside(const fs::path& mix, std::string& error) {
    fs::path aside = mix;
    aside += SET_ASIDE;
    std::error_code ec;
    fs::rename(mix, aside, ec);
    if (ec) {
        error = fmt::format("Cannot delete the mix {0}: {1}", mix.string(), ec.message());
        return std::nullopt;
    }
    return aside;
}

bool MixLibrary::Restore(const fs::path& aside, std::string& error) {
    fs::path mix = aside;
    mix.replace_extension();  // drops ".deleted"
    std::error_code ec;
    // A rename can replace a file that has taken the name since, so that case is refused first.
    if (fs::exists(mix, ec)) {
        error = fmt::format("Cannot bring the mix back: {0} is there already", mix.string());
        return false;
    }
    fs::rename(aside, mix, ec);
    if (ec) {
        error = fmt::format("Cannot bring the mix {0} back: {1}", mix.string(), ec.message());
        return false;
    }
    return true;
}

// A failure goes unreported; the file then stays until ForgetSetAside meets it.
void MixLibrary::Forget(const fs::path& aside) {
    std::error_code ec;
    fs::remove(aside, ec);
}

// Paths are compared as they are spelt, so `keep` has to begin with the same `folder` to be
// spared. Both extensions must match: notes.txt.deleted is left alone.
void MixLibrary::ForgetSetAside(const fs::path& folder, const fs::path& keep) {
    std::error_code ec;
    std::vector<fs::path> gone;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == SET_ASIDE && it->path().stem().extension() == ".json" &&
            it->path() != keep && it->is_regular_file(ec))
            gone.push_back(it->path());
    for (const fs::path& path : gone)
        Forget(path);
}

// Changes the name inside the file, not the file's own name. Loading comes first, so a file that
// is no valid mix is not written over. The name returned is the cleaned one.
std::optional<std::string> MixLibrary::Rename(const fs::path& file, const std::string& name,
                                              std::string& error) {
    std::optional<MixFile> mix = MixFile::Load(file, GameManager::STAGE_NUMBERS, error);
    if (!mix)
        return std::nullopt;
    mix->name = platform::CleanName(name, MixFile::MAX_NAME);
    if (!mix->Save(file, error))
        return std::nullopt;
    return mix->name;
}

std::string MixLibrary::Title(const MixFile& mix) {
    return mix.name.empty() ? StageName(mix) : mix.name;
}

// 125.9 seconds give "2:05" and a full hour "60:00", as minutes are not carried into hours; a
// negative time counts as 0.
std::string MixLibrary::Clock(double seconds) {
    const auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    return fmt::format("{0}:{1:02d}", whole / 60, whole % 60);
}

std::string MixLibrary::StageName(const MixFile& mix) {
    return mix.stageName.empty() ? "Stage " + std::to_string(mix.stage) : mix.stageName;
}

// A time that cannot be read is shown as it stands in the file. timegm takes the fields as UTC;
// mktime would take them as local and shift the time.
std::string MixLibrary::When(const MixFile& mix, const platform::World* world) {
    std::tm utc{};
    if (!ReadUtc(mix.created, utc))
        return mix.created;
    // Shown in the player's own time.
    const std::time_t t = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return mix.created;
    const std::string time = fmt::format("{0:02d}:{1:02d}", local.tm_hour, local.tm_min);
    const platform::Translator* translator = world ? world->GetService<platform::Translator>() : nullptr;
    if (!translator)
        return fmt::format(fmt::runtime(DateOrder("en")), local.tm_mday, MONTHS[local.tm_mon], time);
    return fmt::format(fmt::runtime(DateOrder(translator->Language())), local.tm_mday,
                       translator->Translate(MONTHS[local.tm_mon]), time);
}

std::string MixLibrary::Describe(const MixFile& mix) {
    return fmt::format("{0}, {1}, {2}", StageName(mix), When(mix), Clock(mix.LengthSeconds()));
}

// After the prefix comes the stage and the minute the mix was made, as in "Sunset Hills -
// 2025-06-01 12-30". If that song exists already, " (2)" is tried, then " (3)" and so on.
fs::path MixLibrary::SongPath(const MixFile& mix, const fs::path& folder) {
    std::string when = mix.created.substr(0, 16);
    std::replace(when.begin(), when.end(), 'T', ' ');
    std::replace(when.begin(), when.end(), ':', '-');
    // Bytes are compared as unsigned below, so those of a UTF-8 letter, 0x80 and up, are not
    // mistaken for control characters.
    std::string stem =
        SONG_PREFIX + platform::CleanName(StageName(mix), 80) + (when.empty() ? "" : " - " + when);
    // The name and the date come from a file: nothing of them may lead out of the folder or upset a desktop.
    for (char& c : stem)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '-';
    fs::path path = folder / (stem + ".wav");
    std::error_code ec;
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n)
        path = folder / (stem + " (" + std::to_string(n) + ").wav");
    return path;
}

// The leading zeros matter: ReadUtc reads this form and List sorts by it as text.
std::string MixLibrary::Now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fmt::format("{0:04d}-{1:02d}-{2:02d}T{3:02d}:{4:02d}:{5:02d}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace quibblo
