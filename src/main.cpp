// Quibblo: builds the program and starts the game's scene, which opens on the main menu.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "flow/StageShortcut.h"
#include "platform/app/App.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/StandInInAppReview.h"

namespace {

// --stage: 0 opens on the menu; 1, 2 or 4 presses that stage's button once the menu is up.
int gStage = 0;
// --review-service: "none" is the desktop's own (it has no in-app review); the others choose the
// stand-in's behaviour.
std::string gReviewService = "none";
std::string gReviewTrace;
std::unique_ptr<platform::InAppReviewService> gReviews;

bool StartGame(platform::World& world, platform::Assets& assets, const platform::AppOptions& options) {
    if (auto mode = platform::StandInInAppReview::ModeNamed(gReviewService)) {
        gReviews = std::make_unique<platform::StandInInAppReview>(*mode, gReviewTrace);
        world.SetService<platform::InAppReviewService>(gReviews.get());
    }
    if (!platform::LoadScene(world, assets, "scenes/main.json"))
        return false;
    // --ads-debug: the scene's ads manager writes its detailed lines too (it starts at the first tick).
    if (auto* ads = world.FindObjectOfType<quibblo::AdsManager>(); ads && options.adsDebug)
        ads->debug = true;
    if (gStage != 0)
        world.CreateGameObject("StageShortcut")->AddComponent<quibblo::StageShortcut>()->stage = gStage;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::GameSetup game;
    game.identity.title = "Quibblo";
    game.identity.organisation = "Tessarine";
    game.identity.name = "Quibblo";
    game.identity.program = "quibblo";
    game.identity.version = QUIBBLO_VERSION;
    game.identity.blurb = "Quibblo: drag loops onto the characters and build a mix that stays in time.";
    game.identity.assetsVariable = "QUIBBLO_ASSETS";
    game.identity.installedAssets = QUIBBLO_SHARE_FROM_BIN;
    game.addOptions = [](CLI::App& cli) {
        cli.add_option("--stage", gStage, "start in stage N (1, 2 or 4), as if picked in the main menu")
            ->check(CLI::IsMember({1, 2, 4}));
        cli.add_option("--review-service", gReviewService,
                       "the in-app review: none (the desktop's: there is none), or a stand-in that answers "
                       "ok, request-fails or launch-fails")
            ->check(CLI::IsMember({"none", "ok", "request-fails", "launch-fails"}));
        cli.add_option("--review-trace", gReviewTrace,
                       "write one line per review request and launch of the stand-in to this file");
    };
    game.start = StartGame;
    return platform::App::Main(argc, argv, game);
}
