#pragma once
// FirstRunGuide: a first minute that teaches itself. On a player's first stage a hand shows the drag of
// a loop icon onto a character and waits for the first drop; then it points at the performer (a tap
// sends it away), at a performer's wait ring (one more loop joins when its ring is full), and at the
// stop-all button. Each step ends when the player does what it shows; "Skip" ends them all. Finished or
// skipped, PlayerSettings stores "TutorialDone" and the guide does not come back, until the settings
// ask for it again: then it starts over on the next stage made.
//
// It only watches: it never takes a touch but its skip button's, never blocks a drop and never touches the
// sound. It stays away while anything covers the stage (the menu, a panel, the age gate, the cover of a
// stage being rebuilt), during a replay and on the horror stage, and waits meanwhile where it was. A
// keyboard player (the focus ring shown) reads the same steps with the keys named; a small screen gets
// larger words and hand; reduced motion keeps the hand still, fading it from place to place.
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "ui/GuideHand.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

class Beatboxer;
class GenericPanel;
class IdleGuy;
class LoopIcon;
class Stage;
class StopAllLoopButton;

class FirstRunGuide : public platform::Component {
public:
    PLATFORM_COMPONENT(FirstRunGuide)

    enum class Step { DRAG = 1, SEND_AWAY = 2, RING = 3, STOP_ALL = 4, DONE = 5 };
    /// What the hand shows at a moment of a step.
    enum class Hint { NONE, DRAG, PERFORMER, RING, STOP_ALL, WELL_DONE };
    static constexpr int STEPS = 4;

    /// The guide's pictures, shown and hidden as a whole.
    platform::Ref<platform::GameObject> content;
    platform::Ref<platform::Image> hand;
    /// The faint copy of the icon the hand carries in the drag it shows.
    platform::Ref<platform::Image> ghost;
    /// The words, at the top of the screen, and the skip button inside them.
    platform::Ref<platform::Image> bubble;
    platform::Ref<platform::Text> bubbleText;
    platform::Ref<platform::Button> skipButton;
    /// Panels that cover the stage: while one is shown the guide stays away.
    std::vector<platform::Ref<GenericPanel>> panels;
    /// How long after a stage opens the hand comes, once its row has risen.
    float startDelay = 1.2f;
    /// How long the words stay once the last step is done.
    float wellDoneSeconds = 3.0f;
    int fontSize = 32;
    /// On a small screen (a phone held sideways): the words' bubble and size, and the hand's scale.
    platform::Vector2 smallBubbleSize{1290, 190};
    int smallFontSize = 42;
    float smallHandScale = 1.3f;

    Step CurrentStep() const { return step; }
    /// What the hand shows now; NONE while the guide stays away.
    Hint Showing() const { return hint; }
    /// The words shown now ("" while the guide stays away).
    const std::string& Saying() const { return saying; }
    /// Ends every step for good: "TutorialDone" is stored.
    void Skip();

    /// The words for what the hand shows in a step, for a pointer or for the keys.
    static const char* Words(Step step, Hint hint, bool keys);

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Follows the stage on screen: its stop-all button's presses, and the performers it holds.
    void Attach(Stage* stage);
    /// Notes the performers that came and went since the last tick.
    void Follow(Stage& stage);
    /// Whether the guide may show over the stage now (see the top of the file).
    bool MayShow(Stage* stage) const;
    /// Moves on when the player has done what the step shows.
    void Advance(Stage& stage);
    void Enter(Step next);
    /// Stores that the guide is done, shows its last words for a moment.
    void Finish();
    void HandleTutorialDoneChanged(bool done);
    void HandleStopAll();

    /// What the hand shows for the step on this stage now.
    Hint Choose(Stage& stage);
    void Present(Stage* stage, bool shown);
    void Say(const char* words);
    /// Where the hand points for what it shows (not the drag): the object, and how to come to it.
    struct Aim {
        const platform::GameObject* object = nullptr;
        /// A character: the hand points at the part its body fills.
        bool body = false;
        std::span<const platform::Vector2> sides = GuideHand::FROM_ABOVE;
    };
    /// Adds to avoid what must stay free beside the target.
    Aim AimFor(Stage& stage, std::span<platform::Rect> avoid, std::size_t& avoided) const;
    /// The drag's moment; false when there is no icon and character to show it with.
    bool ShowDrag(Stage& stage, const platform::Rect& bounds, std::span<const platform::Rect> avoid,
                  double seconds, GuideHand::DragFrame& shown);
    /// The hand (and the icon's copy) for what it shows, seconds into it.
    void Place(Stage& stage, double seconds);
    /// The drag's icon and character: kept while they can still be used, else chosen again.
    bool ChooseDrag(Stage& stage);
    /// An object's rectangle in the guide's own units; false when it cannot be told.
    bool LocalRect(const platform::GameObject& object, platform::Rect& rect) const;
    void LayOutForScreen();
    void Hide();

    Step step = Step::DRAG;
    int loggedStep = 0;  // the last step whose line was written
    Hint hint = Hint::NONE;
    double hintSince = 0;
    std::string saying;
    bool keysNamed = false;

    platform::Ref<Stage> attached;
    double attachedAt = 0;
    /// The stage on screen when the guide was asked for again: it comes back from the next one.
    platform::Ref<Stage> passedOver;
    platform::Ref<StopAllLoopButton> listened;
    bool stopAllPressed = false;
    /// The stage's performers as of the last tick; what came and went since.
    std::vector<platform::Ref<Beatboxer>> seen;
    bool performerCame = false;
    bool performerLeft = false;
    /// The performer seen waiting for its loop during the ring step.
    platform::Ref<Beatboxer> waiter;
    platform::Ref<LoopIcon> dragIcon;
    platform::Ref<IdleGuy> dragGuy;
    double wellDoneUntil = -1;

    GuideHand geometry;
    platform::Vector2 handSize{0, 0};
    platform::Vector2 bubbleSize{0, 0};
    int small = -1;  // the screen laid out for: 1 small, 0 not, -1 not yet
    std::vector<LoopIcon*> scratchIcons;
};

}  // namespace quibblo
