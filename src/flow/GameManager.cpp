#include "flow/GameManager.h"

#include <climits>
#include <string>
#include <vector>

#include "common/PlayerSettings.h"
#include "mix/MixFile.h"
#include "mix/MixPlayer.h"
#include "packs/PackLibrary.h"
#include "packs/PackStageBuilder.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/UrlOpener.h"
#include "stage/Stage.h"
#include "ui/MainMenuPanel.h"
#include "ui/QuitPanel.h"
#include "ui/ReviewPanel.h"
#include "ui/ScreenBlocker.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(GameManager);

// Defined out of line because the other virtual functions are pure or inline, so this gives the
// interface one source file as its home.
FullScreenAdsPacing::~FullScreenAdsPacing() = default;

namespace {

// Stages are named 1, 2 and 4; there is no stage 3.
std::optional<std::size_t> TemplateIndexOf(int stage) {
    // Gives the position in stragePrefabs, so stage 4 gives index 2, and STAGE_NUMBERS[2] leads
    // back to 4. The cases must keep the order of both lists. An unknown number such as 3 gives an
    // empty result, which callers take as no stage to make.
    switch (stage) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        default:
            return std::nullopt;
    }
}

}  // namespace

void GameManager::Reflect(platform::Reflector& r) {
    SingletonBehaviour::Reflect(r);
    r.Field("mainMenuPanel", mainMenuPanel);
    r.Field("reviewPanel", reviewPanel);
    r.Field("quitPanel", quitPanel);
    r.Field("stageContainer", stageContainer);
    r.Field("stragePrefabs", stragePrefabs);
    r.Field("allowInAppReview", allowInAppReview);
}

void GameManager::Start() {
    // A missing menu is logged but does not stop the set-up: the services below are still needed
    // to run a stage.
    if (mainMenuPanel)
        mainMenuPanel->Show();
    else
        platform::Log::Error("GameManager => the scene gives no main menu");
    _reviewManager = &platform::InAppReviewService::Of(GetWorld());
    GetWorld().SetService<StageServices>(this);
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->SetBackHandler([this] { HandleBackAction(); });
}

void GameManager::Update() {
    if (progressWrites.Due(GetWorld().GameTime()))
        platform::PreferenceStore::Of(GetWorld()).Save();
}

void GameManager::OnDestroy() {
    platform::World& world = GetWorld();
    if (progressWrites.TakeHeld(world.GameTime()))
        platform::PreferenceStore::Of(world).Save();
    if (world.GetService<StageServices>() != this)
        return;  // never started: a duplicate, or gone before its first frame
    world.SetService<StageServices>(nullptr);
    if (auto* app = world.GetService<platform::Application>())
        app->SetBackHandler(nullptr);
}

Stage* GameManager::CurrentStage() const {
    return currentStage.Get();
}

// --- stages ------------------------------------------------------------------------------------

Stage* GameManager::CreateStage(std::size_t index, std::optional<std::uint32_t> seed) {
    // An index past the end and an empty slot in the list both become null here, so one error path
    // serves both.
    const platform::Template* prefab = index < stragePrefabs.size() ? stragePrefabs[index] : nullptr;
    if (!prefab) {
        platform::Log::Error("GameManager => stragePrefabs has no stage template at index {0} ({1} listed)",
                             index, stragePrefabs.size());
        return nullptr;
    }
    // The number, not the index, names the download group: index 2 is stage 4, so its files are
    // asked for as "stage4".
    const int number = index < STAGE_NUMBERS.size() ? STAGE_NUMBERS[index] : 0;
    // A stage made before its files are in would keep their failures for good (the assets remember a file
    // that would not load): it is not made, and its files are asked for, for the next try. These are what
    // draws it; its performers' clips come in behind it (see Stage).
    const std::string files = "stage" + std::to_string(number);
    platform::AssetDownloads& downloads = platform::AssetDownloads::Of(GetWorld());
    if (!downloads.IsReady(files)) {
        platform::Log::Warning("GameManager => the files of stage " + std::to_string(number) +
                               " are not in yet: no stage is made");
        downloads.Fetch(files);
        return nullptr;
    }
    return CreateStage(*prefab, seed, number);
}

Stage* GameManager::CreateStage(const platform::Template& prefab, std::optional<std::uint32_t> seed,
                                int number) {
    if (!stageContainer) {
        platform::Log::Error("GameManager => the scene gives no stage container: no stage is made");
        return nullptr;
    }
    platform::World& world = GetWorld();
    platform::RandomGenerator& random = platform::Random::Shared();
    const std::uint32_t stageSeed = seed ? *seed : random.NextU32();
    random.Seed(stageSeed);
    // What the stage loads, now and while it is played, goes when it goes (see Assets.h).
    platform::Assets* assets = world.GetService<platform::Assets>();
    const int scope = assets ? assets->OpenScope() : 0;
    platform::GameObject* copy = nullptr;
    {
        platform::Assets::Within within(assets, scope);
        copy = prefab.Instantiate(world, stageContainer.Get(), assets);
    }
    if (copy && assets)
        assets->TieScope(scope, *copy);
    Stage* stage = copy ? copy->GetComponent<Stage>() : nullptr;
    if (!stage) {
        platform::Log::Error("GameManager => the stage template \"" + prefab.File() + "\" has no Stage");
        if (copy)
            world.Destroy(copy);
        return nullptr;
    }
    stage->stageNumber = number;
    stage->seed = stageSeed;
    // The page downloads a stage's files when it is first wanted: the dark stage's come behind a stage
    // whose ghost can call for it, so that they are there, or on their way, when it is dropped.
    if (number != Stage::HORROR_STAGE && stage->OffersHorrorMode()) {
        platform::AssetDownloads& downloads = platform::AssetDownloads::Of(world);
        const std::string horrorFiles = "stage" + std::to_string(Stage::HORROR_STAGE);
        if (!downloads.IsReady(horrorFiles))
            downloads.Fetch(horrorFiles);
    }
    stage->assetScope = scope;
    currentStage = stage;
    stage->onStopAllLoops.Add(this, &GameManager::HandleAllLoopsStopedEvent);
    return stage;
}

void GameManager::StartNewStage(int stage) {
    // The old stage goes before the number is looked at, so an unknown number still ends with no
    // current stage.
    if (Stage* current = CurrentStage())
        GetWorld().Destroy(&current->GetGameObject());
    currentStage = nullptr;
    if (std::optional<std::size_t> index = TemplateIndexOf(stage))
        CreateStage(*index);
}

MixPlayer* GameManager::PlayMix(const MixFile& mix) {
    if (Stage* current = CurrentStage())
        GetWorld().Destroy(&current->GetGameObject());
    currentStage = nullptr;
    Stage* stage = nullptr;
    if (!mix.packId.empty()) {
        const std::optional<std::size_t> pack = PackOfMix(mix);
        PackLibrary* packs = GetWorld().GetService<PackLibrary>();
        platform::Assets* assets = GetWorld().GetService<platform::Assets>();
        const platform::Template* prefab = pack && assets ? packs->StageTemplate(*pack, *assets) : nullptr;
        if (!pack)
            platform::Log::Error(
                "GameManager => the mix is of the stage pack \"{0}\", which is not installed", mix.packId);
        else if (PackStageBuilder::VersionOf(packs->Pack(*pack)) != mix.packVersion)
            platform::Log::Warning(
                "GameManager => the mix was made with another version of the stage pack \"" + mix.packId +
                "\"");
        stage = prefab ? CreateStage(*prefab, mix.seed) : nullptr;
    } else {
        const std::optional<std::size_t> index = TemplateIndexOf(mix.stage);
        stage = index ? CreateStage(*index, mix.seed) : nullptr;
    }
    if (!stage)
        return nullptr;
    MixPlayer* player = stage->GetComponent<MixPlayer>();
    if (!player) {
        platform::Log::Error(
            "GameManager => the stage template of stage {0} cannot play mixes (no MixPlayer)", mix.stage);
        return nullptr;
    }
    player->Play(mix);
    if (mainMenuPanel)
        mainMenuPanel->Hide();
    return player;
}

std::optional<std::size_t> GameManager::PackOfMix(const MixFile& mix) const {
    PackLibrary* packs = GetWorld().GetService<PackLibrary>();
    if (!packs || mix.packId.empty())
        return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < packs->Count(); ++i) {
        if (PackStageBuilder::IdOf(packs->Pack(i)) != mix.packId)
            continue;
        if (PackStageBuilder::VersionOf(packs->Pack(i)) == mix.packVersion)
            return i;
        found = found ? found : i;
    }
    return found;  // another version of the pack: it plays what it still can, and says what it skips
}

void GameManager::StartPackStage(std::size_t pack) {
    if (Stage* current = CurrentStage())
        GetWorld().Destroy(&current->GetGameObject());
    currentStage = nullptr;
    PackLibrary* packs = GetWorld().GetService<PackLibrary>();
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    // Needs both services. The template goes straight to the second CreateStage, which skips the
    // download check and leaves the stage number at 0.
    const platform::Template* prefab = packs && assets ? packs->StageTemplate(pack, *assets) : nullptr;
    if (prefab)
        CreateStage(*prefab);
    else if (!packs)
        platform::Log::Error("GameManager => there are no stage packs: no stage is made");
}

void GameManager::ChangeStage(int stage) {
    platform::Log::Info("ChangeStage({0})", stage);
    if (stage == 2)
        StartNewStage(2);
}

void GameManager::ChangeStage(int stage, int selectedIdleGuyID) {
    platform::Log::Info("ChangeStage({0}) with selected Idle GUY {1}", stage, selectedIdleGuyID);
    Stage* current = CurrentStage();
    if (stage != 2 || !current)
        return;
    if (PlayerSettings::IsSafeMode(GetWorld())) {
        // The stage stays as it is; a cover shown for the rebuild goes.
        platform::Log::Warning("GameManager => safe mode is on: no horror mode");
        if (ScreenBlocker::Instance && ScreenBlocker::Instance->isShown())
            ScreenBlocker::Instance->Hide();
        return;
    }
    horrorReturnStage = current->stageNumber;
    horrorReturnSeed = current->seed;
    current->StopAllLoops();  // ends a mix when performers were playing
    StartTask(BuildHorrorStage(selectedIdleGuyID));
}

platform::Routine GameManager::BuildHorrorStage(int selectedIdleGuyID) {
    co_await platform::WaitSeconds{STAGE_DESTROY_DELAY};
    // The dark stage opens with its pictures and the horror performer's clips; its other performers' clips
    // stream in behind it, as on any stage.
    const std::vector<std::string> files{"stage" + std::to_string(Stage::HORROR_STAGE),
                                         Stage::ClipsGroup(Stage::HORROR_STAGE, Stage::HORROR_ICON_ID)};
    auto filesIn = [this, &files] {
        return platform::AssetDownloads::Of(GetWorld()).ProgressOfAll(files).state ==
               platform::DownloadState::READY;
    };
    if (!filesIn()) {
        // The page may not have the dark stage's files yet: the cover stays up with how far they are, the
        // mix that was playing stays stopped, and the stage is built once they are in.
        platform::Log::Info("GameManager => the files of stage {0} are not in yet: the cover waits for them",
                            Stage::HORROR_STAGE);
        for (const std::string& group : files)
            if (!platform::AssetDownloads::Of(GetWorld()).IsReady(group))
                platform::AssetDownloads::Of(GetWorld()).Fetch(group);
        // By reference: a lambda that holds strings by value inside a co_await's temporary is destroyed
        // twice by this compiler (GCC 12); `files` lives in the routine's frame until it ends.
        co_await platform::WaitUntil{[this, &files] {
            const platform::DownloadProgress download =
                platform::AssetDownloads::Of(GetWorld()).ProgressOfAll(files);
            if (ScreenBlocker::Instance)
                ScreenBlocker::Instance->ShowProgress(download);
            return download.state == platform::DownloadState::READY ||
                   download.state == platform::DownloadState::FAILED;
        }};
        if (!filesIn()) {
            // Back to the stage the player came from, as it was but for its stopped mix.
            platform::Log::Warning("GameManager => the files of stage " +
                                   std::to_string(Stage::HORROR_STAGE) + " did not come: no horror mode");
            if (ScreenBlocker::Instance)
                ScreenBlocker::Instance->ShowFailure();
            co_await platform::WaitSeconds{HORROR_FAILED_NOTICE_SECONDS};
            if (Stage* current = CurrentStage())
                current->ReturnFromHorrorMode();
            if (ScreenBlocker::Instance)
                ScreenBlocker::Instance->Hide();
            co_return;
        }
    }
    if (Stage* old = CurrentStage())
        GetWorld().Destroy(&old->GetGameObject());
    currentStage = nullptr;
    if (Stage* horror = CreateStage(*TemplateIndexOf(Stage::HORROR_STAGE))) {
        horror->SetUp(selectedIdleGuyID);  // before its first frame: it places the horror performer
        horror->onHorrorLeft.Add(this, &GameManager::HandleHorrorLeft);
    } else if (mainMenuPanel)
        mainMenuPanel->Show();  // no horror stage to show: back to the menu rather than nothing
    co_await platform::WaitSeconds{BLOCKER_HIDE_DELAY};
    if (ScreenBlocker::Instance)
        ScreenBlocker::Instance->Hide();
}

void GameManager::HandleHorrorLeft() {
    Stage* horror = CurrentStage();
    // Leaving for the menu stops the horror performer too: the player is not sent back to a stage.
    if (!horror || (mainMenuPanel && mainMenuPanel->isShown()))
        return;
    if (!TemplateIndexOf(horrorReturnStage)) {
        platform::Log::Warning("GameManager => the horror performer has left; there is no stage " +
                               std::to_string(horrorReturnStage) + " to go back to: the dark stage stays");
        return;
    }
    platform::Log::Info("GameManager => the horror performer has left: back to stage {0}", horrorReturnStage);
    ShowScreenBlocker();
    StartTask(LeaveHorrorStage(horror));
}

platform::Routine GameManager::LeaveHorrorStage(platform::Ref<Stage> horror) {
    // Out of the stop that raised the notice: the stage's list of performers is still being walked.
    co_await platform::WaitFrame{};
    if (horror)
        horror->StopAllLoops();  // the others on the dark stage: an end of a mix when they sang
    co_await platform::WaitSeconds{STAGE_DESTROY_DELAY};
    const bool left = mainMenuPanel && mainMenuPanel->isShown();
    if (horror && CurrentStage() == horror.Get() && !left) {
        GetWorld().Destroy(&horror->GetGameObject());
        currentStage = nullptr;
        if (!CreateStage(*TemplateIndexOf(horrorReturnStage), horrorReturnSeed) && mainMenuPanel)
            mainMenuPanel->Show();  // no stage to go back to: the menu rather than nothing
        co_await platform::WaitSeconds{BLOCKER_HIDE_DELAY};
    }
    if (ScreenBlocker::Instance)
        ScreenBlocker::Instance->Hide();
}

void GameManager::HandleRequestExitStage() {
    // The stage stays current until the delayed call destroys it, so CurrentStage can still return
    // it while the menu is up.
    Stage* left = CurrentStage();
    if (!left)
        return;
    if (mainMenuPanel)
        mainMenuPanel->Show();
    left->StopAllLoops();  // an end of a mix, when performers were playing, comes over the menu
    // Only the stage that was left goes: one picked from the menu within 0.2 s stays.
    Utils::DelayedCall(this, STAGE_DESTROY_DELAY, [this, stage = platform::Ref<Stage>(left)] {
        if (stage)
            GetWorld().Destroy(&stage->GetGameObject());
    });
}

void GameManager::ShowBannerAds() {
    if (FullScreenAdsPacing* ads = AdsManager())
        ads->ShowBannerAds(0);
}

void GameManager::ShowScreenBlocker() {
    if (ScreenBlocker::Instance)
        ScreenBlocker::Instance->Show();
}

void GameManager::HandleBackAction() {
    if (ScreenBlocker::Instance && ScreenBlocker::Instance->isShown())
        return;  // the stage is being rebuilt
    if (reviewPanel && reviewPanel->isShown()) {
        reviewPanel->HandleCloseButton();  // as its close button: no answer is stored
        return;
    }
    if (CurrentStage() && !(mainMenuPanel && mainMenuPanel->isShown())) {
        HandleRequestExitStage();
        return;
    }
    if (quitPanel) {
        quitPanel->Show();  // it takes the next back action itself: Escape again is Stay
        return;
    }
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->Quit();
}

// --- the end of a mix and the review prompt -------------------------------------------------------

FullScreenAdsPacing* GameManager::AdsManager() const {
    return GetWorld().GetService<FullScreenAdsPacing>();
}

void GameManager::HandleAllLoopsStopedEvent() {
    platform::Log::Info("GameManager => HandleAllLoopsStopedEvent");
    FullScreenAdsPacing* ads = AdsManager();
    if (!ads) {
        // Without an ads manager the mix is not counted.
        if (IsThisTimeForShowInAppReview())
            ShowReviewPanel();
        return;
    }
    if (ads->IsThisTimeCanShowFullScreenAds()) {
        // An interstitial instead: this end of a mix is not counted and brings no prompt.
        Utils::DelayedCall(this, INTERSTITIAL_DELAY, [this] {
            platform::Log::Info("GameManager => ShowInterstitialAds");
            if (FullScreenAdsPacing* later = AdsManager())
                later->ShowInterstitialAds("");
        });
        return;
    }
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    // A count at the int's end (a file written by hand) stays there rather than wrap round.
    if (const int count = prefs.GetInt(MIX_MUSIC_COUNT_KEY, 0); count < INT_MAX) {
        prefs.SetInt(MIX_MUSIC_COUNT_KEY, count + 1);
        SaveProgress();
    }
    if (IsThisTimeForShowInAppReview() && reviewPanel)
        ShowReviewPanel();
}

bool GameManager::IsThisTimeForShowInAppReview() {
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    if (prefs.GetInt(REVIEW_KEY, 0) == 1)
        return false;
    if (prefs.GetInt(MIX_MUSIC_COUNT_KEY, 0) < MIXES_BEFORE_REVIEW)
        return false;
    if (prefs.GetInt(REVIEW_KEY, 0) != 0)
        return false;
    platform::Log::Info("GameManager => IsThisTimeForShowInAppReview() => YES, THIS TIME....");
    return true;
}

void GameManager::ShowReviewPanel() {
    if (!reviewPanel)
        return;
    platform::Log::Info("GameManger => Show Review Panel");
    reviewPanel->Show();
}

platform::InAppReviewService& GameManager::Reviews() {
    return _reviewManager ? *_reviewManager : platform::InAppReviewService::Of(GetWorld());
}

void GameManager::RequestInAppReview() {
    if (!allowInAppReview)
        return;
    platform::Log::Info("GameManager => RequestInAppReview()");
    StartTask(RequestAReviewCoroutine());
}

platform::Routine GameManager::RequestAReviewCoroutine() {
    // The operation lives in the coroutine's frame, so the reference the wait condition captures
    // stays valid across the suspension.
    const platform::ReviewOperation request = Reviews().RequestReviewFlow();
    co_await platform::WaitUntil{[&request] { return request.IsDone(); }};
    // A failed request is silent: the next stage asks again.
    if (request.GetError() == platform::ReviewErrorCode::NO_ERROR)
        _playReviewInfo = request.GetResult();
}

void GameManager::HandlePlayerReview(const std::string& result) {
    if (result == "liked")
        LaunchTheInAppReview();
    platform::PreferenceStore::Of(GetWorld()).SetInt(REVIEW_KEY, 1);
    SaveProgress();
}

void GameManager::SaveProgress() {
    // A phone's system kills a game in the background without a word: what is not on the disk is lost.
    if (progressWrites.Changed(GetWorld().GameTime()))
        platform::PreferenceStore::Of(GetWorld()).Save();
}

void GameManager::LaunchTheInAppReview() {
    // With in-app review switched off, the store page is not opened either, since that fallback
    // sits in the coroutine.
    if (!allowInAppReview)
        return;
    platform::Log::Info("GameManager => LaunchTheInAppReview()");
    StartTask(LaunchTheInAppReviewCorountine());
}

platform::Routine GameManager::LaunchTheInAppReviewCorountine() {
    // Stays false when no info is held, so that case passes the wait and goes straight to the
    // store page.
    bool launched = false;
    if (_playReviewInfo) {
        const platform::ReviewOperation launch = Reviews().LaunchReviewFlow(*_playReviewInfo);
        co_await platform::WaitUntil{[&launch] { return launch.IsDone(); }};
        launched = launch.GetError() == platform::ReviewErrorCode::NO_ERROR;
    }
    // Cleared whatever the outcome: one info serves one launch, and the next needs a new
    // RequestInAppReview.
    _playReviewInfo.reset();
    // A failed launch, or none possible without an info, leads to the store page instead.
    if (!launched) {
        if (auto* urls = GetWorld().GetService<platform::UrlOpener>())
            urls->Open(STORE_PAGE_URL);
        else
            platform::Log::Warning("GameManager => no URL opener for the store page");
    }
}

}  // namespace quibblo
