#pragma once
// MixRecorder: keeps what the player does on the stage, so that the mix can be played again. A recording
// begins at its press: when performers already sing, it keeps how the stage stands then (who sings which
// loop, how far the rhythm is into its loop, mutes, the solo, a bonus playing) and what is done from then
// on, so that a replay rebuilds that moment and plays on from it to the sample. It ends when the player ends
// it, when the stage is left or replaced, when the game quits, or after an hour, and is kept as a mix file in
// the player's mixes folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mix/MixFile.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class Beatboxer;
class MixDesk;
class Stage;

class MixRecorder : public platform::Component {
public:
    PLATFORM_COMPONENT(MixRecorder)

    /// The stage's name, as the mix list shows it ("Sunset Hills").
    std::string stageName;
    /// On a stage pack's stage: the pack's id and version, which its mixes name.
    std::string packId;
    std::string packVersion;

    /// Raised when a recording begins (true) and when it ends (false).
    platform::Event<bool> onRecordingChanged;
    /// A recording was kept in this file.
    platform::Event<const std::filesystem::path&> onKept;

    void Begin();
    /// Ends the recording and keeps it; a recording in which nothing was dropped is let go.
    void End();
    bool IsRecording() const { return recording; }
    /// Seconds recorded so far (0 when not recording).
    double RecordedSeconds() const;
    /// The mix as it would be kept if the recording ended now.
    MixFile Snapshot() const;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    /// A horror stage's own performer opens a mix at once.
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void HandleLoopDropped(Beatboxer* beatboxer);
    void HandleStopPerforming(Beatboxer* beatboxer);
    void HandleMuteChanged(Beatboxer* beatboxer, bool muted);
    void HandleSoloChanged(Beatboxer* beatboxer);
    void HandleLoopStarted();
    void Follow(Beatboxer& beatboxer);
    void Note(MixAction::Kind kind, const Beatboxer* beatboxer, int icon = 0);
    /// How the stage stands now, as a replay must rebuild it.
    MixStart StageNow() const;
    std::int64_t Now() const;
    int TickRate() const;

    platform::Ref<Stage> stage;
    platform::Ref<MixDesk> desk;
    // What the stage was made as, taken before its first frame: a recording ends as the stage goes too.
    int stageNumber = 0;
    std::uint32_t seed = 0;
    int horrorGuy = 0;
    std::int64_t createdTick = 0;
    /// The first tick of the mix being followed, or -1 while the stage is silent.
    std::int64_t mixStart = -1;
    /// The mix being followed began with the horror performer the stage placed itself.
    bool mixOpensWithHorror = false;
    /// What happened since the recording began, in absolute ticks.
    std::vector<MixAction> tape;
    /// The stage at the recording's first tick.
    MixStart start;
    /// The tick on which the rhythm last began a loop (its loops' voices began on it), or -1.
    std::int64_t loopStartedTick = -1;
    bool recording = false;
    std::int64_t recordingStart = 0;
};

}  // namespace quibblo
