#pragma once
// Assets: files under the game's asset folder (pictures, clips, controllers, templates, the mixer),
// loaded once by path and kept until the Assets object goes. Each asset type registers a loader:
//     PLATFORM_REGISTER_ASSET_LOADER(Sprite, LoadSprite)
// with LoadSprite(const std::string& fullPath, Assets&) -> std::unique_ptr<Sprite>. A loader that fails
// logs an error naming the file and returns null; Load then returns null and the game goes on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

/// Reads a whole file into text; false when it is no regular file or cannot be read. Loaders use it and
/// word their own error.
bool ReadTextFile(const std::string& path, std::string& text);

/// Base of every asset type; path is the asset's path relative to the asset folder.
class Asset {
public:
    virtual ~Asset() = default;
    /// Called on each asset a template names when the template is loaded ahead of its copy
    /// (Template::LoadAssets): the place to start what makes the asset quick to use later (a picture's
    /// decoding). Does nothing by default.
    virtual void Prefetch() {}
    std::string path;
};

class Assets {
public:
    explicit Assets(std::string rootFolder, World* world = nullptr);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    const std::string& Root() const { return root; }
    /// Pictures are decoded to pixels; off, they are read for their size only (a run that never draws,
    /// like an export, starts in a fraction of the time and memory).
    bool decodePictures = true;
    /// The full path of an asset path ("art/idle.png" -> "<root>/art/idle.png").
    std::string FullPath(std::string_view path) const;
    World* GetWorld() const { return world; }

    /// The asset at path, loaded on first use; null (after an error line) when it cannot be loaded.
    template <class T>
    T* Load(std::string_view path) {
        return static_cast<T*>(LoadAny(TypeKey<T>(), path));
    }
    /// While on, every asset loaded, or found loaded, is told to Prefetch (Template::LoadAssets sets it).
    void SetPrefetching(bool on) { prefetching = on; }

    /// Puts an asset made in memory (a template built in code, a measured envelope) under path, so that
    /// every Load of that path finds it; false, and the asset dropped, when the path holds one already.
    template <class T>
    bool Add(std::string_view path, std::unique_ptr<T> asset) {
        return AddAny(TypeKey<T>(), path, std::move(asset));
    }
    /// True when loading the asset at path was tried and failed: its error line has been written.
    template <class T>
    bool Failed(std::string_view path) const {
        return FailedAny(TypeKey<T>(), path);
    }

    using AnyLoader = std::unique_ptr<Asset> (*)(const std::string& fullPath, Assets& assets);
    static bool RegisterLoader(void* typeKey, AnyLoader loader);
    template <class T>
    static void* TypeKey() {
        static char key;
        return &key;
    }

private:
    Asset* LoadAny(void* typeKey, std::string_view path);
    bool AddAny(void* typeKey, std::string_view path, std::unique_ptr<Asset> asset);
    bool FailedAny(void* typeKey, std::string_view path) const;

    struct Entry {
        void* typeKey;
        std::string path;
        std::unique_ptr<Asset> asset;  // null when loading failed: the error is not repeated
    };
    std::string root;
    World* world;
    std::vector<Entry> cache;
    bool prefetching = false;
};

}  // namespace platform

#define PLATFORM_REGISTER_ASSET_LOADER(Type, LoaderFunction)                                                \
    [[maybe_unused]] static const bool registered_asset_loader_##Type = ::platform::Assets::RegisterLoader( \
        ::platform::Assets::TypeKey<Type>(),                                                                \
        [](const std::string& fullPath, ::platform::Assets& assets) -> std::unique_ptr<::platform::Asset> { \
            return LoaderFunction(fullPath, assets);                                                        \
        })
