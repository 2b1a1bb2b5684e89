#pragma once
// LoopIcon: a draggable token in the stage's loop bar. Its ID names the performer a drop creates (999
// switches to horror mode). It follows the finger while dragged and tells the stage about the drag; it
// is greyed out and cannot be dragged while a performer plays its loop. Return on it (keyboard play) picks
// it up as the start of a drag does (see KeyboardPlay). While its performer's clips are still on their way
// (the page streams them in behind the open stage) it shows a small ring filling as they come; it can be
// dropped meanwhile, and its performer joins once they are in (see Stage). A tap (a press and release
// without a drag) plays one bar of its loop quietly, from the mix's next beat, and the icon bounces.
// Picking it up and dropping it on a friend have their touch sounds; the drop's waits for the beat.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class Image;
}  // namespace platform

namespace quibblo {

class LoopIcon : public platform::Component,
                 public platform::IBeginDragHandler,
                 public platform::IDragHandler,
                 public platform::IEndDragHandler,
                 public platform::IPointerClickHandler,
                 public platform::ISubmitHandler {
public:
    PLATFORM_COMPONENT(LoopIcon)

    /// Which performer template a drop creates, counted from 1; 999 is the horror icon.
    int ID = 0;
    platform::Ref<platform::Image> icon;
    /// False while a performer plays this icon's loop: drags are ignored.
    bool enable = true;
    platform::Color enableColor = platform::Color::White();
    platform::Color disableColor{0.4f, 0.4f, 0.4f, 1.0f};
    /// The x and y of the world position before the first frame: the icon's home in the bar.
    platform::Vector2 originalPosition;
    /// The same home as an anchored position in the bar, which holds when the screen changes its size or
    /// aspect (the bar keeps to the floor, whose place on the screen follows the aspect).
    platform::Vector2 homeAnchoredPosition;
    platform::RectTransform* rectTransform = nullptr;
    /// The asset path of the loop a tap previews (empty: none). Loaded on the first tap, as a pick-up
    /// loads its performer: a stage's twenty loops are not decoded for icons nobody touches.
    std::string previewLoop;
    /// The preview's level against the effects level: under the mix.
    float previewVolume = 0.5f;

    /// Plays one bar of previewClip from the mix's next beat (at once on a silent stage) and bounces.
    void PlayPreview();

    void Enable();
    void Disable();
    /// Tweens the icon home over time seconds (0: at once).
    void MoveToOriginalPosition(float time);
    /// A screen point (pixels, bottom-left origin) in the local space of the parent's rectangle.
    platform::Vector2 ScreenPointToAnchoredPosition(platform::Vector2 screenPoint) const;

    /// Shows the small ring at the icon's corner, filled by the part of its clips received (0 to 1).
    void ShowClipsProgress(float fraction);
    /// Takes the ring away: the clips are in.
    void HideClipsRing();
    /// The ring's filling part, while shown (null otherwise).
    platform::Image* ClipsRing() const;

    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    void OnSubmit() override;
    /// An icon in use (greyed while its performer sings) is passed over by the keyboard.
    bool Navigable() const override { return enable; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;

private:
    /// Seconds to the stage's next beat; 0 while no rhythm runs.
    double NextBeat() const;

    /// A drag that began while the icon was enabled is under way. One that began on a greyed icon stays
    /// ignored to its end, even when the icon is given back meanwhile.
    bool dragging = false;
    /// Made on the first ShowClipsProgress: a child of the icon ("ClipsRing", its back) that takes no
    /// pointer, and its filling part.
    platform::Ref<platform::Image> clipsRing;
};

}  // namespace quibblo
