#include "mix/MixRecorder.h"

#include <algorithm>
#include <cmath>

#include "mix/BonusCombos.h"
#include "mix/MixDesk.h"
#include "mix/MixLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/services/UserFolders.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixRecorder);

void MixRecorder::Reflect(platform::Reflector& r) {
    r.Field("stageName", stageName);
    r.Field("packId", packId);
    r.Field("packVersion", packVersion);
}

void MixRecorder::Awake() {
    createdTick = Now();
    stage = GetComponent<Stage>();
    desk = GetComponent<MixDesk>();
    if (stage)
        stage->onLoopDropped.Add(this, &MixRecorder::HandleLoopDropped);
    if (desk) {
        desk->onMuteChanged.Add(this, &MixRecorder::HandleMuteChanged);
        desk->onSoloChanged.Add(this, &MixRecorder::HandleSoloChanged);
    }
    tape.reserve(256);
}

void MixRecorder::Start() {
    if (!stage)
        return;
    if (stage->conductor)
        stage->conductor->onStartPlayLoop.Add(this, &MixRecorder::HandleLoopStarted);
    stageNumber = stage->stageNumber;
    seed = stage->seed;
    horrorGuy =
        stage->idleGuyPositionNeedSpawn != Stage::NO_HORROR_SPAWN ? stage->idleGuyPositionNeedSpawn : 0;
    if (stage->currentBeatboxers.empty())
        return;
    mixStart = Now();
    mixOpensWithHorror = horrorGuy > 0;
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers)
        if (b)
            Follow(*b);
}

std::int64_t MixRecorder::Now() const {
    return static_cast<std::int64_t>(GetWorld().TickCount());
}

int MixRecorder::TickRate() const {
    // Rounded, because the quotient for a step of 1/60 s may come out just below 60 and a plain
    // cast would make it 59.
    return static_cast<int>(std::lround(1.0 / GetWorld().GetSettings().fixedStep));
}

void MixRecorder::Follow(Beatboxer& beatboxer) {
    beatboxer.onStopPerforming.Add(this, &MixRecorder::HandleStopPerforming);
}

void MixRecorder::Note(MixAction::Kind kind, const Beatboxer* beatboxer, int icon) {
    // Between recordings only this tick's actions are held: a press later in the tick keeps them.
    if (!recording && !tape.empty() && tape.back().tick < Now())
        tape.clear();
    MixAction action;
    action.tick = Now();
    action.kind = kind;
    action.icon = icon;
    if (beatboxer && beatboxer->selectedIdleGuy)
        action.guy = beatboxer->selectedIdleGuy->ID;
    tape.push_back(action);
}

void MixRecorder::HandleLoopDropped(Beatboxer* beatboxer) {
    if (mixStart < 0 && !recording)
        mixOpensWithHorror = false;  // the stage's silence is broken: a new mix begins here
    if (mixStart < 0)
        mixStart = Now();
    Follow(*beatboxer);
    Note(MixAction::Kind::DROP, beatboxer, beatboxer->selectedLoopIcon ? beatboxer->selectedLoopIcon->ID : 0);
}

void MixRecorder::HandleStopPerforming(Beatboxer* beatboxer) {
    // The stop goes on the tape before the mix is closed, and the tape itself stays: a running
    // recording still needs it.
    Note(MixAction::Kind::STOP, beatboxer);
    // The stage has taken it off its list already; the last one ends the mix being followed.
    if (stage && stage->currentBeatboxers.empty())
        mixStart = -1;
}

void MixRecorder::HandleMuteChanged(Beatboxer* beatboxer, bool muted) {
    Note(muted ? MixAction::Kind::MUTE : MixAction::Kind::UNMUTE, beatboxer);
}

void MixRecorder::HandleLoopStarted() {
    loopStartedTick = Now();
}

void MixRecorder::HandleSoloChanged(Beatboxer* beatboxer) {
    Note(beatboxer ? MixAction::Kind::SOLO : MixAction::Kind::UNSOLO, beatboxer);
}

void MixRecorder::Begin() {
    if (recording)
        return;
    recording = true;
    recordingStart = Now();
    start = MixStart{};
    if (mixStart >= 0) {
        // Performers sing: the recording begins with them as they are, not with the drops that placed
        // them. A drop done earlier in this very tick is still to be heard and stays an action.
        start = StageNow();
    }
    // The horror performer a horror stage opened with is placed again by a replay only while it has not
    // begun; once it sings it is one of the performers standing (or gone).
    const bool horrorWaits =
        stage && std::any_of(stage->currentBeatboxers.begin(), stage->currentBeatboxers.end(),
                             [this](const platform::Ref<Beatboxer>& b) {
                                 return b && !b->active && b->selectedIdleGuy &&
                                        b->selectedIdleGuy->ID == horrorGuy;
                             });
    mixOpensWithHorror = mixOpensWithHorror && horrorWaits;
    tape.erase(std::remove_if(tape.begin(), tape.end(),
                              [this](const MixAction& a) { return a.tick < recordingStart; }),
               tape.end());
    platform::Log::Info("MixRecorder => recording");
    onRecordingChanged.Invoke(true);
}

MixStart MixRecorder::StageNow() const {
    MixStart now;
    if (!stage)
        return now;
    const Conductor* conductor = stage->conductor.Get();
    if (conductor && conductor->isPlaying) {
        // How far in every loop heard now is: the ticks since its voices began. (The input phase comes
        // before the rhythm's update, so its timer alone cannot tell a loop begun in this tick's start
        // from one begun in the last tick's update.)
        now.loopTick = loopStartedTick >= 0 ? Now() - loopStartedTick
                                            : std::lround(conductor->loopTIMER * TickRate()) + 1;
    }
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers) {
        // One not started yet was dropped in this tick: that drop is an action of the recording.
        if (!b || !b->active || !b->selectedIdleGuy || !b->selectedLoopIcon)
            continue;
        MixPerformer performer;
        performer.guy = b->selectedIdleGuy->ID;
        performer.icon = b->selectedLoopIcon->ID;
        if (now.loopTick >= 0) {
            if (b->isFirsLoopPlayed)
                performer.loop = 1;
            else if (b->audioSource_2 && b->audioSource_2->IsPlaying())
                performer.loop = 2;
        }
        performer.muted = desk && desk->IsMuted(*b);
        if (desk && desk->Soloist() == b.Get())
            now.solo = performer.guy;
        now.performers.push_back(performer);
    }
    if (const BonusCombos* bonus = GetComponent<BonusCombos>(); bonus && bonus->Playing() && !now.Empty()) {
        for (std::size_t i = 0; i < bonus->combos.size(); ++i)
            if (&bonus->combos[i] == bonus->Playing())
                now.bonus = static_cast<int>(i) + 1;
        now.bonusTick = Now() - bonus->PlayingSinceTick();
    }
    return now;
}

double MixRecorder::RecordedSeconds() const {
    return recording ? static_cast<double>(Now() - recordingStart) / TickRate() : 0.0;
}

MixFile MixRecorder::Snapshot() const {
    MixFile mix;
    mix.stage = stageNumber;
    mix.seed = seed;
    mix.horrorGuy = mixOpensWithHorror ? horrorGuy : 0;
    mix.stageName = stageName;
    mix.packId = packId;
    mix.packVersion = packVersion;
    mix.tickRate = TickRate();
    mix.created = MixLibrary::Now();
    // The characters have risen within a second of the stage's creation; a longer wait before the
    // recording began would only be silence.
    // A stage rebuilt as it stood takes the tick before the first one heard.
    const std::int64_t leastLead = start.Empty() ? 1 : 2;
    mix.lead =
        static_cast<int>(std::clamp<std::int64_t>(recordingStart - createdTick, leastLead, mix.tickRate));
    mix.start = start;
    for (const MixAction& a : tape) {
        if (a.tick < recordingStart)
            continue;
        MixAction action = a;
        action.tick -= recordingStart;
        mix.actions.push_back(action);
    }
    mix.actions.push_back(MixAction{Now() - recordingStart, MixAction::Kind::END, 0, 0});
    return mix;
}

void MixRecorder::End() {
    if (!recording)
        return;
    MixFile mix = Snapshot();
    recording = false;
    if (mixStart < 0)
        tape.clear();
    onRecordingChanged.Invoke(false);
    const bool dropped = mix.horrorGuy > 0 || !mix.start.Empty() ||
                         std::any_of(mix.actions.begin(), mix.actions.end(),
                                     [](const MixAction& a) { return a.kind == MixAction::Kind::DROP; });
    if (!dropped) {
        platform::Log::Info("MixRecorder => nothing was played: the recording is not kept");
        return;
    }
    const std::filesystem::path folder = MixLibrary::Folder(GetWorld());
    if (folder.empty()) {
        platform::Log::Warning("MixRecorder => no data folder: the mix is not kept");
        return;
    }
    if (!platform::UserFolders::MayWrite(GetWorld())) {
        platform::Log::Warning(
            "MixRecorder => another copy of the game keeps the mixes: this one is not kept");
        return;
    }
    std::string error;
    if (auto path = MixLibrary::Keep(folder, mix, error)) {
        platform::Log::Info("MixRecorder => kept the mix " + path->string());
        onKept.Invoke(*path);
    } else {
        platform::Log::Error(error);
    }
}

void MixRecorder::Update() {
    if (recording && RecordedSeconds() + platform::GAME_TIME_TOLERANCE >= MixFile::MAX_SECONDS)
        End();
}

void MixRecorder::OnApplicationQuit() {
    End();
}

void MixRecorder::OnDestroy() {
    // The stage is left or replaced: what was recorded is kept.
    End();
    if (stage && stage->conductor)
        stage->conductor->onStartPlayLoop.Remove(this, &MixRecorder::HandleLoopStarted);
}

}  // namespace quibblo
