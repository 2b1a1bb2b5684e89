#pragma once
// LoopIcon: a draggable token in the stage's loop bar. Its ID names the performer a drop creates (999
// switches to horror mode). It follows the finger while dragged and tells the stage about the drag; it
// is greyed out and cannot be dragged while a performer plays its loop. Return on it (keyboard play) picks
// it up as the start of a drag does (see KeyboardPlay). A tap (a press and release without a drag) plays one
// bar of its loop quietly, from the mix's next beat, and the icon bounces. Picking it up and dropping it
// on a friend have their touch sounds; the drop's waits for the beat.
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

    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    void OnSubmit() override;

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
};

}  // namespace quibblo
