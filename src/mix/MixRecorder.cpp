#include "mix/MixRecorder.h"

#include <algorithm>
#include <cmath>

#include "mix/MixDesk.h"
#include "mix/MixLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/services/UserFolders.h"
#include "stage/Beatboxer.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixRecorder);

void MixRecorder::Reflect(platform::Reflector& r) {
    r.Field("stageName", stageName);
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
    return static_cast<int>(std::lround(1.0 / GetWorld().GetSettings().fixedStep));
}

void MixRecorder::Follow(Beatboxer& beatboxer) {
    beatboxer.onStopPerforming.Add(this, &MixRecorder::HandleStopPerforming);
}

void MixRecorder::Note(MixAction::Kind kind, const Beatboxer* beatboxer, int icon) {
    MixAction action;
    action.tick = Now();
    action.kind = kind;
    action.icon = icon;
    if (beatboxer && beatboxer->selectedIdleGuy)
        action.guy = beatboxer->selectedIdleGuy->ID;
    tape.push_back(action);
}

void MixRecorder::HandleLoopDropped(Beatboxer* beatboxer) {
    if (mixStart < 0 && !recording) {
        // The stage's silence is broken: a new mix begins here.
        tape.clear();
        mixOpensWithHorror = false;
    }
    if (mixStart < 0)
        mixStart = Now();
    Follow(*beatboxer);
    Note(MixAction::Kind::DROP, beatboxer, beatboxer->selectedLoopIcon ? beatboxer->selectedLoopIcon->ID : 0);
}

void MixRecorder::HandleStopPerforming(Beatboxer* beatboxer) {
    Note(MixAction::Kind::STOP, beatboxer);
    // The stage has taken it off its list already; the last one ends the mix being followed.
    if (stage && stage->currentBeatboxers.empty())
        mixStart = -1;
}

void MixRecorder::HandleMuteChanged(Beatboxer* beatboxer, bool muted) {
    Note(muted ? MixAction::Kind::MUTE : MixAction::Kind::UNMUTE, beatboxer);
}

void MixRecorder::HandleSoloChanged(Beatboxer* beatboxer) {
    Note(beatboxer ? MixAction::Kind::SOLO : MixAction::Kind::UNSOLO, beatboxer);
}

void MixRecorder::Begin() {
    if (recording)
        return;
    recording = true;
    if (mixStart >= 0) {
        // Performers play: the recording keeps their whole mix, from the drop that began it.
        recordingStart = mixStart;
    } else {
        recordingStart = Now();
        tape.clear();
        mixOpensWithHorror = false;
    }
    platform::Log::Info("MixRecorder => recording");
    onRecordingChanged.Invoke(true);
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
    mix.tickRate = TickRate();
    mix.created = MixLibrary::Now();
    // The characters have risen within a second of the stage's creation; a longer wait before the
    // recording began would only be silence.
    mix.lead = static_cast<int>(std::clamp<std::int64_t>(recordingStart - createdTick, 1, mix.tickRate));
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
    const bool dropped =
        mix.horrorGuy > 0 || std::any_of(mix.actions.begin(), mix.actions.end(),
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
}

}  // namespace quibblo
