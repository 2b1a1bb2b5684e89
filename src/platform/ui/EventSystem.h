#pragma once
// EventSystem: turns mouse and touch input into pointer events on the UI. It is a WorldSystem: input
// fed to it at any time is queued and delivered in the tick's input phase (World::Tick step 3).
//
//     platform::EventSystem events(world);          // joins the World's tick and its services
//     events.FeedSdlEvent(e);                       // from the window's event loop
//     events.PointerDown(640, 360);                 // from scripts and tests: top-left pixels
//     events.PointerMove(700, 360);
//     events.PointerUp(700, 360);
// Destroy it before its World.
//
// Who receives what:
// - The raycast takes the topmost raycast target under the pointer in drawing order: canvases by
//   sortingOrder, each tree in hierarchy order, a parent under its children, later siblings on top.
//   It runs again for every movement, and every tick for a pointer at rest (the mouse in the window, a
//   finger held down), so an object that stops being a raycast target during a drag, or one that moves
//   under a pointer held still, lets enter and exit reach what lies under it now.
// - Enter and exit go to every object from the hit up to (not including) the nearest parent that the
//   old and new hits share; moving from A to B delivers A's exit before B's enter.
// - Press goes to the first object up the parent chain with a press handler (the press taker, or the
//   first with a click handler when none has one); drag events go to the first with a drag handler.
//   Both keep the pointer until it is released, wherever it goes.
// - A drag begins once the pointer is dragThreshold pixels (times the display density) from where it
//   went down: begin drag, then drag on every movement. When the drag taker is not the press taker,
//   the press taker gets its release at the beginning of the drag and no click.
// - On release: release (to the press taker), then click (when the press taker is also the click
//   handler of the object under the pointer now), then end drag. A finger that lifts also exits.
//
// Positions in PointerEventData and Input are screen pixels, origin bottom-left, y up; the injection
// calls take top-left pixels as in a screenshot, and are turned around at delivery.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/PointerEventData.h"

union SDL_Event;

namespace platform {

class Canvas;
class GameObject;

class EventSystem : public WorldSystem {
public:
    static constexpr float DRAG_THRESHOLD = 10.0f;
    static constexpr int MAX_FINGERS = 10;

    explicit EventSystem(World& world);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The event system of the current World, or null.
    static EventSystem* Current();

    /// Drag threshold in logical pixels; scaled by Screen::Density().
    float dragThreshold = DRAG_THRESHOLD;

    // --- input, delivered in the next input phase ----------------------------------------------
    /// The mouse (pointer 0) at a top-left pixel position.
    void PointerDown(Vector2 pixel);
    void PointerMove(Vector2 pixel);
    void PointerUp(Vector2 pixel);
    void PointerDown(float x, float y) { PointerDown(Vector2{x, y}); }
    void PointerMove(float x, float y) { PointerMove(Vector2{x, y}); }
    void PointerUp(float x, float y) { PointerUp(Vector2{x, y}); }
    /// Mouse motion and left button, touch fingers and the mouse leaving the window; other events are
    /// ignored. Mouse events that SDL makes up from touches are ignored too (the fingers come themselves).
    void FeedSdlEvent(const SDL_Event& event);
    /// Inputs waiting for the next input phase.
    std::size_t PendingCount() const { return queue.size(); }

    void DeliverInput(World& world) override;

    // --- what Input reports --------------------------------------------------------------------
    int TouchCount() const { return static_cast<int>(touches.size()); }
    Touch GetTouch(int index) const;
    Vector3 MousePosition() const { return Vector3(mousePosition, 0); }
    bool IsPointerDown(int pointerId) const;

    /// The topmost raycast target at a screen point (bottom-left origin), or null.
    GameObject* Raycast(Vector2 screenPoint);
    /// The event data of the mouse (pointerId 0) or of a finger that is down; null when there is none.
    const PointerEventData* GetPointerData(int pointerId) const;

private:
    enum class Kind : std::uint8_t { DOWN, MOVE, UP, LEAVE };
    enum class Source : std::uint8_t { MOUSE, FINGER };
    struct Queued {
        Kind kind;
        Source source;
        std::int64_t finger;
        Vector2 pixel;
    };
    struct Pointer {
        bool inUse = false;
        Source source = Source::MOUSE;
        std::int64_t finger = 0;
        bool pressed = false;
        bool asTouch = false;  // reported by Input as a touch
        bool downThisTick = false;
        bool upThisTick = false;
        bool placed = false;         // the pointer has a position on the screen (not left the window)
        bool movedThisTick = false;  // an input of this tick worked out its hover already
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;  // the hit and its parents, deepest first
    };

    Pointer* FindPointer(Source source, std::int64_t finger);
    Pointer* NewFinger(std::int64_t finger);
    void Deliver(Pointer& p, const Queued& q);
    void Press(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Release(Pointer& p, Vector2 position);
    void UpdateHover(Pointer& p, GameObject* hit);
    /// Raycasts a pointer at rest again, so that what moved under it is entered or left.
    void RehoverAtRest(Pointer& p);
    void TouchBegan(Pointer& p);
    void TouchMoved(Pointer& p);
    void TouchEnded(Pointer& p);
    Vector2 ToScreen(Vector2 pixel) const;
    GameObject* RaycastNode(GameObject& g, const Affine2D& toWorld, Vector2 point);

    World& world;
    std::vector<Queued> queue;
    std::vector<Pointer> pointers;  // [0] the mouse, then fingers
    std::vector<Touch> touches;
    std::vector<Ref<GameObject>> chain;  // scratch for the new hover chain
    std::vector<Canvas*> canvases;       // scratch for the raycast
    Vector2 mousePosition;
};

}  // namespace platform
