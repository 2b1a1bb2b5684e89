#include "platform/scene/Assets.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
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
// A local static is built at the first call, so loaders registered by static initialisers in other
// files find the list ready whatever the order of initialisation.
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

// A second loader for a type replaces the first in place, so there is one per type. The result
// gives the registration macro's static constant something to hold.
bool Assets::RegisterLoader(void* typeKey, AnyLoader loader) {
    for (auto& e : Loaders())
        if (e.typeKey == typeKey) {
            e.loader = loader;
            return true;
        }
    Loaders().push_back({typeKey, loader});
    return true;
}

Assets::Entry* Assets::Find(void* typeKey, std::string_view path) const {
    for (const auto& e : cache)
        if (e->typeKey == typeKey && e->path == path)
            return e.get();
    return nullptr;
}

// A null asset alone does not mean failure: an entry has none while its loader runs, so the
// loading stack is checked too.
bool Assets::FailedAny(void* typeKey, std::string_view path) const {
    const Entry* e = Find(typeKey, path);
    return e != nullptr && e->asset == nullptr &&
           std::find(loading.begin(), loading.end(), e) == loading.end();
}

bool Assets::HoldsAny(void* typeKey, std::string_view path) const {
    const Entry* e = Find(typeKey, path);
    return e != nullptr && e->asset != nullptr;
}

// An entry whose load failed also occupies its path, so Add is refused there as well.
bool Assets::AddAny(void* typeKey, std::string_view path, std::unique_ptr<Asset> asset) {
    if (!asset || Find(typeKey, path) != nullptr)
        return false;
    asset->path = std::string(path);
    cache.push_back(std::make_unique<Entry>(typeKey, std::string(path), std::move(asset)));
    Mark(*cache.back(), 0);
    return true;
}

Asset* Assets::LoadAny(void* typeKey, std::string_view path) {
    // The entry found may have failed or still be loading; either way the result is null and the
    // loader does not run again.
    if (Entry* e = Find(typeKey, path)) {
        if (!loading.empty() && loading.back() != e)
            loading.back()->uses.push_back(e);
        // A hit is marked as well: an asset loaded in scope 1 and found in scope 2 then belongs to
        // both, and outlives the end of scope 1.
        Mark(*e, e->asset && e->asset->KeptForTheRun() ? 0 : currentScope);
        if (prefetching && e->asset)
            e->asset->Prefetch();
        return e->asset.get();
    }
    AnyLoader loader = nullptr;
    for (const auto& l : Loaders())
        if (l.typeKey == typeKey)
            loader = l.loader;
    // The entry is there while its loader runs, so that what the loader loads is held by it (and a file
    // that names itself finds nothing rather than loading forever).
    cache.push_back(std::make_unique<Entry>(typeKey, std::string(path), nullptr));
    // This refers to the entry and not to its slot in the vector, so it stays valid when nested
    // loads make the cache grow.
    Entry& entry = *cache.back();
    if (!loading.empty())
        loading.back()->uses.push_back(&entry);
    if (!loader) {
        Log::Error("No loader for the asset " + std::string(path));
    } else {
        loading.push_back(&entry);
        entry.asset = loader(FullPath(path), *this);
        loading.pop_back();
        if (entry.asset)
            entry.asset->path = std::string(path);
        if (entry.asset && prefetching)
            entry.asset->Prefetch();
    }
    // Marking waits for the loader, since only then is uses filled. A kept asset thus also keeps a
    // picture its loader has just loaded into scope 2.
    Mark(entry, entry.asset && entry.asset->KeptForTheRun() ? 0 : currentScope);
    return entry.asset.get();
}

// Keeps the rule that an entry's marks are on everything it uses. Stopping at a mark already
// present also ends the recursion when entries use each other in a circle.
void Assets::Mark(Entry& entry, int scope) {
    if (entry.kept)
        return;  // and so is everything it uses
    if (scope == 0) {
        entry.kept = true;
        entry.scopes.clear();
    } else if (std::find(entry.scopes.begin(), entry.scopes.end(), scope) == entry.scopes.end()) {
        entry.scopes.push_back(scope);
    } else {
        return;  // and so does everything it uses
    }
    for (Entry* used : entry.uses)
        Mark(*used, scope);
}

// Numbers start at 1, as 0 means kept for the run. A new scope has no owner and counts as gone, so
// it must be tied before the next EndTick.
int Assets::OpenScope() {
    scopes.push_back({++lastScope, nullptr});
    return lastScope;
}

void Assets::TieScope(int scope, GameObject& owner) {
    for (Scope& s : scopes)
        if (s.id == scope)
            s.owner = &owner;
}

// Guards must end in the reverse order of their making, since each puts back the scope it found.
Assets::Within::Within(Assets* assets, int scope)
    : assets(assets), previous(assets ? assets->currentScope : 0) {
    if (assets)
        assets->currentScope = scope;
}

Assets::Within::~Within() {
    if (assets)
        assets->currentScope = previous;
}

void Assets::EndTick(World& world) {
    if (trimAt >= 0 && world.GameTime() >= trimAt) {
        trimAt = -1;
        TrimHeap();
    }
    bool gone = false;
    for (const Scope& s : scopes)
        gone = gone || !s.owner;
    if (!gone)
        return;
    for (std::size_t i = 0; i < scopes.size();) {
        if (scopes[i].owner) {
            ++i;
            continue;
        }
        const int id = scopes[i].id;
        for (auto& e : cache)
            std::erase(e->scopes, id);
        scopes.erase(scopes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ReleaseUnowned();
    // What went with the scope (a stage's sounds, pictures and objects) is freed over the next ticks, some
    // of it once the sound thread lets go: the heap is given back after that.
    trimAt = world.GameTime() + TRIM_AFTER_SECONDS;
}

namespace {
#if defined(__GLIBC__)
// glibc's heap, set as the program loads, before any thread starts. Each thread that allocates would get an
// arena of its own (the picture and sound decoders are several), whose freed memory stays with it; and a
// freed large block raises the size from which blocks are mapped on their own, so that a stage's decoded
// sounds end up in the heap and stay there once the stage is left. Two arenas, and blocks of 128 KiB and
// more always mapped on their own and given back when freed: on the menu after three stages the game
// holds 52 MB rather than 94.
const bool HEAP_SET = [] {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return true;
}();
#endif
}  // namespace

void Assets::TrimHeap() {
#if defined(__GLIBC__)
    // glibc keeps freed memory in its arenas for the next allocation; after a stage that is a third of
    // what the game holds on the menu.
    malloc_trim(0);
#endif
}

void Assets::ReleaseUnowned() {
    // Whatever an asset uses belongs to every scope it does, so the assets that go never leave one that
    // stays pointing at them.
    const auto unowned = [](const std::unique_ptr<Entry>& e) { return !e->kept && e->scopes.empty(); };
    // Every OnRelease runs before the first entry is destroyed, so the assets that go together all
    // still exist during these calls. Failed entries are erased too, which lets a later Load try
    // their files again.
    for (auto& e : cache)
        if (unowned(e) && e->asset)
            e->asset->OnRelease();
    const std::size_t gone = std::erase_if(cache, unowned);
    Log::Info("Assets => let go of {0} assets no one holds any more ({1} kept)", gone, cache.size());
}

}  // namespace platform
