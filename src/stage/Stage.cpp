/*
 * Runs one mixing scene, from the row of idle characters to the end of the mix. A drag fills
 * selectedLoopIcon and the pointer events fill selectedIdleGuy; HandleEndDrag_LoopIcon resolves
 * the pair, either at once through Perform and SpawnBeatboxer or later by parking it in
 * waitingDrops. Update moves a one-slot download queue along, refreshes the icons' rings and
 * performs parked drops whose clips are in. A performer leaves through
 * HandleBeatboxerStopPerforming, which stops the clock and reports the end of the mix once the
 * list is empty. SetUp, stageNumber and assetScope have to be settled before Start, which reads
 * them to name downloads, scope assets and place the horror performer.
 */
#include "stage/Stage.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "common/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/HorrorOnly.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/StageServices.h"
#include "stage/StopAllLoopButton.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(Stage);

platform::Ref<Stage> Stage::Instance;

namespace {
// A clip download that failed is asked for again this long after, the others first; twice as long after
// each failure of it, up to a minute, so that a page gone offline does not ask all the time.
constexpr double CLIPS_RETRY_SECONDS = 3.0;
constexpr double CLIPS_RETRY_LONGEST = 60.0;
// The icons' rings follow their downloads this often.
constexpr double CLIP_RINGS_PERIOD = 0.1;
}  // namespace

// stageNumber, seed, assetScope and idleGuyPositionNeedSpawn are left out on purpose of the data:
// they are set from code on the stage object.
void Stage::Reflect(platform::Reflector& r) {
    r.Field("exitButton", exitButton);
    r.Field("stopAllLoopButton", stopAllLoopButton);
    r.Field("tempo", tempo);
    r.Field("beatsPerLoop", beatsPerLoop);
    r.Field("idleGuyPrefab", idleGuyPrefab);
    r.Field("guysContainer", guysContainer);
    r.Field("totalGuys", totalGuys);
    r.Field("spaceBetweenGuys", spaceBetweenGuys);
    r.Field("beatboxerPrefabs", beatboxerPrefabs);
    r.Field("bgImage", bgImage);
    r.Field("bgSprites", bgSprites);
    r.Field("horrorLoopIcon", horrorLoopIcon);
}

// The conductor is fetched here because Start already hands it the tempo.
void Stage::Awake() {
    Instance = this;
    conductor = GetComponent<Conductor>();
    // The picture is drawn before the characters' heights, from the same generator. An extra draw
    // in between, or a different order, would give the same seed another background or other
    // heights. Without an image or pictures no draw is made.
    if (bgImage && !bgSprites.empty())
        bgImage->sprite = bgSprites[platform::Random::Range(0, static_cast<int>(bgSprites.size()))];
    if (stopAllLoopButton)
        stopAllLoopButton->onButtonClick.Add(this, &Stage::StopAllLoops);
}

void Stage::Start() {
    // Without a stop-all button the conductor keeps its own tempo and loop length.
    if (conductor && stopAllLoopButton)
        conductor->SetUp(tempo, beatsPerLoop, stopAllLoopButton.Get());
    if (exitButton)
        exitButton->onClick.Add(this, &Stage::HandleClickExitButton);
    StageServices& services = StageServices::Of(GetWorld());
    services.ShowBannerAds();
    services.RequestInAppReview();
    // Stays in force to the end of Start, so what the characters load while they are created
    // belongs to the stage's scope.
    platform::Assets::Within within(GetWorld().GetService<platform::Assets>(), assetScope);
    SpawnIdleGuys([this] { HandleSpawnIdleGuysCompleted(); });
    QueueClips();
}

// StreamClips runs first so that a finished download frees the slot for the next one in the same
// frame. The other two ask AssetDownloads about their groups themselves, so they also notice clips
// that came in by another way than this queue.
void Stage::Update() {
    StreamClips();
    ShowClipRings();
    JoinWaitingDrops();
}

// The stage test comes first, so on stage 0 even the horror icon gets an empty name. Otherwise
// stage 4 with ID 12 gives "stage4.p12", while ID 999 gives "stage2.p20" whichever stage the icon
// is on.
std::string Stage::ClipsGroup(int stage, int id) {
    if (stage <= 0)
        return {};
    if (id == HORROR_ICON_ID)
        return fmt::format("stage{0}.p{1:02}", HORROR_STAGE, HORROR_BEATBOXER_ID);
    return fmt::format("stage{0}.p{1:02}", stage, id);
}

// An empty group counts as ready, so on a stage numbered 0 no drop waits and AssetDownloads is not
// asked.
bool Stage::ClipsReady(int id) const {
    const std::string group = ClipsGroup(stageNumber, id);
    return group.empty() || platform::AssetDownloads::Of(GetWorld()).IsReady(group);
}

bool Stage::IsWaitingForClips(const IdleGuy& idleGuy) const {
    return std::any_of(waitingDrops.begin(), waitingDrops.end(),
                       [&idleGuy](const WaitingDrop& drop) { return drop.guy.Get() == &idleGuy; });
}

// Fills two lists: iconsWithoutClips has an entry for each icon that needs a ring, clipQueue one
// for each distinct download. Icons that are inactive or refused by safe mode are passed over, so
// their clips are not fetched from here.
void Stage::QueueClips() {
    if (stageNumber <= 0)
        return;
    platform::AssetDownloads& downloads = platform::AssetDownloads::Of(GetWorld());
    std::vector<LoopIcon*> icons;
    GetGameObject().GetComponentsInChildren(icons);  // the bar's order: its rows, each from the left
    for (LoopIcon* icon : icons) {
        if (!icon->GetGameObject().ActiveInHierarchy() || SafeModeRefuses(*icon))
            continue;
        std::string group = ClipsGroup(stageNumber, icon->ID);
        if (downloads.IsReady(group))
            continue;
        // Comes before the duplicate test: two icons sharing a group both get a ring, but the
        // group is queued once.
        iconsWithoutClips.emplace_back(icon);
        if (std::find(clipQueue.begin(), clipQueue.end(), group) == clipQueue.end())
            clipQueue.push_back(std::move(group));
    }
    // Rings and the first fetch start here rather than at the first Update.
    ShowClipRings();
    StreamClips();
}

// clipsFetching is the single slot. The first half empties it when its download has ended, well or
// badly; the second half fills it with the first queued group that is not waiting out a failure.
// If all of them are waiting, nothing starts and the next Update looks again.
void Stage::StreamClips() {
    if (clipsFetching.empty() && clipQueue.empty())
        return;
    platform::AssetDownloads& downloads = platform::AssetDownloads::Of(GetWorld());
    const double now = GetWorld().GameTime();
    if (!clipsFetching.empty()) {
        const platform::DownloadState state = downloads.Progress(clipsFetching).state;
        if (state == platform::DownloadState::DOWNLOADING)
            return;
        // Neither under way nor ready is taken as failed. The group goes to the back of the queue,
        // and its record in clipsRetries keeps the count of failures and the time of the next try.
        if (state != platform::DownloadState::READY) {
            platform::Log::Warning(
                fmt::format("Stage => the clips {0} did not come: they are asked for again", clipsFetching));
            clipQueue.push_back(clipsFetching);
            auto retry = std::find_if(clipsRetries.begin(), clipsRetries.end(),
                                      [this](const ClipsRetry& r) { return r.group == clipsFetching; });
            if (retry == clipsRetries.end())
                retry = clipsRetries.insert(clipsRetries.end(), ClipsRetry{clipsFetching, 0, 0});
            ++retry->failures;
            // The waits are 3, 6, 12, 24 and 48 seconds, then 60: the sixth failure gives 3 * 32 =
            // 96, which the cap cuts. Limiting the shift to 5 keeps it from overflowing however
            // often the download fails.
            retry->at = now + std::min(CLIPS_RETRY_LONGEST,
                                       CLIPS_RETRY_SECONDS *
                                           static_cast<double>(1 << std::min(retry->failures - 1, 5)));
        }
        // Cleared only after the failure branch has copied the name, and for both outcomes, so the
        // loop below can start another download in this same call.
        clipsFetching.clear();
    }
    for (auto next = clipQueue.begin(); next != clipQueue.end();) {
        auto retry = std::find_if(clipsRetries.begin(), clipsRetries.end(),
                                  [&next](const ClipsRetry& r) { return r.group == *next; });
        // A time short of retry->at by no more than the tolerance counts as reached, so rounding
        // in the game time does not cost an extra frame.
        if (retry != clipsRetries.end() && now + platform::GAME_TIME_TOLERANCE < retry->at) {
            ++next;  // waits out its failure; the others go first
            continue;
        }
        // The name is moved out before the erase, which destroys the entry. The erase returns the
        // following entry, so the loop goes on from there without a step of its own.
        std::string group = std::move(*next);
        next = clipQueue.erase(next);
        const platform::DownloadState state = downloads.Progress(group).state;
        // The group has come in since it was queued: it is dropped from the queue and the next one
        // is tried.
        if (state == platform::DownloadState::READY)
            continue;
        if (state != platform::DownloadState::DOWNLOADING)
            downloads.Fetch(group);  // one asked for by another (the horror stage's) is waited for alike
        clipsFetching = std::move(group);
        return;
    }
}

// Changes the order of the queue but does not interrupt a download under way; the group then goes
// next. The failure count is kept, so if the third failure's wait is skipped and the download
// fails again, the new wait is 24 seconds.
void Stage::PutClipsFirst(int id) {
    const std::string group = ClipsGroup(stageNumber, id);
    auto it = std::find(clipQueue.begin(), clipQueue.end(), group);
    if (it == clipQueue.end())
        return;  // in, under way, or not the bar's
    // Brings the group to the front and keeps the others in order: a, b, c, d with c picked
    // becomes c, a, b, d. A plain swap would send the first one back behind its neighbours.
    std::rotate(clipQueue.begin(), it, it + 1);
    // The player wants them: no waiting out a failure.
    for (ClipsRetry& retry : clipsRetries)
        if (retry.group == group)
            retry.at = 0;
    StreamClips();
}

void Stage::ShowClipRings() {
    if (iconsWithoutClips.empty())
        return;
    const double now = GetWorld().GameTime();
    // ringsShownAt starts at -1, which lets the first call through whatever the game time is.
    if (ringsShownAt >= 0 && now + platform::GAME_TIME_TOLERANCE < ringsShownAt + CLIP_RINGS_PERIOD)
        return;
    ringsShownAt = now;
    platform::AssetDownloads& downloads = platform::AssetDownloads::Of(GetWorld());
    for (std::size_t i = 0; i < iconsWithoutClips.size();) {
        LoopIcon* icon = iconsWithoutClips[i].Get();
        // An icon that has been destroyed has no ID to ask about; it gets an empty progress here
        // and is taken off the list below.
        const platform::DownloadProgress progress =
            icon ? downloads.Progress(ClipsGroup(stageNumber, icon->ID)) : platform::DownloadProgress{};
        if (icon && progress.state != platform::DownloadState::READY) {
            icon->ShowClipsProgress(progress.Fraction());
            ++i;
            continue;
        }
        if (icon)
            icon->HideClipsRing();
        // The index stays where it is, since the following icon slides into this place.
        iconsWithoutClips.erase(iconsWithoutClips.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Walks the drops in the order they were made. One whose clips are still missing stays; one whose
// icon or character has been destroyed is removed without a performer.
void Stage::JoinWaitingDrops() {
    for (std::size_t i = 0; i < waitingDrops.size();) {
        // A copy, because the erase below shifts the entries and a reference would then name
        // another drop. Erasing before Perform also means the character no longer counts as
        // waiting when onLoopDropped is raised.
        const WaitingDrop drop = waitingDrops[i];
        if (drop.icon && drop.guy && !ClipsReady(drop.icon->ID)) {
            ++i;
            continue;
        }
        waitingDrops.erase(waitingDrops.begin() + static_cast<std::ptrdiff_t>(i));
        if (!drop.icon || !drop.guy)
            continue;
        platform::Log::Info("Stage => the clips of loop icon {0} are in: its performer joins on guy {1}",
                            drop.icon->ID, drop.guy->ID);
        // lateJoinIcon doubles as the mark that the listener is in place, so it is tested before
        // it is set. If icons 3 and 7 become ready in one frame, one listener is added and the log
        // names 7.
        if (conductor && lateJoinIcon == 0)
            conductor->onStartPlayLoop.Add(this, &Stage::HandleLateJoinLoopStart);
        lateJoinIcon = drop.icon->ID;
        lateJoinClipsAt = GetWorld().GameTime();
        Perform(*drop.icon, *drop.guy);
    }
}

void Stage::HandleClickExitButton() {
    StageServices::Of(GetWorld()).HandleRequestExitStage();
}

// Called even when SpawnIdleGuys broke off early; SpawnTheBeatboxerForHorrorMode checks for itself
// that the row is complete.
void Stage::HandleSpawnIdleGuysCompleted() {
    if (idleGuyPositionNeedSpawn != NO_HORROR_SPAWN)
        SpawnTheBeatboxerForHorrorMode();
}

// Has to be called before Start, whose spawning step ends by reading the field. A refusal leaves
// the field as it was, NO_HORROR_SPAWN unless something else has set it.
void Stage::SetUp(int idleGuyPositionNeedSpawn_) {
    if (idleGuyPositionNeedSpawn_ != NO_HORROR_SPAWN && PlayerSettings::IsSafeMode(GetWorld())) {
        platform::Log::Warning(fmt::format("Stage => safe mode is on: no horror performer on character {0}",
                                           idleGuyPositionNeedSpawn_));
        return;
    }
    idleGuyPositionNeedSpawn = idleGuyPositionNeedSpawn_;
}

bool Stage::IsHorrorIcon(const LoopIcon& loopIcon) {
    return loopIcon.ID == HORROR_ICON_ID || loopIcon.GetComponent<HorrorOnly>() != nullptr;
}

bool Stage::SafeModeRefuses(const LoopIcon& loopIcon) {
    return IsHorrorIcon(loopIcon) && PlayerSettings::IsSafeMode(GetWorld());
}

void Stage::SpawnIdleGuys(std::function<void()> onCompleted) {
    if (!idleGuyPrefab || !guysContainer) {
        platform::Log::Error(
            "Stage => SpawnIdleGuys() => the stage has no idle-character template or container");
    } else {
        platform::World& world = GetWorld();
        platform::Assets* assets = world.GetService<platform::Assets>();
        const float s = spaceBetweenGuys;
        // totalGuys is read again after each character.
        for (int i = 0; i < totalGuys; ++i) {
            platform::GameObject* copy = idleGuyPrefab->Instantiate(world, guysContainer.Get(), assets);
            IdleGuy* guy = copy ? copy->GetComponent<IdleGuy>() : nullptr;
            if (!guy) {
                platform::Log::Error(
                    "Stage => SpawnIdleGuys() => the idle-character template has no IdleGuy");
                if (copy)
                    world.Destroy(copy);
                // Leaves a shorter row and still calls onCompleted. The size then differs from
                // totalGuys, which is what stops the horror performer from being placed on such a
                // stage.
                break;
            }
            copy->SetName("IdleGuy " + std::to_string(i + 1));
            const float N = static_cast<float>(totalGuys);
            // Centres the row on x = 0. With 7 characters 220 apart, the first stands at 110 + 0 -
            // 770 = -660, the fourth at 0 and the last at 660.
            const float x = s / 2 + (s * static_cast<float>(i) - s * N / 2);
            copy->GetTransform().anchoredPosition = {x, -1000.0f};
            const int y = platform::Random::Range(500, 550);
            // IDs start at 1 and follow the order of idleGuyList, so entry n-1 has ID n. The
            // height is drawn once per character, from left to right, which the seed relies on.
            guy->SetUp(i + 1, {x, static_cast<float>(y)}, 0.1f * static_cast<float>(i));
            guy->onPointerEnterEvent.Add(this, &Stage::HandlePointerEnter_IdleGuy);
            guy->onPointerExitEvent.Add(this, &Stage::HandlePointerExit_IdleGuy);
            idleGuyList.emplace_back(guy);
        }
    }
    if (onCompleted)
        onCompleted();
}

void Stage::SetDraggingLoopUI(LoopIcon* loopIcon) {
    selectedLoopIcon = loopIcon;
    if (!loopIcon)
        return;
    // The two calls complement each other: this one hurries clips that are still to come, while
    // LoadPerformerAhead returns early until they are in.
    PutClipsFirst(loopIcon->ID);
    LoadPerformerAhead(loopIcon->ID);
}

void Stage::LoadPerformerAhead(int id) {
    // Only the performers the player reaches for are loaded: a stage's twenty, with their two clips each,
    // would hold twice the memory of everything else. The drag gives the decoders the time they need.
    const platform::Template* prefab = GetBeatboxerPrefabByID(id);
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    // Clips asked for before their files are in would fail for good: they are loaded when they come.
    if (!prefab || !assets || !ClipsReady(id))
        return;
    // The template lookup above has returned for an ID out of range, so id - 1 is a valid index
    // from here on. Resizing again to the same size keeps the flags already set.
    performersLoaded.resize(beatboxerPrefabs.size());
    if (performersLoaded[static_cast<std::size_t>(id - 1)])
        return;
    performersLoaded[static_cast<std::size_t>(id - 1)] = true;
    platform::Assets::Within within(assets, assetScope);
    prefab->LoadAssets(GetWorld(), assets);
}

// Without an icon picked up, passing over a character neither lights nor selects it.
void Stage::HandlePointerEnter_IdleGuy(IdleGuy* idleGuy) {
    if (!selectedLoopIcon)
        return;
    idleGuy->HighLight(true);
    selectedIdleGuy = idleGuy;
    platform::Log::Info("GameManager => HandlePointerEnter_IdleGuy {0}", idleGuy->ID);
}

void Stage::HandlePointerExit_IdleGuy(IdleGuy* idleGuy) {
    if (!selectedLoopIcon)
        return;
    selectedIdleGuy = nullptr;
    // A character held by a waiting drop keeps its light when another icon is dragged across it,
    // as the light shows that it is taken.
    if (!IsWaitingForClips(*idleGuy))
        idleGuy->HighLight(false);
    platform::Log::Info("GameManager => HandlePointerExit_IdleGuy {0}", idleGuy->ID);
}

void Stage::HandleEndDrag_LoopIcon() {
    platform::Log::Info("Stage => HandleEndDrag_LoopIcon()");
    // The order of the branches matters: safe mode is asked before any drop is considered, and a
    // character already taken before a new drop on it. What is left over is a drop on nothing.
    if (selectedLoopIcon && SafeModeRefuses(*selectedLoopIcon)) {
        // Off the bar in safe mode, unless the stage was made before the switch; a drop done for the player
        // (a replay, the die) may still name it. It goes home as a drop on nothing.
        platform::Log::Warning(
            fmt::format("Stage => safe mode is on: loop icon {0} stays off the stage", selectedLoopIcon->ID));
        selectedLoopIcon->MoveToOriginalPosition(0.3f);
    } else if (selectedIdleGuy && selectedLoopIcon && IsWaitingForClips(*selectedIdleGuy)) {
        // The character is taken by a drop whose clips are still coming: as a drop on nothing.
        selectedLoopIcon->MoveToOriginalPosition(0.3f);
    } else if (selectedIdleGuy && selectedLoopIcon) {
        LoopIcon& icon = *selectedLoopIcon;
        IdleGuy& guy = *selectedIdleGuy;
        platform::Log::Info("Drop Loop {0} to  guy {1}", icon.ID, guy.ID);
        // Handled before the template lookup, since 999 is an icon ID and not a position in
        // beatboxerPrefabs. SwitchToHorrorMode reads the selected character, and
        // ReturnFromHorrorMode needs both selections to undo the drop.
        if (icon.ID == HORROR_ICON_ID) {
            // The stage is about to be replaced: the selection stays.
            SwitchToHorrorMode();
            return;
        }
        // Looked up before the clips are considered, so an ID without a template does not get into
        // waitingDrops.
        const platform::Template* prefab = GetBeatboxerPrefabByID(icon.ID);
        if (!prefab) {
            platform::Log::Error("Cannot get the Beatbox Prefab with ID = " + std::to_string(icon.ID));
            return;
        }
        if (ClipsReady(icon.ID)) {
            Perform(icon, guy);
        } else {
            // The character stays, chosen, with the greyed icon's ring showing the clips come.
            platform::Log::Info("Stage => loop icon {0} waits for its clips on guy {1}", icon.ID, guy.ID);
            icon.Disable();
            icon.MoveToOriginalPosition(0);
            guy.HighLight(true);
            waitingDrops.push_back({&icon, &guy});
        }
    } else if (selectedLoopIcon) {
        selectedLoopIcon->MoveToOriginalPosition(0.3f);
    }
    // With the icon cleared, a later pointer exit is ignored and the light of a character now
    // waiting stays on.
    selectedLoopIcon = nullptr;
    selectedIdleGuy = nullptr;
}

// Shared by an immediate drop and by JoinWaitingDrops. It works on its arguments and leaves the
// selection alone, so a late performer can come in while the player is dragging another icon. For
// a waiting drop, the icon is disabled and sent home here a second time.
void Stage::Perform(LoopIcon& icon, IdleGuy& guy) {
    const platform::Template* prefab = GetBeatboxerPrefabByID(icon.ID);
    if (!prefab)
        return;
    guy.Disappeare();
    icon.Disable();
    icon.MoveToOriginalPosition(0);
    // Raised last, when the performer is already in currentBeatboxers and its events are
    // connected.
    if (Beatboxer* beatboxer = SpawnBeatboxer(*prefab, guy, icon))
        onLoopDropped.Invoke(beatboxer);
}

// Replaces whatever is selected at the time and leaves nothing selected after an ordinary drop.
// Since it takes the same road as a drag, it can also end up waiting for clips.
void Stage::Drop(LoopIcon& loopIcon, IdleGuy& idleGuy) {
    // The same selection a drag makes, resolved as any drop is.
    SetDraggingLoopUI(&loopIcon);
    selectedIdleGuy = &idleGuy;
    HandleEndDrag_LoopIcon();
}

Beatboxer* Stage::SpawnBeatboxer(const platform::Template& prefab, IdleGuy& idleGuy, LoopIcon& loopIcon) {
    platform::World& world = GetWorld();
    platform::Assets* assets = world.GetService<platform::Assets>();
    platform::Assets::Within within(assets, assetScope);
    // The performer gets the character's own parent, so the position taken from the character
    // below is measured in the same space.
    platform::GameObject* copy = prefab.Instantiate(world, idleGuy.GetGameObject().GetParent(), assets);
    Beatboxer* beatboxer = copy ? copy->GetComponent<Beatboxer>() : nullptr;
    if (!beatboxer) {
        platform::Log::Error("Stage => the performer template \"" + prefab.File() + "\" has no Beatboxer");
        if (copy)
            world.Destroy(copy);
        return nullptr;
    }
    copy->SetName("Beatboxer " + std::to_string(idleGuy.ID));
    copy->GetTransform().anchoredPosition = idleGuy.PerformingPosition();
    // Added at the end, which keeps creation order; StopAllLoops relies on it to stop the newest
    // first.
    currentBeatboxers.emplace_back(beatboxer);
    beatboxer->SetUp(conductor.Get(), &idleGuy, &loopIcon);
    beatboxer->onReadyToPerform.Add(this, &Stage::HandleBeatboxerReadyToPerform);
    beatboxer->onStopPerforming.Add(this, &Stage::HandleBeatboxerStopPerforming);
    return beatboxer;
}

void Stage::HandleBeatboxerReadyToPerform() {
    platform::Log::Info("GameManager => HandleBeatboxerReadyToPerform()");
    if (!conductor)
        return;
    // Read before the request below, which may set the clock going. Performers who join a running
    // rhythm leave the start time untouched.
    if (!conductor->isPlaying)
        rhythmStartedAt = GetWorld().GameTime();
    conductor->RequestStartRhythym();
}

void Stage::HandleLateJoinLoopStart() {
    // Removes itself first, so it runs for one loop start per registration.
    conductor->onStartPlayLoop.Remove(this, &Stage::HandleLateJoinLoopStart);
    const double now = GetWorld().GameTime();
    // The log gives the join in loops since the rhythm began: with a loop of 4.8 seconds and a
    // start 14.4 seconds ago it says 3.0000, and a value near a whole number means the join fell
    // on a loop boundary. A length of zero is logged as 0 instead of being divided by.
    const double loopSeconds = static_cast<double>(conductor->beatLength * conductor->beatsPerLoop);
    platform::Log::Info(fmt::format(
        "Stage => loop icon {0} joins on the loop start {1:.4f} loops into the rhythm, {2:.3f} s after its "
        "clips came",
        lateJoinIcon, loopSeconds > 0 ? (now - rhythmStartedAt) / loopSeconds : 0.0, now - lateJoinClipsAt));
    // Lets JoinWaitingDrops add the listener again for the next late drop.
    lateJoinIcon = 0;
}

void Stage::HandleBeatboxerStopPerforming(Beatboxer* beatboxer) {
    auto it = std::find(currentBeatboxers.begin(), currentBeatboxers.end(), beatboxer);
    if (it != currentBeatboxers.end())
        currentBeatboxers.erase(it);
    // Remembered before the reference is cleared, because the event it decides is raised at the
    // very end.
    const bool horrorLeft = horrorBeatboxer && horrorBeatboxer.Get() == beatboxer;
    if (horrorLeft)
        horrorBeatboxer = nullptr;
    if (currentBeatboxers.empty()) {
        // The end of a mix, whatever stopped the last performer.
        if (conductor)
            conductor->StopRhythym();
        onStopAllLoops.Invoke();
    }
    // Comes after the list, the clock and onStopAllLoops have been dealt with, so listeners find
    // the mix already ended if this was the last performer.
    if (horrorLeft)
        onHorrorLeft.Invoke();
}

void Stage::StopAllLoops() {
    const int count = static_cast<int>(currentBeatboxers.size());
    platform::Log::Info("GameManager => StopAllLoops({0})", count);
    // Drops still waiting for their clips are given up: their icons and characters come back.
    for (const WaitingDrop& drop : waitingDrops) {
        if (drop.icon)
            drop.icon->Enable();
        if (drop.guy)
            drop.guy->HighLight(false);
    }
    // Emptied before the performers stop, so none of these drops can turn into a performer
    // afterwards.
    waitingDrops.clear();
    // From the end: each stop takes its performer off the list before StopPerforming returns.
    for (int index = count - 1; index >= 0; --index) {
        platform::Log::Info("GameManager => StopAllLoops {0}", index);
        // Going forwards would skip performers: once entry 0 is gone, the former entry 1 takes its
        // index. The bound is tested again because a stop may remove more than one entry through
        // its listeners.
        if (index < static_cast<int>(currentBeatboxers.size()) && currentBeatboxers[index])
            currentBeatboxers[index]->StopPerforming();
    }
}

// With 20 templates, IDs 1 to 20 are found; 0, 21 and 999 give null. LoadPerformerAhead depends on
// this range check for its own indexing.
const platform::Template* Stage::GetBeatboxerPrefabByID(int id) const {
    if (id < 1 || id > static_cast<int>(beatboxerPrefabs.size()))
        return nullptr;
    return beatboxerPrefabs[id - 1];
}

void Stage::SwitchToHorrorMode() {
    if (PlayerSettings::IsSafeMode(GetWorld())) {
        platform::Log::Warning("Stage => safe mode is on: no horror mode");
        return;
    }
    StageServices& services = StageServices::Of(GetWorld());
    services.ShowScreenBlocker();
    // The 2 has to stay equal to HORROR_STAGE, from which ClipsGroup names the horror performer's
    // clips.
    if (selectedIdleGuy)
        services.ChangeStage(2, selectedIdleGuy->ID);
}

// Undoes the selection that HandleEndDrag_LoopIcon left in place for the switch. If it stayed, the
// pointer events would go on treating the horror icon as being dragged.
void Stage::ReturnFromHorrorMode() {
    if (selectedIdleGuy)
        selectedIdleGuy->HighLight(false);
    if (selectedLoopIcon)
        selectedLoopIcon->MoveToOriginalPosition(0);
    selectedLoopIcon = nullptr;
    selectedIdleGuy = nullptr;
}

// Looks for the horror icon's ID alone; icons marked with HorrorOnly do not count, nor does it
// matter whether the clips are in.
bool Stage::OffersHorrorMode() const {
    if (PlayerSettings::IsSafeMode(GetWorld()))
        return false;
    std::vector<LoopIcon*> icons;
    GetGameObject().GetComponentsInChildren(icons);
    return std::any_of(icons.begin(), icons.end(), [](const LoopIcon* icon) {
        return icon->ID == HORROR_ICON_ID && icon->GetGameObject().ActiveInHierarchy();
    });
}

void Stage::SpawnTheBeatboxerForHorrorMode() {
    // SetUp refuses a horror stage in safe mode; this holds for one whose field was set otherwise.
    if (PlayerSettings::IsSafeMode(GetWorld())) {
        platform::Log::Warning("Stage => safe mode is on: no horror performer on this stage");
        idleGuyPositionNeedSpawn = NO_HORROR_SPAWN;
        return;
    }
    if (!horrorLoopIcon) {
        platform::Log::Error("Stage => SpawnTheBeatboxerForHorrorMode() => NO horror Icon ....");
        return;
    }
    platform::Log::Info("Stage => SpawnTheBeatboxerForHorrorMode()");
    const platform::Template* prefab = GetBeatboxerPrefabByID(HORROR_BEATBOXER_ID);
    if (!prefab) {
        platform::Log::Error("Cannot get the BLACK Beatbox... ");
        return;
    }
    // An ID counted from 1, so with 7 characters 1 to 7 pass. Together with the size check below,
    // this makes n - 1 a valid index into idleGuyList.
    const int n = idleGuyPositionNeedSpawn;
    if (n < 1 || n > totalGuys) {
        platform::Log::Error("idleGuyPositionNeedSpawn WRONG postion... ");
        return;
    }
    if (static_cast<int>(idleGuyList.size()) != totalGuys) {
        platform::Log::Error("The Idle Guys not ready......");
        return;
    }
    selectedIdleGuy = idleGuyList[n - 1];
    if (!selectedIdleGuy) {
        platform::Log::Error("Cannot get the Idle Guy that player selected from Normal mode... ");
        return;
    }
    selectedIdleGuy->Disappeare();
    selectedLoopIcon = horrorLoopIcon;
    horrorLoopIcon->Disable();
    // Goes to SpawnBeatboxer directly, not through Perform, so onLoopDropped is not raised. The
    // kept reference is how HandleBeatboxerStopPerforming recognises this performer later.
    horrorBeatboxer = SpawnBeatboxer(*prefab, *selectedIdleGuy, *horrorLoopIcon);
}

}  // namespace quibblo
