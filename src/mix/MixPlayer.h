#pragma once
// MixPlayer: plays a mix file on a fresh copy of its stage. Each action is done on its tick and in the
// tick's input phase, where the player's own taps and drags were done, so the stage hears the same
// things at the same moments and sounds the same to the sample. Meanwhile the stage takes no input of
// its own (a cover and a bar saying what plays; a press or a drag on it says "this is a replay: press
// Play your own to mix"); at the end every performer is stopped and, once the last fade is over, the
// stage is the player's. "Play your own" ends the replay there and then, for a mix of the player's own
// on the same stage; the bar's leave button leaves the stage, and says so (onLeft). An action the stage
// cannot do (an icon it no longer has, a character already taken) is skipped and said, and the rest plays on.
// In safe mode the mix plays without its horror (see SafeModeCut), and one line says what was left out.
//
// A mix recorded while performers sang opens with them (its "start"): they are dropped in the tick before
// the first one heard, the rhythm with them, and in that first tick each sings its loop from as far in as
// it was at the press (the voices placed that many samples earlier), muted or soloed as it was, a bonus
// loop with them; from there on the stage plays as it did.
//
// The stage template carries one, idle until the game hands it a mix in the tick the stage was made.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "mix/MixFile.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

class Beatboxer;
class LoopIcon;
class MixDesk;
class Stage;

class MixPlayer : public platform::Component {
public:
    PLATFORM_COMPONENT(MixPlayer)

    /// After the end, long enough for the last fades to finish.
    static constexpr double TAIL_SECONDS = 0.5;

    /// Covers the stage while a mix plays, with the bar that says what plays; may be absent.
    platform::Ref<platform::GameObject> cover;
    platform::Ref<platform::Text> titleText;
    platform::Ref<platform::Text> timeText;
    platform::Ref<platform::Image> progressFill;
    /// Leaves the stage while a mix plays.
    platform::Ref<platform::Button> leaveButton;
    /// Ends the replay and leaves the stage to the player; may be absent.
    platform::Ref<platform::Button> playOwnButton;
    /// Says REPLAY_NOTICE for a moment when the stage is touched; may be absent.
    platform::Ref<platform::GameObject> notice;
    platform::Ref<platform::Text> noticeText;
    /// Says, after the end, what could not be played; may be absent.
    platform::Ref<platform::GameObject> skippedNotice;
    platform::Ref<platform::Text> skippedText;

    /// How long the replay's notice stays on the bar after a touch.
    static constexpr float NOTICE_SECONDS = 3.0f;
    /// What a touch of the stage during a replay says.
    static constexpr const char* REPLAY_NOTICE =
        platform::TrNoop("this is a replay: press Play your own to mix");

    /// The mix has played to its end (after the tail), or the player took the stage.
    platform::Event<> onFinished;
    /// The player left the stage by the bar's leave button while the mix played.
    platform::Event<> onLeft;
    /// Quits the program once the mix has finished (a command-line replay or export).
    bool quitWhenFinished = false;

    /// Starts the mix, and sets a horror stage up for the horror performer the mix opens with; call it in
    /// the tick the stage was made, before the stage's first frame.
    void Play(const MixFile& mix);
    bool IsPlaying() const { return playing; }
    /// Ends the replay now: every performer stopped, and the stage the player's for a mix of their own.
    void PlayOwn();
    /// The tick, counted as the World counts them, on which the mix will have finished.
    std::int64_t FinishTick() const { return finishTick; }
    /// What was skipped, one line each, as the log said it.
    const std::vector<std::string>& Skipped() const { return skipped; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The mix's actions are done in the input phase of their tick.
    struct InputPhase : platform::WorldSystem {
        MixPlayer* player = nullptr;
        void DeliverInput(platform::World&) override { player->PerformDue(); }
    };

    void PerformDue();
    /// The tick before the first one heard: the performers standing at the start are dropped.
    void PlaceStart();
    /// The first tick heard: they sing as they did.
    void ResumeStart();
    std::int64_t SkipFrames(std::int64_t ticks) const;
    void Perform(const MixAction& action);
    void Drop(const MixAction& action);
    void Skip(const MixAction& action, const std::string& why);
    void Finish();
    Beatboxer* PerformerOn(int guy) const;
    void ShowProgress();
    void HandleCoverTouched();
    std::int64_t Now() const;

    InputPhase inputPhase;
    platform::Ref<Stage> stage;
    platform::Ref<MixDesk> desk;
    MixFile mix;
    std::unordered_map<int, platform::Ref<LoopIcon>> icons;
    std::vector<std::string> skipped;
    std::int64_t createdTick = 0;
    std::int64_t finishTick = 0;
    std::size_t next = 0;
    /// 0: the start is still to be placed, 1: to be resumed, 2: done (or there is none).
    int startStep = 2;
    bool playing = false;
    bool ended = false;
    bool systemAdded = false;
    long long shownSecond = -1;
    int notices = 0;
};

}  // namespace quibblo
