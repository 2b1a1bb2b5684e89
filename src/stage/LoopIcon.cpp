/*
 * Turns pointer events on a loop bar icon into a drag that the stage settles, or into a short
 * preview on a click. OnBeginDrag, OnDrag and OnEndDrag must come in that order: they share the
 * dragging flag, set only when the icon was enabled at the start, so the later two ignore a
 * refused drag. On release the stage decides the outcome, and the icon reads its own enable flag
 * afterwards to learn whether it was used. KeyboardPlay calls the same three handlers with pointer
 * data it builds itself, so a keyboard carry follows the same path.
 */
#include "stage/LoopIcon.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "common/Utils.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/RectTransform.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "stage/Conductor.h"
#include "stage/KeyboardPlay.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(LoopIcon);

// The home positions, the drag flag and the ring are left out because they are worked out at run
// time.
void LoopIcon::Reflect(platform::Reflector& r) {
    r.Field("ID", ID);
    r.Field("icon", icon);
    r.Field("enable", enable);
    r.Field("enableColor", enableColor);
    r.Field("disableColor", disableColor);
    r.Field("previewLoop", previewLoop);
    r.Field("previewVolume", previewVolume);
}

void LoopIcon::Awake() {
    // Start and OnDrag dereference this pointer unchecked, so it has to be set before either runs.
    rectTransform = &GetTransform();
}

void LoopIcon::Start() {
    originalPosition = rectTransform->GetWorldPosition().XY();
    // Read once: wherever the icon stands at this moment is where MoveToOriginalPosition sends it
    // from then on.
    homeAnchoredPosition = rectTransform->anchoredPosition;
}

void LoopIcon::Enable() {
    platform::Log::Info("LoopIcon {0}  =>  Enable()", ID);
    enable = true;
    if (icon)
        icon->color = enableColor;
}

void LoopIcon::Disable() {
    platform::Log::Info("LoopIcon {0}  =>  Disable()", ID);
    enable = false;
    if (icon)
        icon->color = disableColor;
}

void LoopIcon::MoveToOriginalPosition(float time) {
    GetWorld().Tweens().AnchoredPosition(GetGameObject(), homeAnchoredPosition, time);
}

platform::Vector2 LoopIcon::ScreenPointToAnchoredPosition(platform::Vector2 screenPoint) const {
    platform::Vector2 localPoint;
    const platform::GameObject* parent = GetGameObject().GetParent();
    if (parent)
        platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent->GetTransform(), screenPoint, platform::Camera::Main(), localPoint);
    return localPoint;
}

namespace {
// The ring over an icon whose clips are coming: the stop-all button's ring over its dim back (both in the
// first screen's art), a third of the icon's size, at its top right corner, filling from the top.
constexpr const char* CLIPS_RING_SPRITE = "art/ui/stopall_ring.png";
constexpr const char* CLIPS_RING_BACK_SPRITE = "art/ui/stopall_ring_back.png";
constexpr float CLIPS_RING_SHARE = 0.36f;
const platform::Color CLIPS_RING_COLOR{1.0f, 0.85f, 0.3f, 1.0f};

platform::Image* RingPart(platform::GameObject& object, const char* sprite) {
    platform::Image* image = object.AddComponent<platform::Image>();
    // OnBeginDrag clears raycastTarget on the icon's own image alone, so a ring part that took the
    // pointer would still cover the character under a drag.
    image->raycastTarget = false;
    if (platform::Assets* assets = object.GetWorld().GetService<platform::Assets>())
        image->sprite = assets->Load<platform::Sprite>(sprite);
    return image;
}
}  // namespace

void LoopIcon::ShowClipsProgress(float fraction) {
    if (!clipsRing) {
        platform::World& world = GetWorld();
        platform::GameObject* back = world.CreateGameObject("ClipsRing", &GetGameObject());
        platform::RectTransform& t = back->GetTransform();
        // Both anchors sit on the icon's top right corner, so sizeDelta below is the ring's full
        // size.
        t.anchorMin = t.anchorMax = {1, 1};
        t.pivot = {0.5f, 0.5f};
        const platform::Vector2 size = GetTransform().sizeDelta;
        // For a 100 by 80 icon the side is 0.36 * 100 = 36, and the centre goes to (-18, -18) from
        // the corner, which puts the ring's edges flush with the icon's.
        const float side = CLIPS_RING_SHARE * std::max(size.x, size.y);
        t.sizeDelta = {side, side};
        t.anchoredPosition = {-side / 2, -side / 2};
        RingPart(*back, CLIPS_RING_BACK_SPRITE);
        platform::GameObject* fill = world.CreateGameObject("Fill", back);
        // Stretched anchors with a zero sizeDelta keep the filling part exactly as large as its
        // back.
        fill->GetTransform().anchorMin = {0, 0};
        fill->GetTransform().anchorMax = {1, 1};
        fill->GetTransform().sizeDelta = {0, 0};
        platform::Image* ring = RingPart(*fill, CLIPS_RING_SPRITE);
        ring->color = CLIPS_RING_COLOR;
        ring->type = platform::Image::Type::FILLED;
        ring->fillMethod = platform::Image::FillMethod::RADIAL360;
        ring->fillOrigin = static_cast<int>(platform::Image::Origin360::TOP);
        // The reference is to the filling part, not the back. Showing and hiding go through its
        // parent, so the fill must stay a direct child of the back.
        clipsRing = ring;
    }
    clipsRing->fillAmount = platform::Clamp01(fraction);
    clipsRing->GetGameObject().GetParent()->SetActive(true);
}

void LoopIcon::HideClipsRing() {
    if (clipsRing)
        clipsRing->GetGameObject().GetParent()->SetActive(false);
}

platform::Image* LoopIcon::ClipsRing() const {
    // Also null while the icon itself or a parent above it is inactive, even if the ring was not
    // hidden.
    return clipsRing && clipsRing->GetGameObject().ActiveInHierarchy() ? clipsRing.Get() : nullptr;
}

void LoopIcon::OnBeginDrag(platform::PointerEventData&) {
    if (!enable)
        return;
    dragging = true;
    // The character under the finger must see the pointer through the icon during the drag.
    if (icon)
        icon->raycastTarget = false;
    AudioManager::Touch("pickup");
    if (Stage::Instance)
        Stage::Instance->SetDraggingLoopUI(this);
}

void LoopIcon::OnDrag(platform::PointerEventData& eventData) {
    if (!enable || !dragging)
        return;
    // The position is set outright, not moved by a difference, so it makes no odds where on the
    // icon the drag began.
    rectTransform->anchoredPosition = ScreenPointToAnchoredPosition(eventData.position);
}

void LoopIcon::OnEndDrag(platform::PointerEventData&) {
    // The flag is cleared before any early return, so an ended drag cannot carry over into the
    // next one.
    const bool began = dragging;
    dragging = false;
    if (!enable || !began)
        return;
    // Restored before the stage is looked up, so the icon can take the pointer again even when
    // there is no stage.
    if (icon)
        icon->raycastTarget = true;
    if (!Stage::Instance)
        return;
    Stage::Instance->HandleEndDrag_LoopIcon();
    // A drop on a friend greys the icon out; its sound comes on the beat the performer may join on.
    if (!enable)
        AudioManager::Touch("drop", NextBeat());
}

double LoopIcon::NextBeat() const {
    if (Stage::Instance && Stage::Instance->conductor)
        return Stage::Instance->conductor->SecondsToNextBeat();
    return 0;
}

void LoopIcon::OnPointerClick(platform::PointerEventData&) {
    // A greyed icon's loop is being sung already.
    if (enable)
        PlayPreview();
}

void LoopIcon::PlayPreview() {
    constexpr float BEATS_PER_BAR = 4;
    constexpr float BOUNCE = 1.15f;
    constexpr float BOUNCE_TIME = 0.08f;
    Conductor* conductor = Stage::Instance ? Stage::Instance->conductor.Get() : nullptr;
    // A beatLength of 0.6 gives 0.6 * 4 = 2.4, the same as the length used without a conductor;
    // 0.5 gives 2.
    const double bar = conductor ? static_cast<double>(conductor->beatLength * BEATS_PER_BAR) : 2.4;
    AudioManager* audio = AudioManager::Instance.Get();
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    // When one of these is missing only the sound is skipped; the bounce below still answers the
    // tap.
    if (audio && assets && !previewLoop.empty()) {
        // In the stage's own scope, with the rest of the performer a drop of this icon will need.
        if (Stage::Instance)
            Stage::Instance->LoadPerformerAhead(ID);
        audio->PlayPreview(assets->Load<platform::AudioClip>(previewLoop), previewVolume, NextBeat(), bar);
    }
    // Up and back: the second tween starts once the first is over.
    GetWorld().Tweens().LocalScale(GetGameObject(), {BOUNCE, BOUNCE, 1}, BOUNCE_TIME);
    // Both tweens aim at fixed scales, so a second tap during the bounce heads for 1.15 again
    // instead of growing the icon further.
    Utils::DelayedCall(this, BOUNCE_TIME, [this] {
        GetWorld().Tweens().LocalScale(GetGameObject(), {1, 1, 1}, BOUNCE_TIME);
    });
}

}  // namespace quibblo

namespace quibblo {

void LoopIcon::OnSubmit() {
    // PickUp does the refusing: it returns at once for a greyed icon or while another is being
    // carried.
    if (KeyboardPlay* play = KeyboardPlay::Of(GetWorld()))
        play->PickUp(*this);
}

}  // namespace quibblo
