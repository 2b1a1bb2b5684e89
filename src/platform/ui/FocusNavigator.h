#pragma once
// FocusNavigator: play without a pointer. One object of the UI has the keyboard focus; Tab (Shift+Tab
// back) steps it through the objects that can take it in reading order (rows from the top, each from the
// left), the arrow keys move it to the nearest one in their direction, and Return submits it: its
// ISubmitHandlers run (a button clicks), then onSubmit is raised. An arrow key goes to the focused
// object's IMoveHandlers first (a slider steps its value) and moves the focus only when none used it;
// Page Up, Page Down, Home and End go to its IPageHandlers (a slider jumps ten steps, or to an end).
//
// Who can take the focus: an active object with an enabled, navigable ISubmitHandler or an IMoveHandler (or,
// while the game has set a filter, whatever the filter accepts) that the pointer could reach now: the topmost
// raycast target at its centre is the object or one of its children. So a panel's backdrop, a cover or
// the edge of the screen hides from the keyboard what it hides from the pointer.
//
// Reading order can be told about groups (SetGrouping): an object that names a group takes its place in
// the order at the group's rectangle, its group's members kept together, the group's own object first and
// the others in reading order among themselves (a performer, then its badge above its head). A group may
// belong to a group in turn (a loop bar's groups of icons, one after another, within the bar).
//
// The ring, a frame on a canvas drawn over everything, is laid over the focused object every tick while
// the keyboard is in use; a press of the pointer hides it until the next navigation key.
#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class EventSystem;

class FocusNavigator : public Component {
public:
    PLATFORM_COMPONENT(FocusNavigator)

    /// Decides which objects may take the focus instead of the handlers (still only reachable ones).
    using Filter = std::function<bool(GameObject&)>;
    /// The group an object (or a group) belongs to, whose place in reading order it takes with the others
    /// of that group; null: none.
    using Grouping = std::function<GameObject*(GameObject&)>;

    /// Raised after the focused object's submit handlers, with that object.
    Event<GameObject&> onSubmit;
    /// Raised whenever the focus moves to another object, or to none (null).
    Event<GameObject*> onFocusChanged;

    /// The frame laid over the focused object; its parent must stretch over its canvas. May be absent.
    Ref<GameObject> ring;
    /// Space left between the focused object and the ring, in the ring canvas's units.
    float ringPadding = 10;

    /// The navigator of the World, or null.
    static FocusNavigator* Of(World& world);

    GameObject* Focused() const { return focused.Get(); }
    /// Gives the focus to target (null: to none) and shows the ring over it.
    void Focus(GameObject* target);
    /// Focuses the first object in reading order below root (root included); false when none can take it.
    bool FocusFirstIn(GameObject& root);
    /// Whether the ring is shown: the keyboard is in use.
    bool RingShown() const { return ringShown; }

    /// Which objects may take the focus; an empty filter gives the handlers back.
    void SetFilter(Filter filter);
    /// How objects are grouped in reading order; an empty one groups nothing.
    void SetGrouping(Grouping grouping);
    /// Whether the object may take the focus now (see the top of this file).
    bool CanFocus(GameObject& object);
    /// The topmost raycast target at the object's centre is the object or one of its children.
    bool IsReachable(GameObject& object);
    /// The object's rectangle on the screen, in pixels (origin bottom left).
    static Rect ScreenRect(const GameObject& object);

    // What the keys do; tests may call them too.
    void Next(bool backwards);
    void Move(MoveDirection direction);
    void Page(PageKey key);
    void Submit();

    void Reflect(Reflector& r) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Level {
        GameObject* object;
        Rect rect;
    };
    struct Candidate {
        GameObject* object;
        Rect rect;
        /// Its groups from the outermost in, then itself: the places it takes in reading order, level by
        /// level.
        std::vector<Level> levels;
    };
    /// Puts [first, last) in order at `level`: the places of that level in reading order, each one's own
    /// object first, then the others of it put in order at the next level.
    static void Order(std::vector<Candidate>::iterator first, std::vector<Candidate>::iterator last,
                      std::size_t level);
    /// Every object that may take the focus, in reading order, into `candidates`; `keep` joins them
    /// whether or not it may (the focused object that no longer may, to step on from its place).
    void Collect(GameObject* keep = nullptr);
    void CollectBelow(GameObject& g);
    bool HasHandler(GameObject& g) const;
    /// Keeps the focus only while its object may take it; true when it does.
    bool FocusStillValid();
    void PlaceRing();
    void ShowRing(bool shown);

    Ref<GameObject> focused;
    Filter filter;
    Grouping grouping;
    GameObject* keeping = nullptr;  // Collect's `keep`, while it runs
    bool ringShown = false;
    std::vector<Candidate> candidates;  // scratch, kept between key presses
};

}  // namespace platform
