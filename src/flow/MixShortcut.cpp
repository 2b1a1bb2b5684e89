/*
 * Starts a given mix without the menu being used: one frame after its start it has the game
 * manager play the mix, then tells the player whether to quit at the end and an exporter how long
 * the song will be. Its object removes itself afterwards; if no player comes back, the application
 * is asked to quit.
 */
#include "flow/MixShortcut.h"

#include "flow/GameManager.h"
#include "mix/MixPlayer.h"
#include "platform/app/Application.h"
#include "platform/audio/ExportRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixShortcut);

void MixShortcut::Start() {
    StartTask(PlayWhenTheMenuIsUp());
}

platform::Routine MixShortcut::PlayWhenTheMenuIsUp() {
    co_await platform::WaitFrame{};  // the game manager shows the menu before its first frame
    platform::World& world = GetWorld();
    MixPlayer* player = GameManager::Instance() ? GameManager::Instance()->PlayMix(mix) : nullptr;
    if (!player) {
        platform::Log::Error("The mix cannot be played: the game has no stage to play it on");
        if (auto* app = world.GetService<platform::Application>())
            app->Quit();
    } else {
        player->quitWhenFinished = quitWhenPlayed;
        // A song being written learns how long it will be, for its progress.
        if (auto* exporter = world.GetService<platform::ExportRenderer>()) {
            // Ticks become seconds, then audio frames. For example, 3000 ticks at a step of 0.02 s
            // are 60 s, or 2,880,000 frames at 48,000 Hz.
            const double seconds = static_cast<double>(player->FinishTick()) * world.GetSettings().fixedStep;
            if (const auto* engine = world.GetService<platform::AudioEngine>())
                exporter->SetExpectedFrames(static_cast<std::int64_t>(seconds * engine->SampleRate()));
        }
    }
    // Comes last, because this coroutine runs on a component of the object being destroyed.
    world.Destroy(&GetGameObject());
}

}  // namespace quibblo
