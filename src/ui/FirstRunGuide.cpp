/*
 * Runs the lesson as a state machine polled once per tick. Update attaches to the current stage,
 * lets Follow compare its performers with those of the last tick, lets Advance move the step on
 * from what it found, and then has Present choose a hint and place the hand. The step is how far
 * the player has got, while the hint is what shows now and can fall back to the drag when the
 * stage has nothing for the step to point at. The order within a tick matters: Follow's flags hold
 * for that tick only, and a stop-all press is forgotten at its end. Completion goes out through
 * PlayerSettings, whose change event can also start the lesson again.
 */
#include "ui/FirstRunGuide.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/PlayerSettings.h"
#include "mix/MixPlayer.h"
#include "mix/MuteBadge.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "stage/StopAllLoopButton.h"
#include "ui/GenericPanel.h"
#include "ui/ScreenBlocker.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(FirstRunGuide);

namespace {

// The hand fades in over this long wherever it comes to point.
constexpr float HAND_FADE_IN = 0.3f;
// The hand keeps this far inside the screen's edges.
constexpr float SCREEN_MARGIN = 12;

// One hint's text for each way of playing; Words picks between them. Both members are filled even
// where the texts are alike, so that neither choice gives a null pointer.
struct Wording {
    const char* pointer;
    const char* keys;
};
// The guide's words, each listed for the translators (a label shows them in the player's language).
constexpr Wording DRAG_WORDS{
    platform::TrNoop("Drag a loop onto a friend!"),
    platform::TrNoop("Tab to a loop and press Enter. Pick a friend with the arrows, then press Enter "
                     "again!")};
constexpr Wording SEND_AWAY_WORDS{platform::TrNoop("Tap a singer to send it away."),
                                  platform::TrNoop("Tab to a singer and press Enter to send it away.")};
constexpr Wording ONE_MORE_WORDS{
    platform::TrNoop("Drop one more loop. It waits for its turn!"),
    platform::TrNoop("Drop one more loop with Tab and Enter. It waits for its turn!")};
constexpr Wording RING_WORDS{platform::TrNoop("It joins when the ring is full!"),
                             platform::TrNoop("It joins when the ring is full!")};
constexpr Wording STOP_ALL_WORDS{platform::TrNoop("Press the big button to stop everyone."),
                                 platform::TrNoop("Press Space to stop everyone.")};
constexpr Wording WELL_DONE_WORDS{platform::TrNoop("You've got it! Have fun!"),
                                  platform::TrNoop("You've got it! Have fun!")};

// Indexed by the step's number less one: DRAG is 1 and reads entry 0, STOP_ALL is 4 and reads
// entry 3. DONE is 5 and has no entry, so it must not reach the lines that log from here.
const char* const STEP_LINES[FirstRunGuide::STEPS] = {
    "FirstRunGuide => step 1 of 4: drag a loop onto a character",
    "FirstRunGuide => step 2 of 4: tap the performer to send it away",
    "FirstRunGuide => step 3 of 4: drop one more loop and watch its wait ring",
    "FirstRunGuide => step 4 of 4: press the stop-all button",
};

// Compares bare pointers, so a null argument would match an empty reference in the list. Follow
// tests its references for null before asking.
bool Holds(const std::vector<platform::Ref<Beatboxer>>& list, const Beatboxer* beatboxer) {
    return std::any_of(list.begin(), list.end(),
                       [beatboxer](const platform::Ref<Beatboxer>& b) { return b.Get() == beatboxer; });
}

// The performer the player dropped last that still sings (not the horror performer).
Beatboxer* LatestPerformer(const Stage& stage) {
    for (auto it = stage.currentBeatboxers.rbegin(); it != stage.currentBeatboxers.rend(); ++it)
        if (Beatboxer* b = it->Get(); b && b->active && b != stage.horrorBeatboxer.Get())
            return b;
    return nullptr;
}

// Takes the first in list order, and does not leave out the horror performer as LatestPerformer
// does: its caller, Advance, runs only when MayShow has found no such performer on the stage.
Beatboxer* WaitingPerformer(const Stage& stage) {
    for (const platform::Ref<Beatboxer>& b : stage.currentBeatboxers)
        if (b && b->active && b->IsWaiting())
            return b.Get();
    return nullptr;
}

// The part of a character's rectangle its body fills: the art leaves room above the head and at the sides.
platform::Rect Body(const platform::Rect& r) {
    // For a rectangle 200 wide and 300 high at the origin this gives x 30, y 15, width 140 and
    // height 246, which leaves 39 units free at the top and 30 at each side.
    return {r.x + r.width * 0.15f, r.y + r.height * 0.05f, r.width * 0.7f, r.height * 0.82f};
}

void SetAlpha(platform::Graphic& graphic, float alpha) {
    graphic.color.a = platform::Clamp01(alpha);
}

}  // namespace

void FirstRunGuide::Reflect(platform::Reflector& r) {
    r.Field("content", content);
    r.Field("hand", hand);
    r.Field("ghost", ghost);
    r.Field("bubble", bubble);
    r.Field("bubbleText", bubbleText);
    r.Field("skipButton", skipButton);
    r.Field("panels", panels);
    r.Field("startDelay", startDelay);
    r.Field("wellDoneSeconds", wellDoneSeconds);
    r.Field("fontSize", fontSize);
    r.Field("smallBubbleSize", smallBubbleSize);
    r.Field("smallFontSize", smallFontSize);
    r.Field("smallHandScale", smallHandScale);
}

void FirstRunGuide::Start() {
    if (hand) {
        // The size is taken as authored, before LayOutForScreen scales anything. The pivot serves
        // as the fingertip, so when Place sets the anchored position the tip lands on that point
        // and the hand turns about it.
        const platform::RectTransform& rt = hand->GetGameObject().GetTransform();
        handSize = rt.sizeDelta;
        geometry.size = handSize;
        geometry.tip = rt.pivot;
    }
    if (bubble)
        bubbleSize = bubble->GetGameObject().GetTransform().sizeDelta;
    seen.reserve(32);
    scratchIcons.reserve(64);
    // The stored flag is read here only; later changes arrive through the event hooked up below.
    step = PlayerSettings::IsTutorialDone(GetWorld()) ? Step::DONE : Step::DRAG;
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
        settings->onTutorialDoneChanged.Add(this, &FirstRunGuide::HandleTutorialDoneChanged);
    if (skipButton)
        skipButton->onClick.Add(this, &FirstRunGuide::Skip);
    Hide();
}

void FirstRunGuide::OnDestroy() {
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
        settings->onTutorialDoneChanged.Remove(this, &FirstRunGuide::HandleTutorialDoneChanged);
    // The button is taken from listened, the one the handler was added to, and not from whatever
    // stage is current by now.
    if (StopAllLoopButton* button = listened.Get())
        button->onButtonClick.Remove(this, &FirstRunGuide::HandleStopAll);
}

// --- the steps ---------------------------------------------------------------------------------------

void FirstRunGuide::Update() {
    Stage* stage = Stage::Instance.Get();
    if (stage != attached.Get())
        Attach(stage);
    if (stage)
        Follow(*stage);
    // Advance runs only while the guide may show, but Follow has already run. A performer dropped
    // under an open panel is therefore taken into seen without completing a step. A true result
    // also means that stage is not null, which the call to Advance relies on.
    const bool may = MayShow(stage);
    if (may && step != Step::DONE)
        Advance(*stage);
    const double now = GetWorld().GameTime();
    // A negative time means that no closing words are due. The clock runs on while the stage is
    // covered, so the words can run out unseen.
    if (wellDoneUntil >= 0 && now >= wellDoneUntil)
        wellDoneUntil = -1;
    const bool showing = step != Step::DONE || wellDoneUntil >= 0;
    // With a stage attached at 10 s and a delay of 1.2 s the guide shows from 11.2 s on, and the
    // tolerance keeps a tick that falls a rounding error short from waiting for the next one.
    Present(stage, may && showing && now + platform::GAME_TIME_TOLERANCE >= attachedAt + startDelay);
    // A press counts for one tick only, so one made during an earlier step does not finish the
    // last step later.
    stopAllPressed = false;
}

void FirstRunGuide::Attach(Stage* stage) {
    // The old button is let go before the new one is taken. This also covers a null stage, after
    // which nothing is listened to.
    if (StopAllLoopButton* button = listened.Get())
        button->onButtonClick.Remove(this, &FirstRunGuide::HandleStopAll);
    listened = nullptr;
    attached = stage;
    attachedAt = GetWorld().GameTime();
    seen.clear();
    waiter = nullptr;
    dragIcon = nullptr;
    dragGuy = nullptr;
    if (!stage)
        return;
    // Performers already on the stage are recorded as seen, or the first Follow would take them
    // for new drops and complete the drag step.
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers)
        seen.push_back(b);
    if (StopAllLoopButton* button = stage->stopAllLoopButton.Get()) {
        button->onButtonClick.Add(this, &FirstRunGuide::HandleStopAll);
        listened = button;
    }
}

void FirstRunGuide::Follow(Stage& stage) {
    performerCame = false;
    performerLeft = false;
    // The lists are compared member by member in both directions, since a count would miss a swap:
    // going from {A, B} to {B, C} leaves two performers, yet C came and A left.
    for (const platform::Ref<Beatboxer>& b : stage.currentBeatboxers)
        if (b && b.Get() != stage.horrorBeatboxer.Get() && !Holds(seen, b.Get()))
            performerCame = true;
    // An empty reference in seen counts as a performer that left.
    for (const platform::Ref<Beatboxer>& b : seen)
        if (!b || !Holds(stage.currentBeatboxers, b.Get()))
            performerLeft = true;
    // Replaced only after both comparisons, which need the last tick's list.
    seen.assign(stage.currentBeatboxers.begin(), stage.currentBeatboxers.end());
}

bool FirstRunGuide::MayShow(Stage* stage) const {
    // A stage passed over stays refused for as long as it is the current one, whatever the step.
    if (!stage || stage == passedOver.Get() || !stage->GetGameObject().ActiveInHierarchy())
        return false;
    for (const platform::Ref<GenericPanel>& panel : panels)
        if (panel && panel->isShown())
            return false;
    if (ScreenBlocker::Instance && ScreenBlocker::Instance->isShown())
        return false;
    // The scare is the scare: nothing explains it.
    if (stage->idleGuyPositionNeedSpawn != Stage::NO_HORROR_SPAWN || stage->horrorBeatboxer)
        return false;
    const MixPlayer* replay = stage->GetComponent<MixPlayer>();
    return !(replay && replay->IsPlaying());
}

void FirstRunGuide::Advance(Stage& stage) {
    // Writes the line of a step that was not reached through Enter: the first one, at the start or
    // after the guide was asked for again. Enter sets loggedStep itself, so its steps are not
    // logged twice.
    if (loggedStep != static_cast<int>(step)) {
        loggedStep = static_cast<int>(step);
        platform::Log::Info(STEP_LINES[loggedStep - 1]);
    }
    switch (step) {
        case Step::DRAG:
            if (performerCame)
                Enter(Step::SEND_AWAY);
            break;
        case Step::SEND_AWAY:
            if (performerLeft)
                Enter(Step::RING);
            break;
        case Step::RING:
            // Over once a performer the player saw waiting has joined the mix.
            if (waiter && waiter->active && !waiter->IsWaiting()) {
                Enter(Step::STOP_ALL);
                break;
            }
            // A waiter sent away before its turn proves nothing about the ring, so another is
            // looked for. If nobody waits this stays null and Choose goes back to showing the
            // drag.
            if (!waiter || !waiter->active)
                waiter = WaitingPerformer(stage);
            break;
        case Step::STOP_ALL:
            if (stopAllPressed)
                Finish();
            break;
        case Step::DONE:
            break;
    }
}

void FirstRunGuide::Enter(Step next) {
    step = next;
    // The ring step must begin without a waiter, so that it ends only for a performer it saw
    // waiting itself.
    waiter = nullptr;
    loggedStep = static_cast<int>(next);
    platform::Log::Info(STEP_LINES[loggedStep - 1]);
}

void FirstRunGuide::Finish() {
    step = Step::DONE;
    // Set before the flag is stored, so the closing words are already timed if storing it calls
    // HandleTutorialDoneChanged.
    wellDoneUntil = GetWorld().GameTime() + wellDoneSeconds;
    platform::Log::Info("FirstRunGuide => the guide is done: TutorialDone = 1");
    PlayerSettings::StoreTutorialDone(GetWorld(), true);
}

void FirstRunGuide::Skip() {
    // Once the lesson is done a further call changes nothing, and it leaves any closing words on
    // screen.
    if (step == Step::DONE)
        return;
    platform::Log::Info("FirstRunGuide => skipped at step {0}: TutorialDone = 1", static_cast<int>(step));
    step = Step::DONE;
    wellDoneUntil = -1;
    PlayerSettings::StoreTutorialDone(GetWorld(), true);
    // Hidden at once, without waiting for the next Update to notice.
    Hide();
}

void FirstRunGuide::HandleTutorialDoneChanged(bool done) {
    if (done) {
        // wellDoneUntil is left alone here: clearing it would cut off the closing words when
        // Finish is what stored the flag.
        step = Step::DONE;
        return;
    }
    // Asked for again (the settings, on the menu): from the start, on the next stage made.
    step = Step::DRAG;
    // No step has the number 0, so the first step's line is written again.
    loggedStep = 0;
    wellDoneUntil = -1;
    passedOver = Stage::Instance;
    platform::Log::Info("FirstRunGuide => shown again from the next stage: TutorialDone = 0");
}

void FirstRunGuide::HandleStopAll() {
    // Only noted here; the step moves on in Update, where MayShow is asked first.
    stopAllPressed = true;
}

// --- what shows ---------------------------------------------------------------------------------------

const char* FirstRunGuide::Words(Step step, Hint hint, bool keys) {
    const Wording* words = nullptr;
    switch (hint) {
        case Hint::NONE:
            return "";
        case Hint::DRAG:
            // The same drag serves several steps. In the ring step it asks for one more loop; as a
            // fallback in the send-away and stop-all steps it uses the first step's words.
            words = step == Step::RING ? &ONE_MORE_WORDS : &DRAG_WORDS;
            break;
        case Hint::PERFORMER:
            words = &SEND_AWAY_WORDS;
            break;
        case Hint::RING:
            words = &RING_WORDS;
            break;
        case Hint::STOP_ALL:
            words = &STOP_ALL_WORDS;
            break;
        case Hint::WELL_DONE:
            words = &WELL_DONE_WORDS;
            break;
    }
    return keys ? words->keys : words->pointer;
}

FirstRunGuide::Hint FirstRunGuide::Choose(Stage& stage) {
    switch (step) {
        case Step::DRAG:
            return Hint::DRAG;
        case Step::SEND_AWAY:
            // There may be nobody to send away, for example when a new stage opened in the middle
            // of this step; the player is then shown how to get a performer first.
            return LatestPerformer(stage) ? Hint::PERFORMER : Hint::DRAG;
        case Step::RING:
            return waiter && waiter->active && waiter->IsWaiting() ? Hint::RING : Hint::DRAG;
        case Step::STOP_ALL:
            // The button is covered while nothing plays: first a loop to stop.
            return stage.conductor && stage.conductor->isPlaying && LatestPerformer(stage) ? Hint::STOP_ALL
                                                                                           : Hint::DRAG;
        case Step::DONE:
            break;
    }
    // Reached only for DONE, which Present is asked to show only while the closing words last.
    return Hint::WELL_DONE;
}

void FirstRunGuide::Present(Stage* stage, bool shown) {
    if (!shown || !stage) {
        // A hint of NONE means that all is hidden already, so Hide does its work once and not on
        // each tick the guide stays away.
        if (hint != Hint::NONE)
            Hide();
        return;
    }
    if (content && !content->ActiveSelf())
        content->SetActive(true);
    LayOutForScreen();
    const platform::FocusNavigator* navigator = platform::FocusNavigator::Of(GetWorld());
    // Asked on each tick, so a player who changes from pointer to keys gets the other words at
    // once, while the hand carries on where it was.
    keysNamed = navigator && navigator->RingShown();
    const double now = GetWorld().GameTime();
    const Hint next = Choose(*stage);
    // The clock restarts only when the hint changes. Restarting it on each tick would hold the
    // hand at the first moment of its fade or drag. A new step with the same hint lets the
    // movement run on.
    if (next != hint) {
        hint = next;
        hintSince = now;
    }
    Say(Words(step, hint, keysNamed));
    if (skipButton && skipButton->GetGameObject().ActiveSelf() != (step != Step::DONE))
        skipButton->GetGameObject().SetActive(step != Step::DONE);
    Place(*stage, now - hintSince);
}

void FirstRunGuide::Say(const char* words) {
    // Present calls this on each tick; the label and the log are touched only when the text
    // differs.
    if (saying == words)
        return;
    saying = words;
    if (bubbleText)
        bubbleText->SetText(saying);
    platform::Log::Info("FirstRunGuide => says \"{0}\"", saying);
}

void FirstRunGuide::Hide() {
    hint = Hint::NONE;
    // Cleared so that the same words are set and logged anew when the guide comes back.
    saying.clear();
    if (content && content->ActiveSelf())
        content->SetActive(false);
}

void FirstRunGuide::LayOutForScreen() {
    const int now = platform::Screen::IsSmall(platform::Screen::Of(GetWorld())) ? 1 : 0;
    // small starts at -1, which equals neither result, so the first call always lays out.
    if (now == small)
        return;
    small = now;
    const float scale = small ? smallHandScale : 1.0f;
    // The bubble gets another size, so its text size is set apart from it, while the hand and the
    // skip button are scaled as a whole.
    if (bubble)
        bubble->GetGameObject().GetTransform().sizeDelta = small ? smallBubbleSize : bubbleSize;
    if (bubbleText)
        bubbleText->fontSize = small ? smallFontSize : fontSize;
    if (skipButton)
        skipButton->GetGameObject().GetTransform().localScale = {scale, scale, 1};
    if (hand)
        hand->GetGameObject().GetTransform().localScale = {scale, scale, 1};
    // The geometry must reckon with the hand as drawn, which its unscaled sizeDelta does not tell:
    // a hand of 100 by 120 at scale 1.3 counts as 130 by 156.
    geometry.size = handSize * scale;
}

// Goes through screen units, so objects under different parents can be compared in the frame where
// Place sets the hand. The result may have been written even when this returns false, so callers
// must test the return value before using it.
bool FirstRunGuide::LocalRect(const platform::GameObject& object, platform::Rect& rect) const {
    const platform::GameObject& frame = content ? *content : GetGameObject();
    const platform::Rect screen = platform::FocusNavigator::ScreenRect(object);
    platform::Vector2 low, high;
    if (!platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(frame.GetTransform(),
                                                                            screen.Min(), nullptr, low) ||
        !platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(frame.GetTransform(),
                                                                            screen.Max(), nullptr, high))
        return false;
    // The corners are sorted again, as a turned or mirrored frame could swap low and high.
    rect = {std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
            std::fabs(high.y - low.y)};
    return rect.width > 0 && rect.height > 0;
}

bool FirstRunGuide::ChooseDrag(Stage& stage) {
    auto usableIcon = [](const LoopIcon* icon) {
        return icon && icon->enable && icon->GetGameObject().ActiveInHierarchy() &&
               !Stage::IsHorrorIcon(*icon);
    };
    auto usableGuy = [&stage](const IdleGuy* guy) {
        return guy && guy->isShown && guy->GetGameObject().ActiveInHierarchy() &&
               !stage.IsWaitingForClips(*guy);
    };
    platform::Rect r;
    // A choice that can still be used is kept, or the hand would jump between icons as the stage
    // changes from tick to tick.
    if (!usableIcon(dragIcon.Get())) {
        // The top row's icon nearest the middle: the glide up to the row is short and plain to see.
        dragIcon = nullptr;
        scratchIcons.clear();
        stage.GetGameObject().GetComponentsInChildren(scratchIcons);
        // These starting values make the first usable icon count as higher than the best so far,
        // so it is always taken.
        float bestY = std::numeric_limits<float>::lowest(), bestX = std::numeric_limits<float>::max();
        for (LoopIcon* icon : scratchIcons) {
            if (!usableIcon(icon) || !LocalRect(icon->GetGameObject(), r))
                continue;
            const platform::Vector2 c = r.Center();
            // Centres within half an icon's height belong to one row. With icons 60 high and the
            // best at y 200, one at 240 starts a higher row and wins whatever its x, one at 190
            // wins only if it is nearer the middle, and one at 160 is passed over.
            const bool higher = c.y > bestY + r.height / 2;
            if (higher || (c.y > bestY - r.height / 2 && std::fabs(c.x) < bestX)) {
                // Within a row the highest centre is kept, so that small differences cannot let
                // the reference sink step by step to the row below.
                bestY = higher ? c.y : std::max(bestY, c.y);
                bestX = std::fabs(c.x);
                dragIcon = icon;
            }
        }
        // The bare pointers are dropped as soon as the choice is made, and the vector keeps its
        // room for the next search.
        scratchIcons.clear();
        // The character was chosen for being near the old icon, so a new icon needs a new one.
        dragGuy = nullptr;
    }
    if (!dragIcon || !LocalRect(dragIcon->GetGameObject(), r))
        return false;
    if (!usableGuy(dragGuy.Get())) {
        dragGuy = nullptr;
        const float iconX = r.Center().x;
        float best = std::numeric_limits<float>::max();
        platform::Rect g;
        // Only the sideways distance counts, which keeps the drag shown as close to upright as the
        // free characters allow.
        for (const platform::Ref<IdleGuy>& guy : stage.idleGuyList)
            if (usableGuy(guy.Get()) && LocalRect(guy->GetGameObject(), g) &&
                std::fabs(g.Center().x - iconX) < best) {
                best = std::fabs(g.Center().x - iconX);
                dragGuy = guy;
            }
    }
    return static_cast<bool>(dragGuy);
}

// An Aim without an object means that there is nothing to point at, and Place then leaves the hand
// unseen. The avoid list is filled up to avoided, which goes up only once a rectangle has been
// measured.
FirstRunGuide::Aim FirstRunGuide::AimFor(Stage& stage, std::span<platform::Rect> avoid,
                                         std::size_t& avoided) const {
    Aim aim;
    switch (hint) {
        case Hint::PERFORMER:
            if (const Beatboxer* b = LatestPerformer(stage)) {
                aim.object = &b->GetGameObject();
                aim.body = true;
                // Its badge above its head stays free too.
                if (const MuteBadge* badge = b->GetGameObject().GetComponentInChildren<MuteBadge>();
                    badge && avoided < avoid.size() && LocalRect(badge->GetGameObject(), avoid[avoided]))
                    ++avoided;
            }
            break;
        case Hint::RING:
            // On the performer's belly: from below, its face left free.
            aim.sides = GuideHand::FROM_BELOW;
            // The ring itself is the better target, but it may not be showing at this moment; the
            // performer's whole rectangle stands in for it then.
            if (waiter)
                aim.object = waiter->waitIndicator && waiter->waitIndicator->ActiveInHierarchy()
                                 ? waiter->waitIndicator.Get()
                                 : &waiter->GetGameObject();
            break;
        case Hint::STOP_ALL:
            if (stage.stopAllLoopButton)
                aim.object = &stage.stopAllLoopButton->GetGameObject();
            break;
        case Hint::NONE:
        case Hint::DRAG:
        case Hint::WELL_DONE:
            break;
    }
    return aim;
}

// On failure shown is left as it came in, so the caller can ignore the result and draw the empty
// frame.
bool FirstRunGuide::ShowDrag(Stage& stage, const platform::Rect& bounds,
                             std::span<const platform::Rect> avoid, double seconds,
                             GuideHand::DragFrame& shown) {
    platform::Rect iconRect, guyRect;
    // While the player carries an icon of their own the hand steps back.
    if (stage.selectedLoopIcon || !ChooseDrag(stage) || !LocalRect(dragIcon->GetGameObject(), iconRect) ||
        !LocalRect(dragGuy->GetGameObject(), guyRect))
        return false;
    shown = geometry.Drag(iconRect, Body(guyRect), bounds, avoid, seconds,
                          PlayerSettings::IsReducedMotion(GetWorld()));
    if (ghost) {
        platform::RectTransform& rt = ghost->GetGameObject().GetTransform();
        rt.anchoredPosition = shown.ghostCentre;
        // The copy takes the icon's measured size, and its scale in the drag is applied on top of
        // that.
        rt.sizeDelta = iconRect.Size();
        rt.localScale = {shown.ghostScale, shown.ghostScale, 1};
        ghost->sprite = dragIcon->icon ? dragIcon->icon->sprite : nullptr;
    }
    return true;
}

void FirstRunGuide::Place(Stage& stage, double seconds) {
    if (!hand)
        return;
    const platform::GameObject& frame = content ? *content : GetGameObject();
    const platform::Rect screen = frame.GetTransform().GetRect();
    // A frame of 1280 by 720 starting at (-640, -360) gives bounds of 1256 by 696 starting at
    // (-628, -348).
    const platform::Rect bounds{screen.x + SCREEN_MARGIN, screen.y + SCREEN_MARGIN,
                                screen.width - 2 * SCREEN_MARGIN, screen.height - 2 * SCREEN_MARGIN};
    // The words stay readable.
    std::array<platform::Rect, 2> avoid;
    // Counts the filled entries: the bubble comes first, and AimFor may add a badge in the place
    // that is left. Only that many are handed to the geometry.
    std::size_t avoided = 0;
    if (bubble && LocalRect(bubble->GetGameObject(), avoid[avoided]))
        ++avoided;
    GuideHand::DragFrame shown;  // nothing shows unless told
    platform::Rect target;
    if (hint == Hint::DRAG) {
        ShowDrag(stage, bounds, std::span<const platform::Rect>(avoid.data(), avoided), seconds, shown);
    } else if (const Aim aim = AimFor(stage, avoid, avoided); aim.object && LocalRect(*aim.object, target)) {
        shown.hand = geometry.PointAt(aim.body ? Body(target) : target, bounds,
                                      std::span<const platform::Rect>(avoid.data(), avoided), aim.sides);
        if (!PlayerSettings::IsReducedMotion(GetWorld()))
            shown.hand = geometry.Bobbed(shown.hand, seconds);
        // Half visible after 0.15 s and full after 0.3 s; the value goes on growing past 1, and
        // SetAlpha clamps it.
        shown.handAlpha = static_cast<float>(seconds / HAND_FADE_IN);
    }
    platform::RectTransform& rt = hand->GetGameObject().GetTransform();
    rt.anchoredPosition = shown.hand.tip;
    rt.localRotation = shown.hand.Rotation();
    SetAlpha(*hand, shown.handAlpha);
    // Set for each hint, so the copy left over from a drag disappears when the hand goes on to
    // point at something.
    if (ghost)
        SetAlpha(*ghost, shown.ghostAlpha);
}

}  // namespace quibblo
