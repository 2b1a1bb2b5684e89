// Quibblo: builds the program and starts the game's first scene.
#include <CLI/CLI.hpp>

#include "platform/app/App.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "stage/StageServices.h"

namespace {

// Until the main menu exists, the game opens on stage 1.
int gStage = 1;

// A stage started on its own: its exit button quits the program.
class StandaloneStage : public quibblo::StageServices {
public:
    void HandleRequestExitStage() override {
        platform::World* world = platform::World::Current();
        if (auto* app = world ? world->GetService<platform::Application>() : nullptr)
            app->Quit();
    }
};
StandaloneStage gStandaloneStage;

// Until the game manager and its menu exist, --stage puts the stage in the stage container itself.
bool StartGame(platform::World& world, platform::Assets& assets, const platform::AppOptions&) {
    if (!platform::LoadScene(world, assets, "scenes/main.json"))
        return false;
    platform::GameObject* container = world.FindActiveByName("StageContainer");
    const platform::Template* stage =
        assets.Load<platform::Template>("templates/stage_" + std::to_string(gStage) + ".json");
    if (!container || !stage)
        return false;
    world.SetService<quibblo::StageServices>(&gStandaloneStage);
    return stage->Instantiate(world, container, &assets) != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    platform::GameSetup game;
    game.addOptions = [](CLI::App& cli) {
        cli.add_option("--stage", gStage,
                       "start in stage N (1, 2 or 4), as if picked in the main menu (default 1)")
            ->check(CLI::IsMember({1, 2, 4}));
    };
    game.start = StartGame;
    return platform::App::Main(argc, argv, game);
}
