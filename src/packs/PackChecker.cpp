/*
 * Runs a stage pack through ordered gates, from opening it to decoding its loops, and hands back a
 * StagePack only when the report holds no error. Check points `report` and `pack` at the run's own
 * objects, and the helpers work through those two members instead of passing them along. Paths
 * named by the manifest go through Find, which resolves them and counts file bytes, and decoded
 * sizes go through Spend. The costly work, decoding loops and writing their copies, comes last, so
 * an earlier error spares it.
 */
#include "packs/PackChecker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "MouthEnvelope.h"
#include "packs/PackCache.h"
#include "packs/PackReport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/WavWriter.h"
#include "platform/files/ZipArchive.h"
#include "platform/media/ImageInfo.h"
#include "platform/scene/Assets.h"

namespace quibblo {

namespace fs = std::filesystem;

namespace {

std::string Extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold in a non-ASCII name.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The shift drops any fraction, so 64ull << 20 reads "64 MB" and one byte less would read "63 MB".
std::string MiB(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

PackChecker::PackChecker(int mixRate, fs::path workFolder, PackCache* cache)
    : mixRate(mixRate), workRoot(std::move(workFolder)), cache(cache) {}

// Settles this check's folder on first use. A folder handed to Check is used as it is; otherwise
// each check that needs one takes the next number below workRoot, "1", then "2", so their files
// stay apart. An empty result means nothing may be written, and callers test for it before they
// build a path.
const fs::path& PackChecker::WorkFolder() {
    // With no work folder to write below (none could be made), nothing is written anywhere.
    if (work.empty() && !workRoot.empty())
        work = workRoot / std::to_string(++checks);
    // workMade limits the directory call to one per check, however often a loop copy asks for the
    // folder.
    if (!work.empty() && !workMade) {
        std::error_code ec;
        fs::create_directories(work, ec);
        workMade = true;
    }
    return work;
}

std::optional<StagePack> PackChecker::Check(const fs::path& path, PackReport& out) {
    // The empty path leaves `work` unset, so WorkFolder picks a numbered folder below workRoot if
    // one is needed.
    return Check(path, out, fs::path());
}

std::optional<StagePack> PackChecker::Check(const fs::path& path, PackReport& out,
                                            const fs::path& workFolder) {
    StagePack result;
    // The helpers read these members, so they must be set before Open runs. `pack` points at a
    // local, so it is good only while this call lasts. The folder and the counted paths are reset
    // too, so that one checker can go through several packs in turn.
    report = &out;
    pack = &result;
    work = workFolder;
    workMade = false;
    counted.clear();
    result.label = path.filename().string();
    result.sampleRate = mixRate;
    if (!Open(path, result.folder))
        return std::nullopt;
    std::optional<PackManifest> manifest = ReadManifest();
    if (!manifest)
        return std::nullopt;
    result.manifest = std::move(*manifest);
    const PackManifest& m = result.manifest;
    // Rounded to whole frames: a 4 s loop at 48000 Hz is 192000 frames. CheckLoop holds every loop
    // file to this one number.
    result.loopFrames = std::llround(m.LoopSeconds() * mixRate);
    // The loops' share of the decoded bytes is known from the manifest: a pack that cannot fit is refused
    // before anything is decoded.
    const std::uint64_t loops = m.performers.size() * 2 * static_cast<std::uint64_t>(result.loopFrames) * 2;
    if (!Spend(loops * sizeof(float), PackManifest::FILE_NAME, "performers"))
        return std::nullopt;

    // Everything that is cheap to find and measure first; the loops are decoded only for a pack that has
    // passed all of it.
    CheckCharacter(m.idle, "idle", true, result.idle);
    for (std::size_t i = 0; i < m.backgrounds.size(); ++i) {
        std::string background;
        if (CheckPicture(m.backgrounds[i], "backgrounds/" + std::to_string(i), background))
            result.backgrounds.push_back(std::move(background));
    }
    // Sized up front so that each performer keeps its manifest index. A failed background is left
    // out of its list instead, but its error line means that the pack is not returned anyway.
    result.performers.resize(m.performers.size());
    for (std::size_t i = 0; i < m.performers.size(); ++i) {
        CheckCharacter(m.performers[i].art, PackManifest::PerformerField(i, "art"), false,
                       result.performers[i].art);
        CheckPicture(m.performers[i].icon, PackManifest::PerformerField(i, "icon"),
                     result.performers[i].icon);
    }
    // Both conditions look at the report, so an error among the pictures skips every loop, and the
    // first bad loop ends the decoding. Picture faults, by contrast, are gathered together, so one
    // run can list several.
    for (std::size_t i = 0; i < m.performers.size() && out.Playable(); ++i)
        for (std::size_t k = 0; k < 2 && out.Playable(); ++k)
            CheckLoop(m.performers[i].loops[k], PackManifest::PerformerField(i, "loops/" + std::to_string(k)),
                      result.performers[i].loops[k]);
    // Results of the picture and loop checks are not collected above: the report alone decides.
    if (!out.Playable())
        return std::nullopt;
    return result;
}

bool PackChecker::Open(const fs::path& path, fs::path& folder) {
    const std::string name = pack->label;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        folder = path;
        return true;
    }
    if (!fs::exists(path, ec)) {
        report->Error(name, "", "is not there");
        return false;
    }
    // The extension is compared in lower case, so "Pack.ZIP" is taken too.
    if (Extension(name) != ".zip" || !fs::is_regular_file(path, ec)) {
        report->Error(name, "", "is neither a pack's folder nor a .zip of one");
        return false;
    }
    platform::ZipArchive::Limits limits;
    limits.archiveBytes = MAX_PACK_BYTES;
    limits.unpackedBytes = MAX_PACK_BYTES;
    std::string error;
    std::unique_ptr<platform::ZipArchive> zip = platform::ZipArchive::FromFile(path, limits, error);
    fs::path unpacked;
    // The cache comes first, so with one the work folder is not touched here. Without one, the
    // WorkFolder call in the next condition is what fills `work`, which the last branch then
    // builds on.
    if (zip && cache) {
        cache->Unpack(path, *zip, unpacked, error);
    } else if (zip && WorkFolder().empty()) {
        error = "cannot be unpacked: the game has no work folder";
    } else if (zip) {
        unpacked = work / "unpacked";
        zip->ExtractTo(unpacked, error);
    }
    // The outcome is read from `error`, not from what Unpack or ExtractTo return, so a message
    // left there by any step refuses the pack.
    if (!zip || !error.empty()) {
        report->Error(name, "", error);
        return false;
    }
    folder = unpacked;
    // A zip of a pack's folder holds that folder, with pack.json inside it.
    if (!fs::exists(unpacked / PackManifest::FILE_NAME, ec)) {
        std::vector<fs::path> top;
        for (const fs::directory_entry& e : fs::directory_iterator(unpacked, ec))
            top.push_back(e.path());
        // Only a single top entry that is a folder is stepped into. Otherwise the folder stays as
        // unpacked, and ReadManifest's Find then has no pack.json to resolve there.
        if (top.size() == 1 && fs::is_directory(top[0], ec))
            folder = top[0];
    }
    return true;
}

std::optional<PackManifest> PackChecker::ReadManifest() {
    fs::path file;
    if (!Find(PackManifest::FILE_NAME, "", platform::SafePath::Kind::FILE, file))
        return std::nullopt;
    std::error_code ec;
    // The size is tested before the text is read, so an oversized manifest is not loaded into
    // memory.
    if (fs::file_size(file, ec) > PackManifest::MAX_FILE_BYTES) {
        report->Error(PackManifest::FILE_NAME, "",
                      "is larger than " + std::to_string(PackManifest::MAX_FILE_BYTES / 1024) + " KB");
        return std::nullopt;
    }
    std::string text;
    if (!platform::ReadTextFile(file.string(), text)) {
        report->Error(PackManifest::FILE_NAME, "", "cannot be read");
        return std::nullopt;
    }
    return PackManifest::Read(text, *report);
}

// Resolves first and counts after, so a path that is refused adds nothing to the total. Folders
// are resolved but not counted.
bool PackChecker::Find(const std::string& relative, const std::string& field, platform::SafePath::Kind kind,
                       fs::path& out) {
    std::string problem = platform::SafePath::Resolve(pack->folder, relative, kind, out);
    if (!problem.empty()) {
        report->Error(relative, field, problem);
        return false;
    }
    std::error_code ec;
    // insert reports whether the path is new: an icon shared by two performers adds its size once.
    // Spend has no such memory, so the same picture's pixels count for each use.
    if (kind == platform::SafePath::Kind::FILE && counted.insert(out.string()).second) {
        pack->fileBytes += fs::file_size(out, ec);
        if (pack->fileBytes > MAX_PACK_BYTES) {
            report->Error(relative, field, "the pack's files come to more than " + MiB(MAX_PACK_BYTES));
            return false;
        }
    }
    return true;
}

// A running total for the whole check, with the loops' share taken first. A 4096x4096 picture
// costs 64 MB, so eight would fill the 512 MB exactly and still pass, but any loop bytes push the
// eighth over.
bool PackChecker::Spend(std::uint64_t bytes, const std::string& relative, const std::string& field) {
    pack->decodedBytes += bytes;
    if (pack->decodedBytes <= MAX_DECODED_BYTES)
        return true;
    report->Error(relative, field,
                  "the pack decodes to more than " + MiB(MAX_DECODED_BYTES) + " of pictures and loops");
    return false;
}

// Looks only at the name, before the disk is touched; whether the content matches is for the
// caller to find out. The extensions passed in must be lower case with their dot, and they are
// also listed in the error, as in "(.png, .svg)".
bool PackChecker::FindOfKind(const std::string& relative, const std::string& field, const std::string& kind,
                             std::initializer_list<const char*> extensions, fs::path& out) {
    const std::string ext = Extension(relative);
    std::string names;
    for (const char* e : extensions) {
        if (ext == e)
            return Find(relative, field, platform::SafePath::Kind::FILE, out);
        names += std::string(names.empty() ? "" : ", ") + e;
    }
    report->Error(relative, field, "expected " + kind + " (" + names + ")");
    return false;
}

bool PackChecker::CheckPicture(const std::string& relative, const std::string& field, std::string& out) {
    fs::path file;
    if (!FindOfKind(relative, field, "a PNG or SVG picture", {".png", ".svg"}, file))
        return false;
    const std::string ext = Extension(relative);
    platform::ImageInfo info;
    std::string error;
    // Only measures the picture. The format, side and budget tests below must all pass before
    // Decodes is called, so a small file claiming huge dimensions is refused without its pixels
    // being unpacked.
    if (!platform::ImageInfo::Read(file.string(), info, error)) {
        report->Error(relative, field, error);
        return false;
    }
    // Compares two yes-or-no answers: a PNG named .svg and an SVG named .png both differ and are
    // refused.
    if ((info.format == platform::ImageInfo::Format::PNG) != (ext == ".png")) {
        report->Error(relative, field, ext == ".png" ? "is not a PNG picture" : "is not an SVG picture");
        return false;
    }
    if (info.width > MAX_PICTURE_SIDE || info.height > MAX_PICTURE_SIDE) {
        report->Error(relative, field,
                      fmt::format("is {0}x{1} pixels: a picture has at most {2} pixels a side", info.width,
                                  info.height, MAX_PICTURE_SIDE));
        return false;
    }
    // An SVG's embedded pictures are decoded beside it while it is drawn.
    if (!Spend(static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) * 4 +
                   info.embeddedBytes,
               relative, field))
        return false;
    for (const std::string& note : info.notes)
        report->Warning(relative, field, note);
    if (info.format == platform::ImageInfo::Format::PNG &&
        !platform::ImageInfo::Decodes(file.string(), error)) {
        report->Error(relative, field, error);
        return false;
    }
    // Set only at the very end, so after a failure the path stays as the caller passed it.
    out = file.string();
    return true;
}

void PackChecker::CheckCharacter(const std::string& folder, const std::string& field, bool idle,
                                 StagePack::Character& out) {
    fs::path found;
    if (!Find(folder, field, platform::SafePath::Kind::FOLDER, found))
        return;
    for (int layer = 0; layer < StagePack::LAYER_COUNT; ++layer) {
        // The idle character goes without MOUTH_OPEN and a performer without HIGHLIGHT. A file for
        // an unwanted layer is passed over with no message.
        const bool wanted = idle ? layer != StagePack::MOUTH_OPEN : layer != StagePack::HIGHLIGHT;
        const bool optional = layer == StagePack::ACCESSORY || layer == StagePack::HIGHLIGHT;
        if (!wanted)
            continue;
        const std::string stem = folder + "/" + StagePack::LAYER_NAMES[static_cast<std::size_t>(layer)];
        std::error_code ec;
        // These two lookups only settle which extension is there; CheckPicture then resolves the
        // chosen name through Find like any other path.
        const bool png = fs::exists(pack->folder / (stem + ".png"), ec);
        const bool svg = fs::exists(pack->folder / (stem + ".svg"), ec);
        if (png && svg) {
            report->Error(stem + ".png", field, "and " + stem + ".svg are the same layer: keep one");
        } else if (png || svg) {
            CheckPicture(stem + (png ? ".png" : ".svg"), field, out[static_cast<std::size_t>(layer)]);
        } else if (!optional) {
            report->Error(stem + ".png", field,
                          "missing: every character has this layer (a .png or an .svg)");
        }
    }
}

bool PackChecker::CheckLoop(const std::string& relative, const std::string& field, StagePack::Loop& out) {
    fs::path file;
    if (!FindOfKind(relative, field, "a WAV, FLAC or Ogg file", {".wav", ".flac", ".ogg", ".oga", ".opus"},
                    file))
        return false;
    // In the mixer's layout from the start: every check below reads the clip as it will be heard.
    platform::AudioDecoder::Options options;
    options.maxSeconds = PackManifest::MAX_LOOP_SECONDS;
    options.stereo = true;
    options.formats = LOOP_FORMATS;
    platform::AudioClip clip;
    if (!platform::AudioDecoder::DecodeFile(file.string(), mixRate, clip, options)) {
        report->Error(relative, field, "cannot be played: " + clip.Error());
        return false;
    }
    const std::int64_t loop = pack->loopFrames, frames = clip.Frames();
    // Signed seconds, negative when the file is short, while `share` is the unsigned fraction of a
    // loop. With a loop of 192000 frames at 48000 Hz, a file of 193920 frames is 0.04 s over, a
    // share of 0.01: past the tolerance but within LOOP_FIT, so it is trimmed with a warning.
    const double off = static_cast<double>(frames - loop) / mixRate;
    const double share = std::fabs(static_cast<double>(frames - loop)) / static_cast<double>(loop);
    const std::string measure =
        fmt::format("{0:.3f} s long, {1:.1f}% {2} a loop ({3:.3f} s at {4} bpm and {5} beats)", clip.Length(),
                    share * 100, off < 0 ? "short of" : "longer than", pack->manifest.LoopSeconds(),
                    pack->manifest.tempo, pack->manifest.beatsPerLoop);
    const bool fit = std::fabs(off) > LOOP_TOLERANCE;
    // The tiny allowance keeps a file at exactly the 2% limit from being refused over
    // floating-point rounding.
    if (fit && share > LOOP_FIT + 1e-9) {
        report->Error(relative, field, measure + ": make it one loop long");
        return false;
    }
    std::vector<float> samples(clip.Data(), clip.Data() + frames * clip.Channels());
    out.file = file.string();
    // A loop that is not stereo at the mixer's rate, or not one loop long, plays from a copy that is: what
    // the decoder made of it, fitted, so that the game never converts it again.
    if (fit || clip.SourceChannels() != 2 || clip.SourceRate() != mixRate) {
        // Two samples a frame, so this cuts the tail of a long loop or adds zeros, which are
        // silence, to a short one. A mono file inside the tolerance also ends up exactly one loop
        // long here, without a warning.
        samples.resize(static_cast<std::size_t>(loop) * 2, 0.0f);
        std::string why;
        if (!WriteCopy(relative, samples, out.file, why)) {
            // `why` starts with " copy it plays from", so the text put before it must end in "the"
            // or "The" for the line to read as a sentence.
            report->Error(relative, field, (fit ? measure + ", and the" : "The") + why);
            return false;
        }
        if (fit)
            report->Warning(relative, field,
                            measure + (off < 0 ? ": padded with silence" : ": trimmed") + " to one loop");
    }
    // Measured after any fitting, so the mouth follows the samples in the copy when one plays.
    out.mouth = tools::MouthEnvelope::Compute(samples, 2, mixRate);
    return true;
}

bool PackChecker::WriteCopy(const std::string& relative, const std::vector<float>& samples, std::string& out,
                            std::string& why) {
    if (WorkFolder().empty()) {
        why = " copy it plays from cannot be made: there is no work folder";
        return false;
    }
    // Numbered by the files counted so far, so that two loops of one name in two folders do not meet.
    const fs::path copy =
        WorkFolder() / "loops" /
        (std::to_string(counted.size()) + "_" + fs::path(relative).stem().string() + ".wav");
    std::error_code ec;
    fs::create_directories(copy.parent_path(), ec);
    platform::WavWriter writer;
    // Write takes frames, hence half the sample count of interleaved stereo. Close belongs to the
    // chain so that a failure while finishing the file also counts, and `out` changes only once
    // all three have succeeded.
    if (!writer.Open(copy.string(), mixRate, platform::WavWriter::Encoding::FLOAT_32) ||
        !writer.Write(samples.data(), static_cast<std::int64_t>(samples.size() / 2)) || !writer.Close()) {
        why = " copy it plays from cannot be written: " + writer.Error();
        return false;
    }
    out = copy.string();
    return true;
}

}  // namespace quibblo
