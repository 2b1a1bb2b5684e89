// The engine's program runs whichever game hands it its identity: the game's name in --version, its blurb
// and its options in --help, its own data folder and its own asset variable.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/services/FilePreferenceStore.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The organisation and name become the folders of the preferences, the program and version make up
// the --version line, and the blurb opens the help. The tests below check these strings literally,
// so change both together.
GameSetup ToyGame() {
    GameSetup game;
    game.identity.title = "Toy Box";
    game.identity.organisation = "Toymakers";
    game.identity.name = "ToyBox";
    game.identity.program = "toybox";
    game.identity.version = "2.5";
    game.identity.blurb = "Toy Box: a box of toys.";
    game.identity.assetsVariable = "TOYBOX_ASSETS";
    game.addOptions = [](CLI::App& cli) { cli.add_flag("--rattle")->description("shake the box"); };
    return game;
}

// The arguments are taken by value because argv needs writable characters. The program name goes
// in before any pointer is taken, since inserting later could move the strings and leave the
// pointers dangling.
int Main(const GameSetup& game, std::vector<std::string> args) {
    args.insert(args.begin(), "toybox");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return App::Main(static_cast<int>(argv.size()), argv.data(), game);
}

TEST(App, VersionAndHelpSpeakForTheGameItRuns) {
    const GameSetup game = ToyGame();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Main(game, {"--version"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "toybox 2.5\n");

    // Reading the captured text ended the first capture, so the help needs a new one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Main(game, {"--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so the blurb has to come
    // first.
    EXPECT_EQ(help.rfind("Toy Box: a box of toys.", 0), 0u) << help;
    EXPECT_NE(help.find("--rattle"), std::string::npos) << help;
    EXPECT_NE(help.find("--headless"), std::string::npos) << help;
}

TEST(App, ARunKeepsItsPreferencesAndFindsItsAssetsWhereTheGameSays) {
    test::TempFolder home("app-identity");
    // Both variables point into the temporary folder, so the run does not touch the user's own
    // preferences.
    test::ScopedEnv dataHome("XDG_DATA_HOME", (home / "data").string());
    test::ScopedEnv assetsFolder("TOYBOX_ASSETS", (home / "toy-assets").string());
    GameSetup game = ToyGame();
    std::string assetPath;
    // The callback writes to a local by reference, which works because Main returns before that
    // local goes out of scope.
    game.start = [&](World& world, Assets& assets, const AppOptions&) {
        world.GetService<PreferenceStore>()->SetInt("opened", 1);
        assetPath = assets.FullPath("audio/mixer.json");
        return true;
    };
    ASSERT_EQ(Main(game, {"--headless", "--seconds", "0.1"}), 0);
    EXPECT_EQ(fs::path(assetPath), home / "toy-assets" / "audio" / "mixer.json");
    // A second store reads the folder afresh, so the 1 must have reached the disk; the default of
    // 0 would show that it had not.
    FilePreferenceStore stored((home / "data" / "Toymakers" / "ToyBox").string());
    EXPECT_EQ(stored.GetInt("opened", 0), 1);
}

}  // namespace
}  // namespace platform
