#include "stage/KeyboardPlay.h"

#include <cmath>
#include <limits>

#include "mix/MuteBadge.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/PointerEventData.h"
#include "stage/Beatboxer.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "stage/StopAllLoopButton.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(KeyboardPlay);

namespace {

// A character of the current stage that a dragged icon could be dropped on now.
bool Droppable(platform::GameObject& g) {
    const IdleGuy* guy = g.GetComponent<IdleGuy>();
    if (!guy || !guy->isShown || !guy->IsActiveAndEnabled() || !Stage::Instance)
        return false;
    // The walk starts at the object itself and goes up to the root, so an active, shown character
    // that does not stand under the current stage is refused.
    for (const platform::GameObject* p = &g; p; p = p->GetParent())
        if (p == &Stage::Instance->GetGameObject())
            return true;
    return false;
}

// What a pointer at the middle of the object would carry.
platform::PointerEventData PointerAt(const platform::GameObject& g) {
    platform::PointerEventData data;
    data.position = data.pressPosition = platform::FocusNavigator::ScreenRect(g).Center();
    return data;
}

bool HoldsLoopIcons(const platform::GameObject& g) {
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        if (g.GetChild(i)->GetComponent<LoopIcon>())
            return true;
    return false;
}

// The stage's order for the keyboard: a performer's badge straight after its performer; a loop icon with
// the rest of its group (the smallest picture behind it that holds its centre, the group's plate), and
// the groups one after another within the loop bar.
platform::GameObject* StageGroup(platform::GameObject& g) {
    if (g.GetComponent<MuteBadge>()) {
        Beatboxer* performer = g.GetComponentInParent<Beatboxer>();
        return performer ? &performer->GetGameObject() : nullptr;
    }
    platform::GameObject* bar = g.GetParent();
    if (!bar || !HoldsLoopIcons(*bar))
        return nullptr;
    if (!g.GetComponent<LoopIcon>())
        return bar;  // a plate
    const platform::Vector2 centre = platform::FocusNavigator::ScreenRect(g).Center();
    platform::GameObject* plate = bar;
    float smallest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < bar->ChildCount(); ++i) {
        platform::GameObject* c = bar->GetChild(i);
        if (c == &g || !c->ActiveInHierarchy() || c->GetComponent<LoopIcon>() ||
            !c->GetComponent<platform::Image>())
            continue;
        const platform::Rect r = platform::FocusNavigator::ScreenRect(*c);
        if (r.Contains(centre) && r.width * r.height < smallest) {
            smallest = r.width * r.height;
            plate = c;
        }
    }
    return plate;
}

}  // namespace

KeyboardPlay* KeyboardPlay::Of(platform::World& world) {
    return world.GetService<KeyboardPlay>();
}

bool KeyboardPlay::IsCarrying() const {
    return carrying && carried;
}

LoopIcon* KeyboardPlay::Carried() const {
    return carried.Get();
}

IdleGuy* KeyboardPlay::Chosen() const {
    return chosen.Get();
}

void KeyboardPlay::Awake() {
    GetWorld().SetService<KeyboardPlay>(this);
}

void KeyboardPlay::Start() {
    navigator = platform::FocusNavigator::Of(GetWorld());
    if (!navigator)
        return;
    navigator->onFocusChanged.Add(this, &KeyboardPlay::HandleFocusChanged);
    navigator->onSubmit.Add(this, &KeyboardPlay::HandleSubmit);
    navigator->SetGrouping(&StageGroup);
}

void KeyboardPlay::OnDestroy() {
    platform::World& world = GetWorld();
    if (auto* app = world.GetService<platform::Application>())
        app->RemoveBackTaker(this);
    if (navigator && platform::FocusNavigator::Of(world) == navigator) {
        navigator->onFocusChanged.Remove(this, &KeyboardPlay::HandleFocusChanged);
        navigator->onSubmit.Remove(this, &KeyboardPlay::HandleSubmit);
        navigator->SetFilter({});
        navigator->SetGrouping({});
    }
    if (world.GetService<KeyboardPlay>() == this)
        world.SetService<KeyboardPlay>(nullptr);
}

void KeyboardPlay::Update() {
    // PutBack returns early once the icon is gone, so this case goes straight to EndCarry;
    // otherwise the focus would stay limited to characters.
    if (carrying && !carried)
        EndCarry();  // its stage went
    if (IsCarrying() && platform::Input::GetMouseButton(0))
        PutBack();  // the player took the pointer: the icon goes home rather than stay in the air
    if (platform::Input::GetKeyDown(platform::KeyCode::SPACE))
        PressStopAll();
}

void KeyboardPlay::PickUp(LoopIcon& icon) {
    // A second pick-up during a carry would overwrite carried and leave the first icon in its
    // dragging state.
    if (IsCarrying() || !icon.enable || !navigator)
        return;
    platform::PointerEventData data = PointerAt(icon.GetGameObject());
    icon.OnBeginDrag(data);
    carried = &icon;
    carrying = true;
    navigator->SetFilter(&Droppable);
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->AddBackTaker(this, [this] { return PutBack(); });
    // The character nearest the icon is chosen first: the icon goes straight up to it.
    const float iconX = platform::FocusNavigator::ScreenRect(icon.GetGameObject()).Center().x;
    IdleGuy* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    if (Stage::Instance)
        for (const platform::Ref<IdleGuy>& guy : Stage::Instance->idleGuyList) {
            if (!guy || !navigator->CanFocus(guy->GetGameObject()))
                continue;
            // Only the horizontal distance counts. With the icon at x 300 and characters at 100,
            // 280 and 350, the distances are 200, 20 and 50, so the one at 280 wins; on a tie the
            // earlier one in the list is kept.
            const float d =
                std::fabs(platform::FocusNavigator::ScreenRect(guy->GetGameObject()).Center().x - iconX);
            if (d < best) {
                best = d;
                nearest = guy.Get();
            }
        }
    if (nearest)
        navigator->Focus(&nearest->GetGameObject());
    else
        PutBack();  // every character is performing: there is nowhere to drop it
}

void KeyboardPlay::HandleFocusChanged(platform::GameObject* focused) {
    // Focus on nothing, or on an object without an IdleGuy, clears the choice, so a submit drops
    // nothing until a character is chosen again.
    if (IsCarrying())
        Choose(focused ? focused->GetComponent<IdleGuy>() : nullptr);
}

void KeyboardPlay::HandleSubmit(platform::GameObject& submitted) {
    if (!IsCarrying())
        return;
    if (IdleGuy* guy = submitted.GetComponent<IdleGuy>(); guy && guy == chosen.Get())
        Drop(*guy);
}

// Needs a carry under way, since carried is used without a test; HandleFocusChanged checks this
// before it calls.
void KeyboardPlay::Choose(IdleGuy* guy) {
    if (IdleGuy* old = chosen.Get(); old && old != guy)
        old->HighLight(false);
    chosen = guy;
    if (!guy)
        return;
    guy->HighLight(true);
    platform::PointerEventData data = PointerAt(guy->GetGameObject());
    carried->OnDrag(data);
}

void KeyboardPlay::Drop(IdleGuy& guy) {
    platform::Ref<LoopIcon> icon = carried;
    platform::PointerEventData data = PointerAt(guy.GetGameObject());
    // The pointer arrives over the character, then lets go of the icon: the stage takes it from here.
    guy.OnPointerEnter(data);
    // The stage resolves the drop inside this call, so the enter above must already have told it
    // the character. In the other order it would find none and send the icon home.
    icon->OnEndDrag(data);
    EndCarry();
}

bool KeyboardPlay::PutBack() {
    if (!IsCarrying())
        return false;
    // The stage does not unlight a character when a drag ends, so the light set by Choose is taken
    // off here.
    if (IdleGuy* guy = chosen.Get())
        guy->HighLight(false);
    platform::PointerEventData data = PointerAt(carried->GetGameObject());
    carried->OnEndDrag(data);
    EndCarry();
    return true;
}

void KeyboardPlay::EndCarry() {
    platform::Ref<LoopIcon> icon = carried;
    // Cleared before the focus moves below, so that HandleFocusChanged finds no carry and does not
    // choose again.
    carried = nullptr;
    carrying = false;
    chosen = nullptr;
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
    if (!navigator)
        return;
    // The filter is lifted first because Droppable accepts characters only and would refuse the
    // icon.
    navigator->SetFilter({});
    if (icon)
        navigator->Focus(&icon->GetGameObject());
}

void KeyboardPlay::PressStopAll() {
    if (!Stage::Instance || !Stage::Instance->stopAllLoopButton || !navigator)
        return;
    platform::Button* button = Stage::Instance->stopAllLoopButton->button.Get();
    // The cover over the button takes the pointer while no rhythm plays; it keeps the key out too.
    if (button && navigator->IsReachable(button->GetGameObject()))
        button->OnSubmit();
}

}  // namespace quibblo
