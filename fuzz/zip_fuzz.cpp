// Feeds arbitrary bytes to the zip reader of stage packs: whatever the archive holds, opening and reading
// it must never crash, hang or leak, no entry it accepts may name a place outside its folder, and the
// bytes that come out must keep to the limits, whatever its directory claims.
#include <cstdint>
#include <string>

#include "Holds.h"
#include "platform/files/SafePath.h"
#include "platform/files/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ZipArchive::Limits limits;
    // Small limits keep each input quick; the limits' own paths are what is exercised.
    limits.unpackedBytes = 1u << 20;
    limits.entries = 64;
    std::string error;
    auto zip = platform::ZipArchive::FromBytes(std::string(reinterpret_cast<const char*>(data), size), limits,
                                               error);
    fuzz::Holds((zip == nullptr) != error.empty());
    if (!zip)
        return 0;
    fuzz::Holds(zip->Entries().size() <= limits.entries);
    std::uint64_t total = 0;
    std::string out;
    for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
        const platform::ZipArchive::Entry& e = zip->Entries()[i];
        std::string name = e.folder ? e.name.substr(0, e.name.size() - 1) : e.name;
        fuzz::Holds(platform::SafePath::Problem(name).empty());
        if (zip->Read(i, out, error)) {
            fuzz::Holds(out.size() == e.size);
            total += out.size();
        } else {
            fuzz::Holds(out.empty() && !error.empty());
        }
    }
    fuzz::Holds(total <= limits.unpackedBytes);
    return 0;
}
