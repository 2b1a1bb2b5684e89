// Feeds arbitrary bytes to the game as its preference file: the store must never crash or throw,
// whatever the file holds, and must end in one of two states. Either it took the file (which stays in
// place, byte for byte) or it set it aside whole as prefs.json.bad; and what it saves next must load
// again without complaint.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchFolder.h"
#include "platform/services/FilePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fuzz::ScratchFolder folder("prefs");
    return folder.path;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = Folder();
    const fs::path file = folder / platform::FilePreferenceStore::FILE_NAME;
    const fs::path bad = folder / "prefs.json.bad";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    {
        platform::FilePreferenceStore store(folder);
        Check(store.KeepsSettings());
        if (fs::exists(bad))
            Check(!fs::exists(file) && Read(bad) == bytes);
        else
            Check(Read(file) == bytes);
        store.SetInt("MixMusicCount", 10);
        store.SetFloat("MasterVolume", 0.5f);
        Check(store.TrySave());
    }
    std::error_code ec;
    fs::remove(bad, ec);
    {
        platform::FilePreferenceStore again(folder);
        Check(!fs::exists(bad));
    }
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path(), ec);
    return 0;
}
