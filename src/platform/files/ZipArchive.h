#pragma once
// ZipArchive: reads a zip that comes from outside (a stage pack a player was given) so that a hostile one
// can neither fill the memory or the disk (a zip bomb) nor write outside the folder it is unpacked into.
// libzip reads the format and checks every entry's CRC; on top of it, opening refuses the whole archive
// when any entry's name fails SafePath, names a path that another entry names too (however the two are
// spelt: "a/./b", "a//b" and "a/b" are one), lies inside a file, is a link or is encrypted, or when the sizes
// its directory declares break the limits, and reading counts the bytes that really come out, whatever the
// directory claims, and stops at the limits.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace platform {

class ZipArchive {
public:
    struct Limits {
        std::uint64_t archiveBytes = 64ull << 20;   // the zip file itself
        std::uint64_t unpackedBytes = 64ull << 20;  // every entry once inflated, together
        std::size_t entries = 1000;
    };
    struct Entry {
        std::string name;        // as stored, a relative path with "/"; a folder's ends with "/"
        std::string path;        // what it names: without "." parts, doubled or last slashes ("" the top)
        std::uint64_t size = 0;  // as the directory declares it
        bool folder = false;
    };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Opens the zip held in `bytes` and checks its directory; null, with `error` saying why (most
    /// reasons name the entry: "\"../x\": climbs out of its folder with \"..\""), when it breaks a rule.
    static std::unique_ptr<ZipArchive> FromBytes(std::string bytes, const Limits& limits, std::string& error);
    /// The same for a file; a file larger than limits.archiveBytes is not read at all.
    static std::unique_ptr<ZipArchive> FromFile(const std::filesystem::path& path, const Limits& limits,
                                                std::string& error);

    const std::vector<Entry>& Entries() const { return entries; }
    /// The SHA-256 digest of the archive's bytes (64 hex digits): what names its contents.
    std::string Digest() const;
    /// Inflates entry `index` into `out`. False, with `error` naming the entry, when it is damaged, holds
    /// more than its directory declares, or would take the archive past limits.unpackedBytes.
    bool Read(std::size_t index, std::string& out, std::string& error);
    /// Unpacks every entry below `folder` (made when missing). False, with `error`, at the first entry that
    /// cannot be read or written; what was written stays for the caller to remove.
    bool ExtractTo(const std::filesystem::path& folder, std::string& error);

private:
    ZipArchive() = default;
    /// Checks every entry of the opened archive into `entries`; empty, or why it is refused.
    std::string CheckEntries();

    std::string bytes;  // the archive: libzip reads it in place, so it lives as long as `archive`
    Limits limits;
    zip* archive = nullptr;
    std::vector<Entry> entries;
    std::uint64_t unpacked = 0;  // bytes inflated so far, over every Read
};

}  // namespace platform
