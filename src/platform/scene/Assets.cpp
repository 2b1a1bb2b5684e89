#include "platform/scene/Assets.h"

#include "platform/core/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {

namespace {
struct LoaderEntry {
    void* typeKey;
    Assets::AnyLoader loader;
};
std::vector<LoaderEntry>& Loaders() {
    static std::vector<LoaderEntry> loaders;
    return loaders;
}
}  // namespace

bool ReadTextFile(const std::string& path, std::string& text) {
    // A folder opens as a stream on Linux, and a pipe would wait for a writer: regular files only.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // libstdc++ throws from inside the stream buffer when the disk fails a read, whatever the mask.
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !in.bad();
}

Assets::Assets(std::string rootFolder, World* world) : root(std::move(rootFolder)), world(world) {}

Assets::~Assets() = default;

std::string Assets::FullPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    return root.empty() ? std::string(path) : root + "/" + std::string(path);
}

bool Assets::RegisterLoader(void* typeKey, AnyLoader loader) {
    for (auto& e : Loaders())
        if (e.typeKey == typeKey) {
            e.loader = loader;
            return true;
        }
    Loaders().push_back({typeKey, loader});
    return true;
}

bool Assets::FailedAny(void* typeKey, std::string_view path) const {
    for (const Entry& e : cache)
        if (e.typeKey == typeKey && e.path == path)
            return e.asset == nullptr;
    return false;
}

bool Assets::AddAny(void* typeKey, std::string_view path, std::unique_ptr<Asset> asset) {
    if (!asset)
        return false;
    for (const Entry& e : cache)
        if (e.typeKey == typeKey && e.path == path)
            return false;
    asset->path = std::string(path);
    cache.push_back({typeKey, std::string(path), std::move(asset)});
    return true;
}

Asset* Assets::LoadAny(void* typeKey, std::string_view path) {
    for (const Entry& e : cache)
        if (e.typeKey == typeKey && e.path == path) {
            if (prefetching && e.asset)
                e.asset->Prefetch();
            return e.asset.get();
        }
    AnyLoader loader = nullptr;
    for (const auto& l : Loaders())
        if (l.typeKey == typeKey)
            loader = l.loader;
    std::unique_ptr<Asset> asset;
    if (!loader) {
        Log::Error("No loader for the asset " + std::string(path));
    } else {
        asset = loader(FullPath(path), *this);
        if (asset)
            asset->path = std::string(path);
        if (asset && prefetching)
            asset->Prefetch();
    }
    cache.push_back({typeKey, std::string(path), std::move(asset)});
    return cache.back().asset.get();
}

}  // namespace platform
