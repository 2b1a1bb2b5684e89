#pragma once
// Slider: a value between minValue and maxValue that the player sets by dragging the handle or by
// pressing anywhere on the track, which jumps the value there. The fill rectangle grows from the start
// of the track to the value and the handle sits at the value; both are children placed by their
// anchors inside their parents (the fill area and the handle's slide area). With the keyboard focus
// (FocusNavigator), the arrow keys along its direction step the value by keyStep, Page Up and Page Down
// by ten steps, Home and End to the ends.
//
// On a phone a finger covers the handle and a year of an age slider is a pixel or two wide, so while the
// pointer holds the slider an optional bubble (usually a child of the handle, above it) shows the value
// large: a whole number (rounded down) on a slider stepped in whole units, else a percentage of the range.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class Text;

class Slider : public Component,
               public IPointerDownHandler,
               public IBeginDragHandler,
               public IDragHandler,
               public IPointerUpHandler,
               public IMoveHandler,
               public IPageHandler {
public:
    PLATFORM_COMPONENT(Slider)

    enum class Direction { LEFT_TO_RIGHT = 0, RIGHT_TO_LEFT, BOTTOM_TO_TOP, TOP_TO_BOTTOM };

    /// Raised with the new value whenever the value changes (not by SetValueWithoutNotify).
    Event<float> onValueChanged;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LEFT_TO_RIGHT;
    /// How far one arrow key moves the value; 0 or less: a twentieth of the range (1 with wholeNumbers).
    /// Page Up and Page Down move ten of these.
    float keyStep = 0;
    Ref<GameObject> fillRect;
    Ref<GameObject> handleRect;
    /// Shown while the pointer holds the slider, hidden otherwise; may be absent.
    Ref<GameObject> valueBubble;
    /// The value as the bubble shows it; may be absent.
    Ref<Text> valueBubbleText;

    float GetValue() const { return value; }
    /// Clamps (and rounds, with wholeNumbers) the value, moves the fill and the handle, and raises
    /// onValueChanged when the value changed.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    /// The value as a fraction of the range, 0 to 1.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float normalized);
    /// How far one arrow key moves the value.
    float KeyStep() const;
    /// The value as the bubble shows it: "37" on a slider of whole numbers or whole key steps, "45%" on
    /// another.
    std::string BubbleLabel() const;
    /// Whether the pointer holds the slider (and the bubble shows).
    bool IsHeld() const { return held; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    /// The arrows along the slider's direction step the value; the others are left to move the focus.
    bool OnMove(MoveDirection direction) override;
    /// Page Up and Page Down move the value ten steps up and down, Home and End to minValue and maxValue.
    bool OnPage(PageKey key) override;

    void Reflect(Reflector& r) override;

protected:
    void Awake() override;
    void OnEnable() override { UpdateVisuals(); }
    /// A slider that goes away under the finger lets go of it.
    void OnDisable() override { Hold(false); }

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    /// Shows or hides the bubble.
    void Hold(bool on);
    /// The bubble shown while held, with the value, and hidden otherwise.
    void UpdateBubble();
    /// Moves the value to where the pointer is, keeping the grab offset.
    void UpdateDrag(const PointerEventData& eventData);
    /// The rectangle that the pointer's position is measured in.
    RectTransform* TrackRect() const;
    int Axis() const {
        return direction == Direction::LEFT_TO_RIGHT || direction == Direction::RIGHT_TO_LEFT ? 0 : 1;
    }
    bool Reversed() const {
        return direction == Direction::RIGHT_TO_LEFT || direction == Direction::TOP_TO_BOTTOM;
    }

    float value = 0;
    Vector2 grabOffset;
    bool held = false;
};

}  // namespace platform
