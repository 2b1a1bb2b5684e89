#pragma once
// PackChecker: checks one stage pack, loudly, before the game offers it, so that a broken or hostile
// pack can never crash the game, desync a mix or reach outside its folder. A pack is a folder, or a .zip
// of one (unpacked under the ZipArchive's limits into a work folder first, or once into the PackCache).
// The check reads pack.json against its format; finds every file it names inside the pack (no absolute
// paths, no "..", no link that leads out); measures every picture before decoding it (at most
// MAX_PICTURE_SIDE pixels a side; an SVG's cost read from its text by SvgMeasure, its embedded pictures
// counted) and then decodes a PNG; decodes every loop (WAV, FLAC or Ogg, known by its content; mono or
// stereo; at most a minute) into the mixer's layout, stereo at its rate, before anything reads it, and
// holds it to one loop at the pack's tempo: within LOOP_TOLERANCE it plays as it is, within LOOP_FIT of it
// a copy fitted to the loop plays instead (with a warning), anything else is an error. A loop that is not
// stereo at the mixer's rate plays from a copy that is, so that it is converted once. Each fault is a line
// of the report that names the file and the field.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packs/StagePack.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/files/SafePath.h"

namespace quibblo {

class PackCache;
class PackReport;

class PackChecker {
public:
    /// The pack's files together, on disk or unpacked from its zip.
    static constexpr std::uint64_t MAX_PACK_BYTES = 64ull << 20;
    /// Its pictures (4 bytes a pixel) and loops (as the mixer holds them) together, decoded: as much as
    /// our own richest stage takes, so that a pack like ours plays and a small file that claims
    /// gigabytes does not.
    static constexpr std::uint64_t MAX_DECODED_BYTES = 512ull << 20;
    static constexpr int MAX_PICTURE_SIDE = 4096;
    /// Seconds a loop may be off one loop and play as it is.
    static constexpr double LOOP_TOLERANCE = 0.001;
    /// The share of a loop a loop file may be off and still be fitted (trimmed or padded with silence).
    static constexpr double LOOP_FIT = 0.02;
    /// The formats a loop may be in, found from its content.
    static constexpr unsigned LOOP_FORMATS = platform::AudioDecoder::WAV | platform::AudioDecoder::FLAC |
                                             platform::AudioDecoder::OGG_VORBIS |
                                             platform::AudioDecoder::OGG_OPUS;

    /// Loops are decoded at mixRate (the mixer's); zips are unpacked, and the copies of loops written,
    /// below workFolder (made when first needed; the caller removes it). With a cache, zips are unpacked
    /// in it instead.
    PackChecker(int mixRate, std::filesystem::path workFolder, PackCache* cache = nullptr);

    /// Checks the pack at `path`, every finding into `report`; the pack, ready for the stage builder,
    /// when the report has no error.
    std::optional<StagePack> Check(const std::filesystem::path& path, PackReport& report);
    /// The same, writing the copies of its loops (and a zip's unpacked files, without a cache) into
    /// `workFolder` (made when first needed; none written when it is empty).
    std::optional<StagePack> Check(const std::filesystem::path& path, PackReport& report,
                                   const std::filesystem::path& workFolder);

private:
    /// The folder to read: the pack's own, or its zip unpacked. False after an error line.
    bool Open(const std::filesystem::path& path, std::filesystem::path& folder);
    std::optional<PackManifest> ReadManifest();
    /// The file or folder `relative` names inside the pack, counted against MAX_PACK_BYTES. False after
    /// an error line naming `relative` and `field`.
    bool Find(const std::string& relative, const std::string& field, platform::SafePath::Kind kind,
              std::filesystem::path& out);
    /// Find for a file whose name ends in one of the extensions; else an error line expecting `kind`.
    bool FindOfKind(const std::string& relative, const std::string& field, const std::string& kind,
                    std::initializer_list<const char*> extensions, std::filesystem::path& out);
    /// Measures, counts and decodes one picture into `out` (its full path). False after an error line.
    bool CheckPicture(const std::string& relative, const std::string& field, std::string& out);
    /// Finds and checks a character's layer files in its folder.
    void CheckCharacter(const std::string& folder, const std::string& field, bool idle,
                        StagePack::Character& out);
    /// Decodes one loop in the mixer's layout, holds it to the loop length (fitting it where it is close)
    /// and measures its mouth; a loop that is not stereo at the mixer's rate and one loop long plays from a
    /// copy that is.
    bool CheckLoop(const std::string& relative, const std::string& field, StagePack::Loop& out);
    /// Writes the copy of a loop that plays instead of `relative` (stereo at the mixer's rate); its full
    /// path into `out`. False with the reason in `why` (" copy it plays from cannot be ...").
    bool WriteCopy(const std::string& relative, const std::vector<float>& samples, std::string& out,
                   std::string& why);
    /// Counts decoded bytes; false after an error line once they pass MAX_DECODED_BYTES.
    bool Spend(std::uint64_t bytes, const std::string& relative, const std::string& field);
    /// This check's own folder (below the work folder, or the one it was given), made on first use; empty
    /// when there is none.
    const std::filesystem::path& WorkFolder();

    int mixRate;
    std::filesystem::path workRoot;
    PackCache* cache;
    int checks = 0;
    // The check under way.
    PackReport* report = nullptr;
    StagePack* pack = nullptr;
    std::filesystem::path work;
    bool workMade = false;
    std::set<std::string> counted;  // full paths already counted, so a shared file counts once
};

}  // namespace quibblo
