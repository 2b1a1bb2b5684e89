#pragma once
// BonusCombos: the stage's combos, sets of performers that earn a bonus when they play together. Once
// one is complete, its bonus starts on the next loop start: a short celebration on screen with the
// combo's name, and the combo's own bonus loop, which plays in step with the performers' loops until
// one of its performers leaves. One bonus plays at a time (the first complete combo of the list); under
// a solo its loop is silent with the rest. The bonus follows from the performers alone, so a replayed
// mix earns the same bonuses on the same samples.
//
// The player's first find of a combo is kept under the stage's name (PlayerSettings), for the combo book,
// and its ribbon says "New combo!" where a combo found before says "Bonus!". A replay finds nothing: the
// bonuses it plays were found when the mix was made. In safe mode a combo with a horror member never
// completes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class AudioClip;
class AudioSource;
class GameObject;
class Text;
}  // namespace platform

namespace quibblo {

class MixDesk;
class MixPlayer;
class Stage;

/// A combo as the stage template gives it.
struct BonusCombo {
    std::string name;
    /// The loop icon IDs of its performers.
    std::vector<int> performers;
    /// One loop of the stage long, at the loudness of every loop.
    const platform::AudioClip* loop = nullptr;

    /// Whether one of its performers is one safe mode keeps off stage `stage` (the horror icon or the
    /// horror performer).
    bool IsHorror(int stage) const;

    void Reflect(platform::Reflector& r);
};

class BonusCombos : public platform::Component {
public:
    PLATFORM_COMPONENT(BonusCombos)

    /// How long the celebration stays on screen.
    static constexpr float CELEBRATION_SECONDS = 3.0f;

    static constexpr const char* BONUS_TEXT = platform::TrNoop("Bonus! {0}");
    static constexpr const char* NEW_COMBO_TEXT = platform::TrNoop("New combo! {0}");

    /// The stage's number (its combos' horror members are those of this stage) and its name, under which
    /// the finds are kept; with no name nothing is kept and every ribbon says "Bonus!".
    int stage = 0;
    std::string stageName;
    std::vector<BonusCombo> combos;
    /// Plays the bonus loop (looping, on the stage's loops group).
    platform::Ref<platform::AudioSource> bonusSource;
    /// Shown when a bonus starts, with the combo's name in celebrationText; both may be absent.
    platform::Ref<platform::GameObject> celebration;
    platform::Ref<platform::Text> celebrationText;
    /// Turns behind the name while the celebration is up; may be absent.
    platform::Ref<platform::GameObject> burst;

    /// A bonus began (its combo) or ended (null).
    platform::Event<const BonusCombo*> onBonusChanged;

    /// The combo whose bonus plays, or null.
    const BonusCombo* Playing() const { return playing; }
    /// The first combo of the list whose performers all perform now, or null.
    const BonusCombo* FirstComplete() const;
    /// The tick on which the playing bonus loop began.
    std::int64_t PlayingSinceTick() const { return playingSince; }
    /// The combo's bonus plays on, its loop `skipFrames` in, as if it had begun earlier, with no
    /// celebration: a replay rebuilding a stage on which it played.
    void Resume(const BonusCombo& combo, std::int64_t skipFrames);

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HandleStartPlayLoop();
    bool IsComplete(const BonusCombo& combo) const;
    void Begin(const BonusCombo& combo);
    void End();

    /// Keeps the combo as found, unless a replay plays it; whether this is the player's first find of it.
    bool Find(const BonusCombo& combo);

    platform::Ref<Stage> stageOn;
    platform::Ref<MixDesk> desk;
    platform::Ref<MixPlayer> player;
    const BonusCombo* playing = nullptr;
    std::int64_t playingSince = 0;
    float celebrationLeft = 0;
    // Each ending's number, so that the stop of an ended loop is not done to a bonus begun since.
    int endings = 0;
};

}  // namespace quibblo
