// Quibblo: builds the program and starts the game's scene, which opens on the main menu.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/PlayerSettings.h"
#include "flow/GameManager.h"
#include "flow/LinkShortcut.h"
#include "flow/MixShortcut.h"
#include "flow/StageShortcut.h"
#include "mix/MixExporter.h"
#include "mix/MixLibrary.h"
#include "mix/MixLink.h"
#include "packs/PackLibrary.h"
#include "packs/PackManifest.h"
#include "platform/app/App.h"
#include "platform/app/Script.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/ExportRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/CacheFolder.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileReplacer.h"
#include "platform/services/StandInInAppReview.h"
#include "platform/services/UserFolders.h"
#include "ui/MobileDebug.h"

namespace {

// Who the game is: its preferences and its packs/ live in the user's data folder under these names.
constexpr const char* ORGANISATION = "Tessarine";
constexpr const char* NAME = "Quibblo";

// --stage: 0 opens on the menu; 1, 2 or 4 presses that stage's button once the menu is up. --pack N
// presses the card of the menu's Nth stage pack instead.
int gStage = 0;
int gPack = 0;
// --review-service: "none" is the desktop's own (it has no in-app review); the others choose the
// stand-in's behaviour.
std::string gReviewService = "none";
std::string gReviewTrace;
std::unique_ptr<platform::InAppReviewService> gReviews;
// --replay FILE, --export MIX [OUT]: the mix to play once the menu is up, read before anything is built.
std::string gReplay;
std::vector<std::string> gExport;
bool gProgress = false;
std::optional<quibblo::MixFile> gMix;
bool gQuitWhenPlayed = false;
// --open LINK: a shared mix's link (the page's address with "#mix=...", or the "quibblo:" form a desktop
// browser hands the game), decoded here and played once the age is known; a bad one leaves the menu up
// with a notice. --share-link MIX: prints the link of a mix file and quits.
std::string gOpen;
// The same link given alone (the desktop entry's "quibblo %U", for a quibblo: link clicked anywhere).
std::string gOpenArgument;
std::optional<quibblo::MixLink::Opened> gLink;
std::string gShareLink;
// --safe-mode: safe mode on for this run and after, as the age gate switches it on for a child. The menu's
// export passes it to the run that makes the song, which keeps none of the player's settings.
bool gSafeMode = false;

namespace fs = std::filesystem;

// --open: the link is measured and decoded before anything is built; what is wrong with it is said once
// the menu is up (a run does not stop on a link from outside). Safe mode is looked at then too: a first
// visit's age gate may switch it on.
bool ConfigureLink(platform::AppOptions& o) {
    gLink = quibblo::MixLink::Open(gOpen, quibblo::GameManager::STAGE_NUMBERS, false);
    if (gLink->mix && std::lround(1.0 / o.dt) != gLink->mix->tickRate)
        *gLink = quibblo::MixLink::Opened{
            std::nullopt, quibblo::MixLink::Fault::NOT_A_MIX,
            fmt::format("it was made at {0} ticks a second, and this run steps at {1}", gLink->mix->tickRate,
                        1.0 / o.dt)};
    gQuitWhenPlayed = gLink->mix && o.headless && o.seconds < 0;
    if (gQuitWhenPlayed)
        o.seconds = std::min(platform::MAX_GAME_SECONDS - 1, gLink->mix->LengthSeconds() + 60.0);
    return true;
}

// --share-link MIX: the link, on a line of its own; status 1 with the reason when the file is not a mix
// or its link would be too long to share.
std::optional<int> ShareLink(const platform::AppOptions&) {
    if (gShareLink.empty())
        return std::nullopt;
    std::string error;
    const std::optional<quibblo::MixFile> mix =
        quibblo::MixFile::Load(gShareLink, quibblo::GameManager::STAGE_NUMBERS, error);
    std::optional<std::string> link;
    if (mix)
        link = quibblo::MixLink::Make(*mix, quibblo::MixLink::PageAddress(), error);
    if (!link) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", link->c_str());
    return 0;
}

// The game's part of the command line: the mix of --replay or --export is read and checked here, so that
// a bad one stops the program before anything plays or is written.
bool Configure(platform::AppOptions& o) {
    // What renders killed before their end left beside the songs (never a file a render still writes).
    if (gExport.empty())
        quibblo::MixExporter::RemoveLeftovers(platform::UserFolders::Music());
    if (!gReplay.empty() && !gExport.empty()) {
        platform::Log::Error("--replay and --export: give one of them");
        return false;
    }
    if (!gOpenArgument.empty() && !gOpen.empty()) {
        platform::Log::Error("--open and a link after the options: give one of them");
        return false;
    }
    if (!gOpenArgument.empty())
        gOpen = gOpenArgument;
    if (!gOpen.empty() && (!gReplay.empty() || !gExport.empty())) {
        platform::Log::Error("--open and --replay or --export: give one of them");
        return false;
    }
    if ((!gReplay.empty() || !gExport.empty() || !gOpen.empty()) && (gStage != 0 || gPack != 0)) {
        platform::Log::Error("--stage, --pack: a mix names its own stage");
        return false;
    }
    if (!gOpen.empty())
        return ConfigureLink(o);
    const std::string mixPath = !gExport.empty() ? gExport[0] : gReplay;
    if (mixPath.empty())
        return true;
    std::string error;
    gMix = quibblo::MixFile::Load(mixPath, quibblo::GameManager::STAGE_NUMBERS, error);
    if (!gMix) {
        platform::Log::Error(error);
        return false;
    }
    if (std::lround(1.0 / o.dt) != gMix->tickRate) {
        platform::Log::Error(
            "Cannot play the mix {0}: it was made at {1} ticks a second, and this run steps at "
            "{2}",
            mixPath, gMix->tickRate, 1.0 / o.dt);
        return false;
    }
    if (!gExport.empty()) {
        fs::path out = gExport.size() > 1 ? fs::path(gExport[1]) : platform::UserFolders::Music();
        std::error_code ec;
        if (fs::is_directory(out, ec))
            out = quibblo::MixLibrary::SongPath(*gMix, out);
        if (!platform::ExportRenderer::FormatOf(out)) {
            platform::Log::Error("--export: {0} is not a song file: name it .wav, .flac or .ogg",
                                 out.string());
            return false;
        }
        quibblo::MixExporter::RemoveLeftovers(out.has_parent_path() ? out.parent_path() : fs::path("."));
        platform::FileReplacer::RemoveLeftovers(out, true);
        // An export is offline and keeps nothing of the player's: not their volumes, not their prefs.
        o.headless = true;
        o.memoryOnly = true;
        o.adsMode = "init-fails";
        o.exportFile = out.string();
        o.exportTitle = quibblo::MixLibrary::StageName(*gMix);
        o.exportProgress = gProgress;
    }
    // A headless run with no length of its own lasts as long as the mix (with a margin it never reaches).
    gQuitWhenPlayed = o.headless && o.seconds < 0;
    if (gQuitWhenPlayed)
        o.seconds = std::min(platform::MAX_GAME_SECONDS - 1, gMix->LengthSeconds() + 60.0);
    return true;
}

// --packs DIR: folders of stage packs besides packs/ in the user's data folder; --check-pack: the pack
// author's tool.
std::vector<std::string> gPackFolders;
std::string gCheckPack;
std::unique_ptr<quibblo::PackLibrary> gPacks;

// --check-pack PATH: prints the pack's report, what a playable one takes, and the summary; status 1 on
// any error.
std::optional<int> CheckPack(const platform::AppOptions&) {
    if (gCheckPack.empty())
        return std::nullopt;
    quibblo::PackLibrary library;
    quibblo::PackReport report;
    const std::optional<quibblo::StagePack> pack = library.Check(gCheckPack, report);
    std::printf("Checking %s\n", gCheckPack.c_str());
    for (const quibblo::PackReport::Line& line : report.Lines())
        std::printf("%s: %s\n", line.error ? "error" : "warning", line.text.c_str());
    if (pack)
        std::printf("%zu performers, loops of %.3f s; its files take %.1f MB, %.1f MB once decoded\n",
                    pack->performers.size(), pack->manifest.LoopSeconds(), pack->fileBytes / 1048576.0,
                    pack->decodedBytes / 1048576.0);
    std::printf("%s: %s\n", gCheckPack.c_str(), report.Summary().c_str());
    return report.Playable() ? 0 : 1;
}

// The packs that come with the game (the sample pack), after the player's own: packs/ inside the asset
// folder (an install) or beside it (a build folder). One already listed (the same folder given with --packs,
// or a copy of it in the data folder, under the same name) is not offered twice.
void AddBuiltInPacks(quibblo::PackLibrary& packs, const std::string& assets) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (assets.empty())
        return;
    fs::path assetFolder = fs::absolute(assets, ec).lexically_normal();
    if (assetFolder.filename().empty())
        assetFolder = assetFolder.parent_path();  // written with a slash at its end
    fs::path folder = assetFolder / "packs";
    if (!fs::is_directory(folder, ec))
        folder = assetFolder.parent_path() / "packs";
    if (!fs::is_directory(folder, ec))
        return;
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (const std::string name = e.path().filename().string(); !name.empty() && name.front() != '.')
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
        std::string name;
        if (std::ifstream in(path / "pack.json"); in) {
            quibblo::PackReport ignored;
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (const std::optional<quibblo::PackManifest> manifest =
                    quibblo::PackManifest::Read(text, ignored))
                name = manifest->name;
        }
        bool listed = false;
        for (std::size_t i = 0; i < packs.Count() && !listed; ++i) {
            const quibblo::StagePack& pack = packs.Pack(i);
            listed = fs::equivalent(pack.folder, path, ec) || (!name.empty() && pack.manifest.name == name);
        }
        if (listed)
            platform::Log::Info("Stage packs => " + path.filename().string() +
                                ": comes with the game and is listed already");
        else
            packs.AddPack(path);
    }
}

// Every pack of packs/ in the user's data folder and of each --packs folder, checked and listed for the
// main menu before the scene is built, then the packs that come with the game.
void ListPacks(platform::World& world, const platform::AppOptions& options, const std::string& assetFolder) {
    auto* audio = world.GetService<platform::AudioEngine>();
    const std::string data = options.dataFolder.empty()
                                 ? platform::FilePreferenceStore::DefaultFolder(ORGANISATION, NAME)
                                 : options.dataFolder;
    // A data folder of its own (--data) keeps its cache with it, so that a run on one touches no other.
    const std::filesystem::path cache = options.dataFolder.empty()
                                            ? platform::CacheFolder::Default(ORGANISATION, NAME)
                                            : std::filesystem::path(options.dataFolder) / "cache";
    gPacks = std::make_unique<quibblo::PackLibrary>(audio ? audio->SampleRate() : 48000, cache);
    if (!data.empty())
        gPacks->AddFolder(std::filesystem::path(data) / "packs", true);
    for (const std::string& folder : gPackFolders)
        gPacks->AddFolder(folder);
    AddBuiltInPacks(*gPacks, assetFolder);
    world.SetService<quibblo::PackLibrary>(gPacks.get());
}

// Whether the player's stored preferences hold safe mode. An export runs on a store in memory, which keeps
// nothing of the player's, but their safe mode holds there too: it is read from their folder.
bool SafeModeStored(const platform::AppOptions& options) {
    const std::string data = options.dataFolder.empty()
                                 ? platform::FilePreferenceStore::DefaultFolder(ORGANISATION, NAME)
                                 : options.dataFolder;
    if (data.empty())
        return false;
    const platform::FilePreferenceStore stored(data);
    return stored.GetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, 0) == 1;
}

bool StartGame(platform::World& world, platform::Assets& assets, const platform::AppOptions& options) {
    // Before the scene: everything in it is made knowing.
    if (gSafeMode || (!gExport.empty() && SafeModeStored(options)))
        quibblo::PlayerSettings::SwitchSafeModeOn(world);
    if (auto mode = platform::StandInInAppReview::ModeNamed(gReviewService)) {
        gReviews = std::make_unique<platform::StandInInAppReview>(*mode, gReviewTrace);
        world.SetService<platform::InAppReviewService>(gReviews.get());
    }
    ListPacks(world, options, assets.Root());
    if (!platform::LoadScene(world, assets, "scenes/main.json"))
        return false;
    // --ads-debug: the scene's ads manager writes its detailed lines too (it starts at the first tick).
    if (auto* ads = world.FindObjectOfType<quibblo::AdsManager>(); ads && options.adsDebug)
        ads->debug = true;
    // --developer: the console's corner taps (F12 opens it with or without).
    if (auto* console = world.FindObjectOfType<quibblo::MobileDebug>(); console && options.developer)
        console->developer = true;
    if (gStage != 0 || gPack != 0) {
        auto* shortcut = world.CreateGameObject("StageShortcut")->AddComponent<quibblo::StageShortcut>();
        shortcut->stage = gStage;
        shortcut->pack = gPack;
    }
    if (gLink) {
        auto* shortcut = world.CreateGameObject("LinkShortcut")->AddComponent<quibblo::LinkShortcut>();
        shortcut->opened = *gLink;
        shortcut->quitWhenPlayed = gQuitWhenPlayed;
    }
    if (gMix) {
        auto* shortcut = world.CreateGameObject("MixShortcut")->AddComponent<quibblo::MixShortcut>();
        shortcut->mix = *gMix;
        shortcut->quitWhenPlayed = gQuitWhenPlayed;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::GameSetup game;
    game.identity.title = "Quibblo";
    game.identity.organisation = ORGANISATION;
    game.identity.name = NAME;
    game.identity.program = "quibblo";
    game.identity.version = QUIBBLO_VERSION;
    game.identity.blurb = "Quibblo: drag loops onto the characters and build a mix that stays in time.";
    game.identity.assetsVariable = "QUIBBLO_ASSETS";
    game.identity.installedAssets = QUIBBLO_SHARE_FROM_BIN;
    game.addOptions = [](CLI::App& cli) {
        cli.add_option("--stage", gStage, "start in stage N (1, 2 or 4), as if picked in the main menu")
            ->check(CLI::IsMember({1, 2, 4}));
        cli.add_option("--pack", gPack, "start in the Nth stage pack of the main menu, as if picked there")
            ->check(CLI::Range(1, 1000000))
            ->excludes("--stage");
        cli.add_option("--review-service", gReviewService,
                       "the in-app review: none (the desktop's: there is none), or a stand-in that answers "
                       "ok, request-fails or launch-fails")
            ->check(CLI::IsMember({"none", "ok", "request-fails", "launch-fails"}));
        cli.add_option("--review-trace", gReviewTrace,
                       "write one line per review request and launch of the stand-in to this file");
        cli.add_option(
            "--packs", gPackFolders,
            "also offer the stage packs in this folder (besides packs/ in the user's data folder and "
            "the sample pack that comes with the game)");
        cli.add_option("--check-pack", gCheckPack,
                       "check the stage pack in this folder or .zip, print its report and quit (status 1 on "
                       "any error)");
        cli.add_option("--replay", gReplay, "play a mix file; headless, the run ends when it has played");
        cli.add_option("--export", gExport,
                       "MIX [OUT]: render a mix into a song, OUT.wav, .flac or .ogg (default: a WAV in the "
                       "music folder)")
            ->expected(1, 2);
        cli.add_option("--open", gOpen,
                       "play a shared mix's link (" + std::string(quibblo::MixLink::PageAddress()) +
                           "#mix=... or quibblo:mix=...) once the menu is up; headless, the run ends when it "
                           "has played");
        cli.add_option("link", gOpenArgument, "a shared mix's link, as --open takes it");
        cli.add_option("--share-link", gShareLink, "print the link that shares this mix file, and quit");
        cli.add_flag("--safe-mode", gSafeMode,
                     "switch safe mode on (no horror on any stage), as the age gate does for a child");
        cli.add_flag("--progress", gProgress, "with --export: a line \"progress 0.42\" as the song is made");
    };
    game.beforeRun = [](const platform::AppOptions& o) {
        const std::optional<int> checked = CheckPack(o);
        return checked ? checked : ShareLink(o);
    };
    game.configure = Configure;
    game.start = StartGame;
    return platform::App::Main(argc, argv, game);
}
