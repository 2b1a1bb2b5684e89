#pragma once
// Assets: files under the game's asset folder (pictures, clips, controllers, templates, the mixer),
// loaded once by path. Each asset type registers a loader:
//     PLATFORM_REGISTER_ASSET_LOADER(Sprite, LoadSprite)
// with LoadSprite(const std::string& fullPath, Assets&) -> std::unique_ptr<Sprite>. A loader that fails
// logs an error naming the file and returns null; Load then returns null and the game goes on.
//
// Scopes: what a stage loads goes when the stage goes. An asset loaded (or found loaded) while an
// Assets::Within of a scope is alive belongs to that scope too; one loaded outside any scope, or of a type
// that says so (KeptForTheRun: fonts, the mixer), is kept for the run. A scope is tied to the object that
// owns it (a stage's root). At the end of the first tick in which that object is gone, and with it every
// component that held the scope's pointers, the store lets go of the assets no other scope holds; a later
// Load reads them again. What a loader loads (an animation's pictures) stays as long as the asset it was
// loaded for. So a pointer from Load stays good as long as the object holding it lives under the owner.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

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
    /// True for an asset the store keeps for the run whichever scope loads it (see the top of this file).
    virtual bool KeptForTheRun() const { return false; }
    /// Called when the store lets the asset go before it is destroyed (its scopes are gone): the place to
    /// hand back what it shares with an engine. Not called when the store itself goes.
    virtual void OnRelease() {}
    std::string path;
};

/// As a World system (World::AddSystem), it lets go of the assets of scopes whose owner has gone, at the end
/// of each tick; a store that is not one keeps everything it loaded. A second after a scope went, the heap's
/// free memory is given back to the system.
class Assets : public WorldSystem {
public:
    /// How long after a scope went the heap is given back (what went with it is freed over some ticks).
    static constexpr double TRIM_AFTER_SECONDS = 1.0;
    explicit Assets(std::string rootFolder, World* world = nullptr);
    ~Assets() override;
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

    /// A new scope (never 0); its assets go at the end of the tick once it is tied to no live object.
    int OpenScope();
    /// The scope's assets go at the end of the first tick in which `owner` is gone.
    void TieScope(int scope, GameObject& owner);
    /// While alive, what is loaded belongs to `scope` (0: kept for the run); the scope before comes back
    /// after it. A null store is allowed (and does nothing).
    class Within {
    public:
        Within(Assets* assets, int scope);
        ~Within();
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        Assets* assets;
        int previous;
    };
    /// True when an asset of that type is loaded at path now (not failed, not let go).
    template <class T>
    bool Holds(std::string_view path) const {
        return HoldsAny(TypeKey<T>(), path);
    }
    /// Lets go of the assets of scopes whose owner is gone (see the top of this file).
    void EndTick(World& world) override;

    /// Puts an asset made in memory (a template built in code, a measured envelope) under path, so that
    /// every Load of that path finds it; false, and the asset dropped, when the path holds one already.
    /// It is kept for the run (its maker may hold it); what it was made from is kept only if it was loaded
    /// outside a scope, so code that builds assets steps out of any first (Within(assets, 0)).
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
    bool HoldsAny(void* typeKey, std::string_view path) const;

    struct Entry {
        Entry(void* typeKey, std::string path, std::unique_ptr<Asset> asset)
            : typeKey(typeKey), path(std::move(path)), asset(std::move(asset)) {}
        void* typeKey;
        std::string path;
        std::unique_ptr<Asset> asset;  // null when loading failed: the error is not repeated
        bool kept = false;             // for the run
        std::vector<int> scopes;       // the scopes it belongs to, when not kept
        std::vector<Entry*> uses;      // what its loader loaded: held as long as it is
    };
    struct Scope {
        int id;
        Ref<GameObject> owner;
    };
    Entry* Find(void* typeKey, std::string_view path) const;
    /// Makes `entry`, and what it uses, belong to `scope` too (0: kept for the run).
    void Mark(Entry& entry, int scope);
    /// Lets go of every asset that belongs to no scope any more and is not kept.
    void ReleaseUnowned();
    /// Gives the heap's free memory back to the system, where the C library can.
    static void TrimHeap();

    std::string root;
    World* world;
    std::vector<std::unique_ptr<Entry>> cache;  // entries do not move: `uses` points at them
    std::vector<Entry*> loading;                // the entries whose loaders are running, innermost last
    std::vector<Scope> scopes;
    int currentScope = 0;
    int lastScope = 0;
    bool prefetching = false;
    /// The game time at which the heap is given back, after a scope went; -1 for none.
    double trimAt = -1;
};

}  // namespace platform

#define PLATFORM_REGISTER_ASSET_LOADER(Type, LoaderFunction)                                                \
    [[maybe_unused]] static const bool registered_asset_loader_##Type = ::platform::Assets::RegisterLoader( \
        ::platform::Assets::TypeKey<Type>(),                                                                \
        [](const std::string& fullPath, ::platform::Assets& assets) -> std::unique_ptr<::platform::Asset> { \
            return LoaderFunction(fullPath, assets);                                                        \
        })
