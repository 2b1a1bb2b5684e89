#pragma once
// PackChecker: checks one stage pack, loudly, before the game offers it, so that a broken or hostile
// pack can never crash the game, desync a mix or reach outside its folder. A pack is a folder, or a .zip
// of one (unpacked under the ZipArchive's limits into a work folder first). The check reads pack.json
// against its format; finds every file it names inside the pack (no absolute paths, no "..", no link
// that leads out); measures every picture before decoding it (at most MAX_PICTURE_SIDE pixels a side; an
// SVG's cost read from its text by SvgMeasure, its embedded pictures counted) and then decodes a PNG; decodes
// every loop (WAV, FLAC or Ogg, at most a minute) and holds it to one loop at the pack's tempo: within
// LOOP_TOLERANCE it plays as it is, within LOOP_FIT of it a copy fitted to the loop plays instead (with a
// warning), anything else is an error. Each fault is a line of the report that names the file and the field.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "packs/StagePack.h"
#include "platform/files/SafePath.h"

namespace quibblo {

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

    /// Loops are decoded at mixRate (the mixer's); zips are unpacked, and fitted loops written, below
    /// workFolder (made when first needed; the caller removes it).
    PackChecker(int mixRate, std::filesystem::path workFolder);

    /// Checks the pack at `path`, every finding into `report`; the pack, ready for the stage builder,
    /// when the report has no error.
    std::optional<StagePack> Check(const std::filesystem::path& path, PackReport& report);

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
    /// Decodes one loop, holds it to the loop length (fitting it where it is close) and measures its mouth.
    bool CheckLoop(const std::string& relative, const std::string& field, StagePack::Loop& out);
    /// Counts decoded bytes; false after an error line once they pass MAX_DECODED_BYTES.
    bool Spend(std::uint64_t bytes, const std::string& relative, const std::string& field);
    /// This check's own folder below the work folder, made on first use; empty when there is none.
    const std::filesystem::path& WorkFolder();

    int mixRate;
    std::filesystem::path workRoot;
    int checks = 0;
    // The check under way.
    PackReport* report = nullptr;
    StagePack* pack = nullptr;
    std::filesystem::path work;
    std::set<std::string> counted;  // full paths already counted, so a shared file counts once
};

}  // namespace quibblo
