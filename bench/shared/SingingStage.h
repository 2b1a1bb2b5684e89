#pragma once
// Stage 1 as a player leaves it singing: the row has risen, seven performers sing (loop icons dropped onto
// the first seven characters) and every clip has played at least twice, so every pool and list is at its
// size; optionally with the mouse at rest over the row, which is raycast again every tick. A tick of it
// costs at most 50 microseconds and allocates nothing (goals).
#include <memory>
#include <string>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/media/SpriteDecoder.h"
#include "platform/scene/Assets.h"
#include "platform/ui/EventSystem.h"

namespace bench {

class SingingStage {
public:
    /// Builds the stage from the built assets under assetFolder; see Problem() for whether it worked. With a
    /// screen width, the pictures are decoded at the size a window that wide draws them, as the game does.
    explicit SingingStage(const std::string& assetFolder, bool mouseOverStage = false, int screenWidth = 0);
    ~SingingStage();
    SingingStage(const SingingStage&) = delete;
    SingingStage& operator=(const SingingStage&) = delete;

    /// Empty when the stage sings; otherwise why it could not be made.
    const std::string& Problem() const { return problem; }
    void Tick() { world.Tick(); }
    std::size_t Performers() const;
    platform::World& GetWorld() { return world; }

private:
    bool Build(bool mouseOverStage);

    platform::AudioEngine audio;  // outlives the World, whose sources reach it on their way out
    std::unique_ptr<platform::SpriteDecoder> pictures;
    platform::World world;
    platform::Assets assets;
    platform::EventSystem events;
    std::string problem;
};

}  // namespace bench
