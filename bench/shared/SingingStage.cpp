#include "SingingStage.h"

#include "SoundSetup.h"
#include "platform/scene/Template.h"
#include "platform/ui/Screen.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

using namespace platform;

namespace bench {

SingingStage::SingingStage(const std::string& assetFolder, bool mouseOverStage, int screenWidth)
    : audio(OfflineSettings()), assets(assetFolder, &world), events(world) {
    world.SetService<Assets>(&assets);
    world.SetService<AudioEngine>(&audio);
    world.AddSystem(&audio);
    if (screenWidth > 0) {
        // The stage's canvases are laid out for 1920x1080; a window draws them scaled to its width.
        pictures = std::make_unique<SpriteDecoder>(2);
        pictures->SetScale(static_cast<float>(screenWidth) / 1920.0f);
        world.SetService<SpriteDecoder>(pictures.get());
        Screen::Set(world, screenWidth, screenWidth * 9 / 16, 1);
    } else {
        Screen::Set(world, 1920, 1080, 1);
    }
    if (!Build(mouseOverStage))
        return;
    // Every clip the stage asked for is decoded, so no decoder thread allocates while a tick is counted.
    audio.Clips().WaitAll();
    for (int i = 0; i < 240 * 25; ++i)
        world.Tick();  // two and a half loops: every clip has played
}

SingingStage::~SingingStage() {
    world.RemoveSystem(&audio);
}

bool SingingStage::Build(bool mouseOverStage) {
    if (!LoadScene(world, assets, "scenes/main.json")) {
        problem = "no scene under " + assets.Root();
        return false;
    }
    const Template* stageTemplate = assets.Load<Template>("templates/stage_1.json");
    GameObject* container = world.FindActiveByName("StageContainer");
    if (!stageTemplate || !container || !stageTemplate->Instantiate(world, container, &assets)) {
        problem = "no stage 1";
        return false;
    }
    for (int i = 0; i < 480; ++i)
        world.Tick();  // the row has risen

    // Seven drops, as a player makes them: icon N onto character N.
    quibblo::Stage* stage = quibblo::Stage::Instance.Get();
    const int icons[] = {1, 6, 11, 16, 2, 12, 17};
    for (int guy = 1; guy <= 7; ++guy) {
        GameObject* icon = world.FindActiveByName("LoopIcon " + std::to_string(icons[guy - 1]));
        if (!stage || !icon) {
            problem = "no stage or no loop icon " + std::to_string(icons[guy - 1]);
            return false;
        }
        stage->SetDraggingLoopUI(icon->GetComponent<quibblo::LoopIcon>());
        stage->selectedIdleGuy = stage->idleGuyList[static_cast<std::size_t>(guy - 1)];
        stage->HandleEndDrag_LoopIcon();
        world.Tick();
    }
    if (mouseOverStage) {
        events.PointerMove(960, 600);
        world.Tick();
    }
    return true;
}

std::size_t SingingStage::Performers() const {
    const quibblo::Stage* stage = quibblo::Stage::Instance.Get();
    return stage ? stage->currentBeatboxers.size() : 0;
}

}  // namespace bench
