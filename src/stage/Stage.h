#pragma once
// Stage: one playable mixing scene. It builds the row of idle characters, tracks which character is
// under a dragged loop icon, turns a drop into a performer tied to the rhythm clock, keeps the list of
// performers, and tells the game when the last one has stopped (the end of a mix). Where its performers'
// clips are not on the device yet (the page opens a stage once its pictures are in), it fetches them one
// performer at a time in the order of the loop bar, a picked-up icon's first; an icon whose clips are
// still coming shows a ring and can be dropped: the character stays in place, chosen, until they are in,
// and then the performer comes and joins on the next loop start, as after any drop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class Image;
class Sprite;
class Template;
}  // namespace platform

namespace quibblo {

class Beatboxer;
class Conductor;
class IdleGuy;
class LoopIcon;
class StopAllLoopButton;

class Stage : public platform::Component {
public:
    PLATFORM_COMPONENT(Stage)

    static constexpr int HORROR_ICON_ID = 999;
    static constexpr int HORROR_BEATBOXER_ID = 20;
    static constexpr int NO_HORROR_SPAWN = -999;
    /// Horror mode always rebuilds this stage, whose performer HORROR_BEATBOXER_ID is the horror performer.
    static constexpr int HORROR_STAGE = 2;

    /// The stage created last; loop icons report their drags to it. Tests false once it is destroyed.
    static platform::Ref<Stage> Instance;

    /// Raised when the last performer of the stage has stopped.
    platform::Event<> onStopAllLoops;
    /// Raised when a drop has placed a performer (set up, starting before its next frame); not for the
    /// horror performer that a horror stage places by itself.
    platform::Event<Beatboxer*> onLoopDropped;
    /// Raised when the horror performer this stage placed has stopped (a tap, a swipe, the stop-all):
    /// the scare is over and the game takes the player back to the stage they came from.
    platform::Event<> onHorrorLeft;

    platform::Ref<platform::Button> exitButton;
    platform::Ref<StopAllLoopButton> stopAllLoopButton;
    float tempo = 200;
    float beatsPerLoop = 16;
    /// The rhythm clock on the stage's own object, fetched when created.
    platform::Ref<Conductor> conductor;
    const platform::Template* idleGuyPrefab = nullptr;
    /// Parent of the idle characters and of the performers.
    platform::Ref<platform::GameObject> guysContainer;
    int totalGuys = 7;
    float spaceBetweenGuys = 220;
    /// On a horror stage, the ID of the character the horror performer replaces.
    int idleGuyPositionNeedSpawn = NO_HORROR_SPAWN;
    /// Entry n-1 has ID n.
    std::vector<platform::Ref<IdleGuy>> idleGuyList;
    /// Entry n-1 is the performer template for ID n.
    std::vector<const platform::Template*> beatboxerPrefabs;
    platform::Ref<platform::Image> bgImage;
    std::vector<platform::Sprite*> bgSprites;
    platform::Ref<LoopIcon> horrorLoopIcon;
    platform::Ref<LoopIcon> selectedLoopIcon;
    platform::Ref<IdleGuy> selectedIdleGuy;
    /// In creation order.
    std::vector<platform::Ref<Beatboxer>> currentBeatboxers;
    /// The horror performer this stage placed itself; tests false before and once it has stopped.
    platform::Ref<Beatboxer> horrorBeatboxer;
    /// Entry n-1: the performer for ID n has been loaded ahead.
    std::vector<bool> performersLoaded;
    /// Set by the game when it makes the stage: its number (1, 2 or 4; 0 when made otherwise) and the
    /// seed the shared generator was set to just before, from which its background and heights came.
    int stageNumber = 0;
    std::uint32_t seed = 0;
    /// The asset scope the stage's pictures and clips belong to (see Assets.h), given by the game when it
    /// makes the stage, so that they go when the stage goes; 0 keeps them for the run.
    int assetScope = 0;

    /// A horror stage learns which character received the horror icon on the stage before. In safe mode
    /// it is refused: the stage stays an ordinary one.
    void SetUp(int idleGuyPositionNeedSpawn);
    /// Whether safe mode takes the icon off a stage: the horror icon, and an icon marked as horror's own
    /// (the horror performer's).
    static bool IsHorrorIcon(const LoopIcon& loopIcon);
    /// Whether a drop of the icon is refused now: safe mode is on and the icon is horror's. Every road to
    /// a drop (a drag, the keyboard, a replay, the die) ends in HandleEndDrag_LoopIcon, which asks this.
    bool SafeModeRefuses(const LoopIcon& loopIcon);
    /// Creates the row of idle characters, then calls onCompleted (when given).
    void SpawnIdleGuys(std::function<void()> onCompleted);
    /// The icon the player has picked up (null: none); its performer's pictures and clips start loading.
    void SetDraggingLoopUI(LoopIcon* loopIcon);
    /// Resolves the drop of the dragged icon.
    void HandleEndDrag_LoopIcon();
    /// Drops the icon on the character as a player's drag would end there (for a replay or the auto mix).
    void Drop(LoopIcon& loopIcon, IdleGuy& idleGuy);
    /// Starts loading, in the background and once, what the performer for an icon ID shows and plays: a
    /// pick-up does, and so does a replay or the auto mix for the performers it will drop.
    void LoadPerformerAhead(int id);
    /// Stops every performer, the one created last first.
    void StopAllLoops();
    /// Hands over to the game for horror mode; does nothing in safe mode.
    void SwitchToHorrorMode();
    /// The horror stage could not be made (its files did not come): the horror icon goes home and the
    /// character it was dropped on is no longer chosen; the stage plays on as it was.
    void ReturnFromHorrorMode();
    /// Whether the stage shows a horror icon the player can drop now (none in safe mode).
    bool OffersHorrorMode() const;
    /// Places the horror performer on a horror stage; does nothing in safe mode.
    void SpawnTheBeatboxerForHorrorMode();
    /// The download holding the clips of the performer an icon makes on stage `stage` ("stage1.p07"); the
    /// horror icon's are the horror performer's of the horror stage. "" for a stage numbered 0 (a pack's,
    /// whose files are all on the device).
    static std::string ClipsGroup(int stage, int id);
    /// True when the clips of the performer for an icon ID are on the device.
    bool ClipsReady(int id) const;
    /// True while a drop on the character waits for its performer's clips.
    bool IsWaitingForClips(const IdleGuy& idleGuy) const;
    /// A drop made before its performer's clips were in.
    struct WaitingDrop {
        platform::Ref<LoopIcon> icon;
        platform::Ref<IdleGuy> guy;
    };
    /// In the order they were made.
    std::vector<WaitingDrop> waitingDrops;
    /// The clip downloads not known to be in, in the order they are fetched.
    std::vector<std::string> clipQueue;

    /// The performer template for an ID (1-based position in beatboxerPrefabs), or null.
    const platform::Template* GetBeatboxerPrefabByID(int id) const;

    void HandlePointerEnter_IdleGuy(IdleGuy* idleGuy);
    void HandlePointerExit_IdleGuy(IdleGuy* idleGuy);
    void HandleBeatboxerReadyToPerform();
    void HandleBeatboxerStopPerforming(Beatboxer* beatboxer);

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    /// Streams the clips in, keeps the icons' rings, and lets waiting drops join.
    void Update() override;

private:
    /// The loop bar's icons whose clips are not in, their downloads in the queue in the bar's order.
    void QueueClips();
    /// One clip download at a time: the next of the queue once the last is in (or a while after it failed).
    void StreamClips();
    void ShowClipRings();
    void JoinWaitingDrops();
    /// Moves the icon's clips to the front of the queue, and fetches them now when nothing else comes in.
    void PutClipsFirst(int id);
    /// The drop's performer takes the character's place.
    void Perform(LoopIcon& icon, IdleGuy& guy);
    /// The first loop start after a waiting drop's performer came: said in the log, with where it falls.
    void HandleLateJoinLoopStart();
    void HandleClickExitButton();
    void HandleSpawnIdleGuysCompleted();
    /// Puts a copy of the template in the character's place and ties it to the rhythm clock.
    Beatboxer* SpawnBeatboxer(const platform::Template& prefab, IdleGuy& idleGuy, LoopIcon& loopIcon);

    /// The icons showing a ring, until their clips are in.
    std::vector<platform::Ref<LoopIcon>> iconsWithoutClips;
    std::string clipsFetching;  // the download under way, "" for none
    /// A download that failed: when it is asked for again (the queue's others first), and how often it
    /// failed, by which the wait grows.
    struct ClipsRetry {
        std::string group;
        double at = 0;
        int failures = 0;
    };
    std::vector<ClipsRetry> clipsRetries;
    double ringsShownAt = -1;
    double rhythmStartedAt = 0;
    /// The icon of the last waiting drop whose clips came, and when; 0 once its join has been told.
    int lateJoinIcon = 0;
    double lateJoinClipsAt = 0;
};

}  // namespace quibblo
