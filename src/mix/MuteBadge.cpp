/*
 * Turns presses on the badge into mute and solo requests to the stage's desk, and draws the look
 * it is given. The pointer events only note how a press stands; Update measures it against game
 * time and asks for the solo once it has lasted long enough, while a shorter press is left to the
 * click, which taps. A request does not change the look here: that waits for a call of Show. Awake
 * finds the performer and its graphics, which Start needs to join the desk.
 */
#include "mix/MuteBadge.h"

#include <string>

#include "mix/MixDesk.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"
#include "stage/Beatboxer.h"
#include "stage/IdleGuy.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MuteBadge);

namespace {

// The graphics of `object` and its children, leaving out the subtree at `skip`.
void CollectGraphics(platform::GameObject& object, const platform::GameObject* skip,
                     std::vector<platform::Ref<platform::Graphic>>& out) {
    // Returning here drops the whole subtree, so the badge's own pictures never take the silenced
    // tint.
    if (&object == skip)
        return;
    for (platform::Graphic* g : object.GetComponents<platform::Graphic>())
        out.emplace_back(g);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        CollectGraphics(*object.GetChild(i), skip, out);
}

}  // namespace

void MuteBadge::Reflect(platform::Reflector& r) {
    r.Field("icon", icon);
    r.Field("heardSprite", heardSprite);
    r.Field("mutedSprite", mutedSprite);
    r.Field("soloSprite", soloSprite);
    r.Field("silencedSprite", silencedSprite);
    r.Field("holdRing", holdRing);
    r.Field("silencedTint", silencedTint);
}

void MuteBadge::Awake() {
    beatboxer = GetGameObject().GetComponentInParent<Beatboxer>();
    if (beatboxer)
        CollectGraphics(beatboxer->GetGameObject(), &GetGameObject(), figure);
    ShowHold(0);
    Show(Look::HEARD);
}

void MuteBadge::Start() {
    if (!beatboxer)
        return;
    if (beatboxer->selectedIdleGuy)
        GetGameObject().SetName("MuteBadge " + std::to_string(beatboxer->selectedIdleGuy->ID));
    if (MixDesk* desk = Desk())
        desk->Join(*beatboxer);
}

MixDesk* MuteBadge::Desk() const {
    return beatboxer ? beatboxer->GetGameObject().GetComponentInParent<MixDesk>() : nullptr;
}

void MuteBadge::Show(Look value) {
    look = value;
    // In the order of Look's values, which index it; a look without a sprite leaves the picture as
    // it was.
    platform::Sprite* sprites[] = {heardSprite, mutedSprite, soloSprite, silencedSprite};
    if (icon) {
        if (platform::Sprite* sprite = sprites[static_cast<int>(look)])
            icon->sprite = sprite;
    }
    const bool heard = look == Look::HEARD || look == Look::SOLO;
    for (const platform::Ref<platform::Graphic>& g : figure)
        if (g)
            g->tint = heard ? platform::Color::White() : silencedTint;
}

void MuteBadge::ShowHold(float fraction) {
    if (!holdRing)
        return;
    holdRing->SetEnabled(fraction > 0);
    holdRing->fillAmount = fraction;
}

void MuteBadge::OnPointerDown(platform::PointerEventData&) {
    holding = beatboxer && beatboxer->active;
    longPressDone = false;
    pressedAt = GetWorld().GameTime();
}

void MuteBadge::OnPointerUp(platform::PointerEventData&) {
    holding = false;
    ShowHold(0);
}

void MuteBadge::OnPointerExit(platform::PointerEventData&) {
    // A finger that slides off takes the solo back.
    holding = false;
    ShowHold(0);
}

void MuteBadge::OnPointerClick(platform::PointerEventData&) {
    // The click that ends a long press is passed over, or it would tap and end the solo just
    // begun.
    if (!longPressDone)
        Tap();
}

void MuteBadge::OnSubmit() {
    Tap();
}

void MuteBadge::Tap() {
    if (!beatboxer || !beatboxer->active)
        return;
    MixDesk* desk = Desk();
    if (!desk)
        return;
    // A soloist's tap asks only for the end of the solo, not for a mute.
    if (desk->Soloist() == beatboxer.Get())
        desk->Solo(nullptr);
    else
        desk->SetMuted(*beatboxer, !desk->IsMuted(*beatboxer));
}

void MuteBadge::Update() {
    if (!holding)
        return;
    // The performer may stop under a held finger; the hold is dropped so that it cannot solo one
    // no longer active.
    if (!beatboxer || !beatboxer->active) {
        holding = false;
        ShowHold(0);
        return;
    }
    const double held = GetWorld().GameTime() - pressedAt;
    // A press held for 0.25 of the 0.5 seconds fills half the ring.
    ShowHold(static_cast<float>(held / LONG_PRESS_SECONDS));
    if (held + platform::GAME_TIME_TOLERANCE < LONG_PRESS_SECONDS)
        return;
    // Ends the hold, so that a finger kept down asks once and does not toggle the solo on every
    // later frame.
    holding = false;
    longPressDone = true;
    ShowHold(0);
    if (MixDesk* desk = Desk())
        desk->Solo(desk->Soloist() == beatboxer.Get() ? nullptr : beatboxer.Get());
}

}  // namespace quibblo
