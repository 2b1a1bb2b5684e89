#pragma once
// IdleGuy: one of the waiting characters in the stage's row. It rises into its place, idles with
// blinks and glances, reports the pointer entering and leaving it while a loop icon is dragged, and
// steps aside (and back) when a performer takes its place.
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class Animator;
class Image;
}  // namespace platform

namespace quibblo {

class IdleGuy : public platform::Component,
                public platform::IPointerEnterHandler,
                public platform::IPointerExitHandler {
public:
    PLATFORM_COMPONENT(IdleGuy)

    enum class State { IDLE = 0, ACTIVE = 1, HIDDEN = 2 };

    /// Fired when the pointer enters a shown character.
    platform::Event<IdleGuy*> onPointerEnterEvent;
    /// Fired when the pointer leaves a shown character.
    platform::Event<IdleGuy*> onPointerExitEvent;

    /// Only IDLE lets the idle animation run.
    State state = State::IDLE;
    /// The character's place in the row, counted from 1.
    int ID = 0;
    platform::Ref<platform::Image> image;
    platform::Ref<platform::Animator> animator;
    /// False while hidden: the pointer is ignored.
    bool isShown = true;
    platform::RectTransform* rectTransform = nullptr;
    platform::Color originalColor;
    float delayBlowUp = 0;
    platform::Vector2 performingPosition;

    /// Where the character stands, and where a performer that replaces it is placed.
    platform::Vector2 PerformingPosition() const { return performingPosition; }

    void SetUp(int ID, platform::Vector2 startPosition, float delayBlowUp);
    /// Shows the character again and moves it back to its place (a performer has left it).
    void RiseUp();
    /// Moves the character down out of sight; the pointer is ignored from now on.
    void FallDown();
    /// Hides the character at once and lets it fall unseen (a performer takes its place).
    void Disappeare();
    void HighLight(bool active);
    void NormalColor();
    /// The idle animation: a random blink or glance every 2 to 10 seconds while IDLE.
    platform::Routine ProcessIdleAnimation();

    void OnPointerEnter(platform::PointerEventData& eventData) override;
    void OnPointerExit(platform::PointerEventData& eventData) override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace quibblo
