// Feeds arbitrary bytes to the template and scene loader, as a template copied into a World and as a
// scene file loaded into it, and runs a few ticks of what was built: whatever the file holds, loading
// must never crash, hang or leak; errors are the loader's to log (no sink listens here).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"

#define QUIBBLO_STRING(x) #x
#define QUIBBLO_EXPAND(x) QUIBBLO_STRING(x)

namespace fs = std::filesystem;

namespace {

// An asset folder of our own whose templates, scenes and animations are the game's (so that an input
// may name them), and into which each input is written as a scene.
const fs::path& AssetFolder() {
    static const fuzz::ScratchFolder folder("template");
    static const bool linked = [] {
        const fs::path game = QUIBBLO_EXPAND(QUIBBLO_FUZZ_ASSETS);
        std::error_code ec;
        for (const char* sub : {"templates", "scenes", "anim"})
            fs::create_directory_symlink(game / sub, folder.path / sub, ec);
        return true;
    }();
    (void)linked;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(AssetFolder() / "fuzz.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    platform::World world;
    platform::Assets assets(AssetFolder().string(), &world);
    world.SetService<platform::Assets>(&assets);
    if (auto t = platform::Template::Parse(text, "fuzz.json")) {
        t->Instantiate(world, nullptr, &assets);
        world.Tick();
        world.Tick();
    }
    platform::LoadScene(world, assets, "fuzz.json");
    world.Tick();
    world.Quit();
    return 0;
}
