/*
 * Replays a recorded mix against a live stage. Play stores the mix, starts loading what it will
 * drop and registers an input system, whose PerformDue then carries out each action once its tick
 * has come. Times in the mix count from createdTick + mix.lead, the first tick heard; a mix that
 * opens with performers goes through PlaceStart one tick before that and ResumeStart on it, with
 * startStep keeping the place. Update moves the progress display and calls Finish at finishTick.
 * An action that cannot be done goes through Skip, whose lines Finish reports.
 */
#include "mix/MixPlayer.h"

#include <fmt/format.h>

#include <cmath>

#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "mix/BonusCombos.h"
#include "mix/MixDesk.h"
#include "mix/MixLibrary.h"
#include "mix/ReplayCover.h"
#include "mix/SafeModeCut.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "stage/StageServices.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixPlayer);

void MixPlayer::Reflect(platform::Reflector& r) {
    r.Field("cover", cover);
    r.Field("titleText", titleText);
    r.Field("timeText", timeText);
    r.Field("progressFill", progressFill);
    r.Field("leaveButton", leaveButton);
    r.Field("playOwnButton", playOwnButton);
    r.Field("notice", notice);
    r.Field("noticeText", noticeText);
    r.Field("skippedNotice", skippedNotice);
    r.Field("skippedText", skippedText);
}

void MixPlayer::Awake() {
    createdTick = Now();
    stage = GetComponent<Stage>();
    desk = GetComponent<MixDesk>();
    // DeliverInput follows this pointer unchecked, so it must be set before Play registers the
    // system.
    inputPhase.player = this;
    if (cover)
        cover->SetActive(false);
    if (skippedNotice)
        skippedNotice->SetActive(false);
    if (notice)
        notice->SetActive(false);
}

void MixPlayer::Start() {
    if (leaveButton)
        leaveButton->onClick.Add(this, [this] {
            StageServices::Of(GetWorld()).HandleRequestExitStage();
            onLeft.Invoke();
        });
    if (playOwnButton)
        playOwnButton->onClick.Add(this, [this] { PlayOwn(); });
    if (ReplayCover* touched = cover ? cover->GetComponent<ReplayCover>() : nullptr)
        touched->onTouched.Add(this, &MixPlayer::HandleCoverTouched);
}

void MixPlayer::HandleCoverTouched() {
    if (!playing)
        return;
    platform::Log::Info(std::string("MixPlayer => ") + REPLAY_NOTICE);
    if (!notice)
        return;
    if (noticeText)
        noticeText->SetText(REPLAY_NOTICE);
    notice->SetActive(true);
    // Each touch takes a new number, and its delayed call hides the notice only while that number
    // is the latest. With touches at 0 s and 2 s, the first call at 3 s finds shown 1 against
    // notices 2 and does nothing, so the notice stays until 5 s.
    const int shown = ++notices;
    Utils::DelayedCall(this, NOTICE_SECONDS, [this, shown] {
        if (shown == notices && notice)
            notice->SetActive(false);
    });
}

void MixPlayer::PlayOwn() {
    if (!playing)
        return;
    platform::Log::Info("MixPlayer => the replay ends here: the stage is the player's");
    // With next past the last action and startStep at 2, nothing of the mix is left to perform.
    next = mix.actions.size();
    startStep = 2;
    // Cleared before Finish, which would otherwise quit the program just as the player takes the
    // stage.
    quitWhenFinished = false;
    if (stage)
        stage->StopAllLoops();
    // Finish stops no performer itself, so the loops have to be stopped before it.
    Finish();
}

void MixPlayer::OnDestroy() {
    // The World was given the address of a member of this component, so it must let go of it
    // before the component is gone.
    if (systemAdded)
        GetWorld().RemoveSystem(&inputPhase);
    systemAdded = false;
}

std::int64_t MixPlayer::Now() const {
    return static_cast<std::int64_t>(GetWorld().TickCount());
}

void MixPlayer::Play(const MixFile& toPlay) {
    mix = toPlay;
    if (PlayerSettings::IsSafeMode(GetWorld())) {
        // A mix made without safe mode plays here without its horror; the rest of it as it was made.
        SafeModeCut cut = SafeModeCut::Of(toPlay);
        if (!cut.LeftNothingOut())
            platform::Log::Info(
                "MixPlayer => safe mode is on, so the mix plays without its horror: left out " +
                cut.Describe());
        // The cut replaces the member before anything below reads it, so the horror performer, the
        // loading ahead and the finish time all follow what is left of the mix.
        mix = std::move(cut.mix);
    }
    // Before the stage's first frame: a horror stage places its horror performer then.
    if (stage && mix.horrorGuy > 0)
        stage->SetUp(mix.horrorGuy);
    next = 0;
    ended = false;
    skipped.clear();
    icons.clear();
    // Drop looks icons up by ID in this map. If two share an ID, emplace keeps the first one
    // found.
    std::vector<LoopIcon*> found;
    GetGameObject().GetComponentsInChildren(found);
    for (LoopIcon* icon : found)
        icons.emplace(icon->ID, icon);
    // No pick-up comes before a replayed drop: every performer the mix drops starts loading now, in the
    // order of its drops, so that each is decoded by its drop's tick.
    startStep = mix.start.Empty() ? 2 : 0;
    if (stage)
        for (const MixPerformer& p : mix.start.performers)
            stage->LoadPerformerAhead(p.icon);
    if (stage)
        for (const MixAction& action : mix.actions)
            if (action.kind == MixAction::Kind::DROP)
                stage->LoadPerformerAhead(action.icon);
    // Rounded up so that the tail is not shorter than TAIL_SECONDS: at 25 ticks a second, 12.5
    // becomes 13. With a lead of 25 and a length of 1000 ticks, the mix finishes at createdTick +
    // 1038.
    const auto tail = static_cast<std::int64_t>(std::ceil(TAIL_SECONDS * mix.tickRate));
    finishTick = createdTick + mix.lead + mix.LengthTicks() + tail;
    playing = true;
    // Added once and kept after the mix ends; PerformDue returns at once while nothing plays.
    if (!systemAdded)
        GetWorld().AddSystem(&inputPhase);
    systemAdded = true;
    if (cover)
        cover->SetActive(true);
    if (titleText && mix.stageName.empty())
        titleText->SetText(platform::TrNoop("Replaying a mix"));
    else if (titleText)
        titleText->SetTextFormat(platform::TrNoop("Replaying {0}"),
                                 {std::string(platform::TrText(GetWorld(), mix.stageName))});
    platform::Log::Info("MixPlayer => playing a mix of {0} on stage {1}",
                        MixLibrary::Clock(mix.LengthSeconds()), mix.stage);
    ShowProgress();
}

void MixPlayer::PerformDue() {
    if (!playing || !IsActiveAndEnabled())
        return;
    // With createdTick 100 and a lead of 60, first is 160: the start is placed at 159 and resumed
    // at 160, before any action of tick 0. The tests use >=, so a late call still takes both
    // steps, in order.
    const std::int64_t first = createdTick + mix.lead;
    if (startStep == 0 && Now() >= first - 1) {
        PlaceStart();
        startStep = 1;
    }
    if (startStep == 1 && Now() >= first) {
        ResumeStart();
        startStep = 2;
    }
    // Actions sharing a tick are all done in this one call, in the mix's order. They must be
    // sorted by tick, since one not yet due holds back those behind it.
    while (next < mix.actions.size() && createdTick + mix.lead + mix.actions[next].tick <= Now())
        Perform(mix.actions[next++]);
}

std::int64_t MixPlayer::SkipFrames(std::int64_t ticks) const {
    const platform::AudioEngine* audio = GetWorld().GetService<platform::AudioEngine>();
    const int rate = audio ? audio->SampleRate() : 48000;
    // Adding half of tickRate rounds to the nearest frame: 10 ticks of 64 a second at 44100 Hz are
    // 6890.6 frames, giving 6891. Converting the whole count at once keeps rounding errors from
    // adding up tick by tick.
    return (ticks * rate + mix.tickRate / 2) / mix.tickRate;
}

void MixPlayer::PlaceStart() {
    if (!stage)
        return;
    // These go through the same checks as recorded drops, so a performer the stage cannot place is
    // logged there as skipped.
    for (const MixPerformer& p : mix.start.performers) {
        MixAction drop;
        drop.kind = MixAction::Kind::DROP;
        drop.icon = p.icon;
        drop.guy = p.guy;
        Drop(drop);
    }
    // A loop already under way: the rhythm runs from this tick, and is set where it stood in the next.
    // The performers begin in the next tick's start, and find it running.
    if (mix.start.loopTick > 0 && stage->conductor)
        stage->conductor->RequestStartRhythym();
}

void MixPlayer::ResumeStart() {
    if (!stage)
        return;
    const MixStart& at = mix.start;
    // The inverse of MixRecorder::StageNow, which adds one tick to the timer: 2.0 s at 60 ticks a
    // second is stored as 121, and (121 - 1) / 60 gives 2.0 again.
    if (at.loopTick > 0 && stage->conductor)
        stage->conductor->loopTIMER = static_cast<double>(at.loopTick - 1) / mix.tickRate;
    // A negative loopTick, meaning no rhythm was running, counts as no skip.
    const std::int64_t skip = SkipFrames(std::max<std::int64_t>(0, at.loopTick));
    for (const MixPerformer& p : at.performers) {
        Beatboxer* performer = PerformerOn(p.guy);
        if (!performer)
            continue;  // its drop was skipped, and said
        if (p.loop == 1 || p.loop == 2) {
            platform::AudioSource* source =
                (p.loop == 1 ? performer->audioSource_1 : performer->audioSource_2).Get();
            if (source) {
                source->volume = 1;
                source->PlayFrom(skip);
            }
            // The flag must match the voice just started: MixRecorder, for one, reads it to tell
            // which loop a performer sings.
            performer->isFirsLoopPlayed = p.loop == 1;
            if (performer->animator)
                performer->animator->SetTrigger(p.loop == 1 ? "loop1" : "loop2");
        } else {
            // Waiting to join: whatever a rhythm begun in this tick started for it is not what was heard.
            for (auto* source : {performer->audioSource_1.Get(), performer->audioSource_2.Get()})
                if (source)
                    source->Stop();
            performer->isFirsLoopPlayed = false;
        }
        if (p.muted && desk)
            desk->SetMuted(*performer, true);
    }
    if (at.solo > 0 && desk) {
        if (Beatboxer* soloist = PerformerOn(at.solo))
            desk->Solo(soloist);
    }
    if (at.bonus > 0) {
        BonusCombos* bonus = GetComponent<BonusCombos>();
        // Bonus numbers count from 1, with 0 for none, so 3 resumes combos[2]. A number past this
        // stage's list resumes nothing.
        if (bonus && at.bonus <= static_cast<int>(bonus->combos.size()))
            bonus->Resume(bonus->combos[static_cast<std::size_t>(at.bonus - 1)], SkipFrames(at.bonusTick));
    }
}

// Finds the performer by its character's ID. One that is not active yet does not count, so the
// result is null for it as for an empty character.
Beatboxer* MixPlayer::PerformerOn(int guy) const {
    if (!stage)
        return nullptr;
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers)
        if (b && b->active && b->selectedIdleGuy && b->selectedIdleGuy->ID == guy)
            return b.Get();
    return nullptr;
}

void MixPlayer::Skip(const MixAction& action, const std::string& why) {
    const std::string line =
        fmt::format("{0} at {1}: {2}", MixAction::Name(action.kind),
                    MixLibrary::Clock(static_cast<double>(action.tick) / mix.tickRate), why);
    platform::Log::Warning("MixPlayer => skipped the " + line);
    skipped.push_back(line);
}

void MixPlayer::Perform(const MixAction& action) {
    using Kind = MixAction::Kind;
    if (action.kind == Kind::DROP) {
        Drop(action);
        return;
    }
    if (action.kind == Kind::END) {
        ended = true;
        // Only the sound is stopped here; playing stays true until finishTick, which leaves the
        // fades their tail under the cover.
        if (stage)
            stage->StopAllLoops();
        return;
    }
    if (action.kind == Kind::UNSOLO) {
        if (desk)
            desk->Solo(nullptr);
        return;
    }
    // The kinds handled above need no performer already standing. The rest act on the one found
    // here, and are skipped if the character has none.
    Beatboxer* performer = PerformerOn(action.guy);
    if (!performer) {
        Skip(action, fmt::format("no performer stands on character {0}", action.guy));
        return;
    }
    if (action.kind == Kind::STOP) {
        performer->StopPerforming();
    } else if (!desk) {
        Skip(action, "this stage has no mute and solo");
    } else if (action.kind == Kind::SOLO) {
        desk->Solo(performer);
    } else {
        desk->SetMuted(*performer, action.kind == Kind::MUTE);
    }
}

void MixPlayer::Drop(const MixAction& action) {
    if (!stage)
        return;
    auto it = icons.find(action.icon);
    LoopIcon* icon = it != icons.end() ? it->second.Get() : nullptr;
    const int guys = static_cast<int>(stage->idleGuyList.size());
    // Characters count from 1: character 3 is idleGuyList[2]. A number past the list gives null,
    // which is reported below.
    IdleGuy* guy =
        action.guy <= guys ? stage->idleGuyList[static_cast<std::size_t>(action.guy - 1)].Get() : nullptr;
    // The first check that fails gives the reason, and the stage is touched only when all have
    // passed. The null checks on icon and guy must stay ahead of the tests that read their fields.
    if (!icon) {
        Skip(action, fmt::format("the stage has no loop icon {0}", action.icon));
    } else if (action.icon == Stage::HORROR_ICON_ID) {
        Skip(action, "the horror icon rebuilds the stage, which a mix cannot");
    } else if (!stage->GetBeatboxerPrefabByID(action.icon)) {
        Skip(action, fmt::format("the stage has no performer for loop icon {0}", action.icon));
    } else if (!icon->enable) {
        Skip(action, fmt::format("loop icon {0} is already playing", action.icon));
    } else if (!guy) {
        Skip(action, fmt::format("the stage has no character {0}", action.guy));
    } else if (!guy->isShown) {
        Skip(action, fmt::format("character {0} is taken", action.guy));
    } else {
        stage->Drop(*icon, *guy);
    }
}

void MixPlayer::Update() {
    if (!playing)
        return;
    ShowProgress();
    if (Now() >= finishTick)
        Finish();
}

void MixPlayer::Finish() {
    // Cleared first, so that Update, PerformDue and touches of the cover do nothing more by the
    // time onFinished's listeners run.
    playing = false;
    if (cover)
        cover->SetActive(false);
    // The notice shows the count and the first skipped line only; Skipped() still holds them all.
    if (!skipped.empty() && skippedNotice) {
        skippedNotice->SetActive(true);
        if (skippedText)
            skippedText->SetTextFormat(skipped.size() == 1 ? platform::TrNoop("{0} action skipped: {1}")
                                                           : platform::TrNoop("{0} actions skipped: {1}"),
                                       {std::to_string(skipped.size()), skipped.front()});
    }
    platform::Log::Info("MixPlayer => the mix has played ({0} skipped)", skipped.size());
    onFinished.Invoke();
    // Comes after onFinished, so its listeners have run before the program is asked to quit.
    if (quitWhenFinished) {
        if (auto* app = GetWorld().GetService<platform::Application>())
            app->Quit();
    }
}

void MixPlayer::ShowProgress() {
    // The bar covers lead and tail too, while the clock below starts after the lead. With a lead
    // of 60, a length of 600 and a tail of 30 at 60 ticks a second, tick 360 fills 360 / 690 of
    // the bar and the clock stands at 5 seconds.
    const double total = static_cast<double>(finishTick - createdTick);
    const double done = static_cast<double>(Now() - createdTick);
    if (progressFill)
        progressFill->fillAmount = total > 0 ? static_cast<float>(std::min(1.0, done / total)) : 1.0f;
    const auto second = static_cast<long long>(std::max(0.0, done - mix.lead) / mix.tickRate);
    // The text is rebuilt only when the whole second changes; shownSecond starts at -1, so second
    // 0 is written too.
    if (timeText && second != shownSecond) {
        shownSecond = second;
        timeText->SetText(MixLibrary::Clock(static_cast<double>(second)) + " / " +
                          MixLibrary::Clock(mix.LengthSeconds()));
    }
}

}  // namespace quibblo
