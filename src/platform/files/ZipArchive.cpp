/*
 * Holds a whole zip in memory, vets its directory once, then inflates entries one at a time.
 * FromFile ends in FromBytes, which gives the bytes to libzip and runs CheckEntries; an archive is
 * handed out only when that finds nothing to refuse, so Read and ExtractTo work from an `entries`
 * list that has passed. ExtractTo gets each file's data through Read, and Read adds to `unpacked`,
 * one budget shared by all reads of the archive. Reasons for a refusal travel as text in `error`.
 */
#include "platform/files/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/files/SafePath.h"
#include "platform/files/Sha256.h"

namespace platform {

namespace {

std::string Quoted(const std::string& name) {
    return "\"" + Abridged(name) + "\"";
}

// "64 MB", "512 KB", "1000 bytes": a limit as it was set.
std::string Size(std::uint64_t bytes) {
    // The largest unit that divides the limit evenly is used, so nothing is rounded: 1536 << 10
    // bytes is no whole number of MB and comes out as "1536 KB".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The path `name` names, as the file system reads it: "." parts and empty ones (a doubled slash, a slash
// at either end) left out. ".." is not among them: SafePath refuses it first.
std::string PathOf(const std::string& name) {
    std::string path;
    std::size_t start = 0;
    // The `<=` lets the part after a last slash be seen too; it is empty and adds nothing.
    // "a/./b//" splits into "a", ".", "b", "" and "", and gives "a/b"; an empty name takes one
    // pass and gives "".
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (!part.empty() && part != ".")
            path.append(path.empty() ? "" : "/").append(part);
        start = end + 1;
    }
    return path;
}

}  // namespace

ZipArchive::~ZipArchive() {
    // Null when the open failed. zip_discard closes without writing anything back, and runs here
    // while `bytes`, which libzip reads from, still exists.
    if (archive)
        zip_discard(archive);
}

std::unique_ptr<ZipArchive> ZipArchive::FromFile(const std::filesystem::path& path, const Limits& limits,
                                                 std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot be read";
        return nullptr;
    }
    // Tested before the buffer below is allocated, so the size of the file cannot decide how much
    // memory is taken.
    if (size > limits.archiveBytes) {
        error = "is larger than " + Size(limits.archiveBytes);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Exactly the measured size is asked for: a file that has shrunk since then fails here instead
    // of leaving zeros at the end of the buffer.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        error = "cannot be read";
        return nullptr;
    }
    return FromBytes(std::move(bytes), limits, error);
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::string bytes, const Limits& limits,
                                                  std::string& error) {
    if (bytes.size() > limits.archiveBytes) {
        error = "is larger than " + Size(limits.archiveBytes);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> z(new ZipArchive());
    // The bytes must be in their final place before libzip gets a pointer to them; moving or
    // changing the string afterwards could leave that pointer dangling.
    z->bytes = std::move(bytes);
    z->limits = limits;
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer, which stays the property of `bytes`.
    zip_source_t* source = zip_source_buffer_create(z->bytes.data(), z->bytes.size(), 0, &ze);
    // ZIP_CHECKCONS asks for libzip's stricter consistency checks and fails the open when they do.
    // Once the open succeeds the archive owns the source, and the destructor's zip_discard
    // releases both.
    if (source)
        z->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!z->archive) {
        error = std::string("is not a readable zip: ") + zip_error_strerror(&ze);
        if (source)
            zip_source_free(source);  // still ours when the open failed
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    error = z->CheckEntries();
    // Leaving here destroys `z`, and with it the opened archive, so no caller gets hold of a
    // refused one.
    if (!error.empty())
        return nullptr;
    return z;
}

std::string ZipArchive::CheckEntries() {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // The limit itself is allowed: with 1000, a zip of 1000 entries passes and one of 1001 does
    // not.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries)
        return "holds more than " + std::to_string(limits.entries) + " entries";
    std::set<std::string> paths;
    std::map<std::string, std::string> files;  // a file's path, and its name as stored
    std::uint64_t declared = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip marks in `valid` which fields it filled in. Name and size are required, since
        // every later check and the counting in Read rest on them.
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return "entry " + std::to_string(i) + " cannot be read: " + zip_strerror(archive);
        Entry e;
        e.name = st.name;
        e.size = st.size;
        // A last slash is the only mark of a folder. It is taken off before SafePath looks, so
        // "maps/" is checked as "maps".
        e.folder = !e.name.empty() && e.name.back() == '/';
        if (std::string problem = SafePath::Problem(e.folder ? e.name.substr(0, e.name.size() - 1) : e.name);
            !problem.empty())
            return Quoted(e.name) + ": " + problem;
        // Two spellings of one path would unpack into one file, the second over the first.
        e.path = PathOf(e.name);
        if (e.path.empty() && !e.folder)
            return Quoted(e.name) + ": names no file";
        // Folders and files share one set, so a folder "a/" and a file "a" clash as well. The
        // empty path, the top folder itself, may come more than once.
        if (!e.path.empty() && !paths.insert(e.path).second)
            return Quoted(e.name) + ": is in the zip twice";
        // Kept for the pass after this loop, because a file may be listed after the entries below
        // it. That pass looks up each parent: for "a/b/c" it asks for "a", then "a/b".
        if (!e.folder)
            files.emplace(e.path, e.name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Quoted(e.name) + ": is encrypted";
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return Quoted(e.name) + ": is packed in a way this game does not read";
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Zips made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 shifts down to
        // 0xA1FF, octal 120777, which is a symbolic link.
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
            return Quoted(e.name) + ": is a link";
        declared += e.size;
        // The entry's own size is tested as well as the sum, because a size near 2^64 could wrap
        // `declared` round to a small number.
        if (e.size > limits.unpackedBytes || declared > limits.unpackedBytes)
            return Quoted(e.name) + ": the zip unpacks to more than " + Size(limits.unpackedBytes);
        entries.push_back(std::move(e));
    }
    // An entry below a file would be unpacked through it, or make a folder where the file goes.
    for (const Entry& e : entries)
        for (std::size_t slash = e.path.find('/'); slash != std::string::npos;
             slash = e.path.find('/', slash + 1))
            if (auto file = files.find(e.path.substr(0, slash)); file != files.end())
                return Quoted(e.name) + ": lies inside " + Quoted(file->second) + ", which is a file";
    return "";
}

bool ZipArchive::Read(std::size_t index, std::string& out, std::string& error) {
    out.clear();
    if (index >= entries.size()) {
        error = "has no entry " + std::to_string(index);
        return false;
    }
    const Entry& e = entries[index];
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        error = Quoted(e.name) + ": cannot be read: " + zip_strerror(archive);
        return false;
    }
    // Bounded, although the size comes from the zip: CheckEntries let no entry declare more than
    // limits.unpackedBytes.
    out.reserve(static_cast<std::size_t>(e.size));
    char block[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, block, sizeof block);
        if (got < 0) {
            error = Quoted(e.name) + ": is damaged: " + zip_file_strerror(file);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // Counted as it comes: a directory that understates an entry must not let more through.
        const auto n = static_cast<std::uint64_t>(got);
        // Tested before the append, so `out` never grows past the declared size.
        if (out.size() + n > e.size) {
            error = Quoted(e.name) + ": holds more than the zip's directory says";
            ok = false;
            break;
        }
        // `unpacked` is not reset between calls, so reading an entry twice counts twice: with a
        // limit of 64 MB, a second full read of a 40 MB archive stops once 24 MB more have come.
        if (unpacked + n > limits.unpackedBytes) {
            error = Quoted(e.name) + ": the zip unpacks to more than " + Size(limits.unpackedBytes);
            ok = false;
            break;
        }
        unpacked += n;
        out.append(block, static_cast<std::size_t>(n));
    }
    zip_fclose(file);
    if (ok && out.size() != e.size) {
        error = Quoted(e.name) + ": holds less than the zip's directory says";
        ok = false;
    }
    // A caller never sees part of an entry. The bytes inflated before the failure stay counted in
    // `unpacked`.
    if (!ok)
        out.clear();
    return ok;
}

bool ZipArchive::ExtractTo(const std::filesystem::path& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string data;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Built from the cleaned path, not the stored name, so the place written to is the very
        // one CheckEntries compared for duplicates and for files in the way.
        const fs::path target = folder / fs::path(e.path);
        if (e.folder) {
            fs::create_directories(target, ec);
        } else {
            // The entry is inflated whole before its file is opened, so a damaged one leaves no
            // file of its own behind.
            if (!Read(i, data, error))
                return false;
            // A zip need not list the folders its files lie in. One that exists already is no
            // error.
            fs::create_directories(target.parent_path(), ec);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            if (!out)
                ec = std::make_error_code(std::errc::io_error);
        }
        if (ec) {
            error = Quoted(e.name) + ": cannot be unpacked: " + ec.message();
            return false;
        }
    }
    return true;
}

// Taken over the packed bytes, so the same files zipped with other settings or in another order
// give another digest.
std::string ZipArchive::Digest() const {
    return Sha256::Of(bytes);
}

}  // namespace platform
