#pragma once
// GameManager: runs the game's flow between the main menu and the stages. It makes the stage the player
// picks from its list of stage templates, rebuilds it as the horror stage, removes it when the player
// leaves, and at the end of each mix decides between an interstitial and the review prompt. It keeps the
// review counters in the preference store, saved the moment they change (so that a game killed by the
// system keeps them), and drives the platform's in-app review, with the game's
// store page as the fallback.
//
// It is also what a stage asks of the game around it (StageServices): the exit, the review flow, the
// banner, the horror switch and the screen blocker.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/SingletonBehaviour.h"
#include "common/WriteCoalescer.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/services/InAppReviewService.h"
#include "stage/StageServices.h"

namespace platform {
class Template;
}

namespace quibblo {

class MainMenuPanel;
class MixFile;
class MixPlayer;
class QuitPanel;
class ReviewPanel;
class Stage;

/// What the end of a mix asks of the ads manager: whether the pacing allows an interstitial now, and to
/// show one; and what a stage asks of it when it starts, a banner of a size kind (0: standard).
class FullScreenAdsPacing {
public:
    virtual ~FullScreenAdsPacing();
    virtual bool IsThisTimeCanShowFullScreenAds() = 0;
    virtual void ShowInterstitialAds(const std::string& adPlacement) = 0;
    virtual void ShowBannerAds(int /*type*/) {}
};

class GameManager : public SingletonBehaviour<GameManager>, public StageServices {
public:
    PLATFORM_COMPONENT(GameManager)

    static constexpr const char* MIX_MUSIC_COUNT_KEY = "MixMusicCount";
    static constexpr const char* REVIEW_KEY = "REVIEW";
    /// Counted ends of a mix from which the review prompt is due.
    static constexpr int MIXES_BEFORE_REVIEW = 10;
    /// The count and the answer reach the preference file at most this often; the last change always does.
    static constexpr float PROGRESS_SAVE_INTERVAL = WriteCoalescer::PREFERENCES_INTERVAL;
    static constexpr const char* STORE_PAGE_URL = "market://details?id=com.Tessarine.Quibblo";
    /// A stage that is left or replaced goes this long after.
    static constexpr float STAGE_DESTROY_DELAY = 0.2f;
    /// The screen blocker starts to fade this long after the horror stage is made.
    static constexpr float BLOCKER_HIDE_DELAY = 1.0f;
    /// How long the cover says that the horror stage's files did not come, before the player is back.
    static constexpr float HORROR_FAILED_NOTICE_SECONDS = 2.5f;
    static constexpr float INTERSTITIAL_DELAY = 1.2f;
    /// The stages the game has (there is no stage 3).
    static constexpr std::array<int, 3> STAGE_NUMBERS{1, 2, 4};

    platform::Ref<MainMenuPanel> mainMenuPanel;
    /// May be absent: a due prompt is then skipped.
    platform::Ref<ReviewPanel> reviewPanel;
    /// "Leave Quibblo?", asked by the back action on the menu; without one the back action quits there.
    platform::Ref<QuitPanel> quitPanel;
    platform::Ref<platform::GameObject> stageContainer;
    /// The templates of stages 1, 2 and 4, in that order.
    std::vector<const platform::Template*> stragePrefabs;
    bool allowInAppReview = true;

    /// Replaces the current stage by a new one of that number (1, 2 or 4); any other leaves none.
    void StartNewStage(int stage);
    /// Replaces the current stage by the stage of the listed stage pack at that index (the World's
    /// PackLibrary); an index it does not list leaves none.
    void StartPackStage(std::size_t pack);
    /// Stage 2 only: the same as StartNewStage(2).
    void ChangeStage(int stage);
    /// Horror mode: stops the stage, replaces it 0.2 s later by the stage-2 template set up to replace
    /// the character with that ID, and hides the screen blocker 1 s after that.
    void ChangeStage(int stage, int selectedIdleGuyID) override;
    /// The end of a mix: an interstitial when one is due, else a counted mix (saved; the count stops at the
    /// int's largest value) and perhaps the prompt.
    void HandleAllLoopsStopedEvent();
    /// The player leaves the stage: the menu, every performer stopped, the stage gone 0.2 s later.
    void HandleRequestExitStage() override;
    /// True when "REVIEW" is 0 and at least ten ends of a mix have been counted.
    bool IsThisTimeForShowInAppReview();
    /// Asks the review service for a fresh review-flow info (every stage does, before its first frame).
    void RequestInAppReview() override;
    /// The player's answer to the review prompt, "liked" or "disliked"; either is stored for good, and saved.
    void HandlePlayerReview(const std::string& result);

    /// Replaces the current stage by a fresh copy of the mix's stage (its own seed, its horror performer)
    /// and plays the mix on it; the menu hides. The mix player, or null (after an error line) when the
    /// stage cannot be made or cannot play mixes.
    MixPlayer* PlayMix(const MixFile& mix);
    /// The listed stage pack a pack's mix was made on (another version of it when that one is not there),
    /// or nothing.
    std::optional<std::size_t> PackOfMix(const MixFile& mix) const;

    /// The stage on screen, or null.
    Stage* CurrentStage() const;
    /// The review-flow info held for the next launch.
    const std::optional<platform::ReviewInfo>& PlayReviewInfo() const { return _playReviewInfo; }

    void ShowBannerAds() override;
    void ShowScreenBlocker() override;

    void Reflect(platform::Reflector& r) override;

protected:
    /// Shows the main menu, connects to the review service, and takes the stages' calls and the back
    /// action.
    void Start() override;
    /// Saves a change of the count or the answer that waited for its turn.
    void Update() override;
    void OnDestroy() override;

private:
    /// Makes a copy of stragePrefabs[index] under the stage container as the current stage and listens
    /// to its end of a mix; null (after an error line) when the list or the container lacks it. The shared
    /// generator is set to `seed` (else to a seed drawn from it) just before, so that the stage's
    /// background and heights can be drawn again; `number` is the stage's number (0 for a pack's).
    /// Null too while the stage's files are not all on the device (the page's downloads): they are fetched.
    Stage* CreateStage(std::size_t index, std::optional<std::uint32_t> seed = std::nullopt);
    Stage* CreateStage(const platform::Template& prefab, std::optional<std::uint32_t> seed = std::nullopt,
                       int number = 0);
    /// Horror mode: the stage is replaced by the horror stage STAGE_DESTROY_DELAY later, once its files
    /// are on the device (the page may still be downloading them, while the cover shows how far).
    platform::Routine BuildHorrorStage(int selectedIdleGuyID);
    /// The horror performer has left the horror stage: the player goes back to the stage they came from.
    void HandleHorrorLeft();
    /// Stops what still sings on the horror stage, and STAGE_DESTROY_DELAY later makes the stage the
    /// player came from again, as it was made (its seed: its background and its row); the cover goes
    /// BLOCKER_HIDE_DELAY after. Nothing is made when the player has left the horror stage meanwhile.
    platform::Routine LeaveHorrorStage(platform::Ref<Stage> horror);
    void ShowReviewPanel();
    /// Saves the preference store now, or when PROGRESS_SAVE_INTERVAL has passed since the last save.
    void SaveProgress();
    void LaunchTheInAppReview();
    /// The review client made before the first frame (the World's service until then).
    platform::InAppReviewService& Reviews();
    platform::Routine RequestAReviewCoroutine();
    platform::Routine LaunchTheInAppReviewCorountine();
    /// Escape or a phone's back button: closes the review prompt, leaves the stage, or on the main menu
    /// asks whether to quit (quits without a quit panel). Ignored while the screen blocker covers a stage
    /// being rebuilt.
    void HandleBackAction();
    /// The ads manager when it is available. The game has none yet: only a World given a pacing as a
    /// service (a test) has one.
    FullScreenAdsPacing* AdsManager() const;

    platform::InAppReviewService* _reviewManager = nullptr;
    std::optional<platform::ReviewInfo> _playReviewInfo;
    platform::Ref<Stage> currentStage;
    /// The stage the horror icon was dropped on, made again when the horror performer leaves.
    int horrorReturnStage = 0;
    std::uint32_t horrorReturnSeed = 0;
    WriteCoalescer progressWrites{PROGRESS_SAVE_INTERVAL};
};

}  // namespace quibblo
