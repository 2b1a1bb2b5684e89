/*
 * Turns mouse and finger input into calls on the handler interfaces and into a list of touches
 * that can be polled. Input is only queued as it arrives; DeliverInput, run by the World as a
 * system, resets the state of the last tick and passes the queued events in order to Press, Move
 * and Release. Each of these raycasts through the canvases, updates the hover chain and calls
 * handlers on the object hit or its nearest parent that has one. The Pointer slot keeps the press,
 * drag and hover between events, and the touch list mirrors the pointers that count as touches.
 */
#include "platform/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>

#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Screen.h"

namespace platform {

namespace {

// Disabled components do not count, so a search for a handler goes past an object whose only
// handler is disabled and on to its parents.
template <class Handler>
bool HasHandler(const GameObject& g) {
    for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
        Component* c = g.GetComponentAt(i);
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c))
            return true;
    }
    return false;
}

/// Calls fn on every live handler of the object; true when there was one. The component count is read
/// again after each call, since a handler may add components.
template <class Handler, class Fn>
bool Execute(GameObject* g, Fn&& fn) {
    if (!g)
        return false;
    bool any = false;
    for (std::size_t i = 0; i < g->ComponentCount(); ++i) {
        Component* c = g->GetComponentAt(i);
        if (!c->IsActiveAndEnabled())
            continue;
        if (auto* h = dynamic_cast<Handler*>(c)) {
            any = true;
            fn(*h);
        }
    }
    return any;
}

// Finds the nearest object that can take the event, starting with g itself. A null g, as from a
// raycast that hit nothing, gives null.
template <class Handler>
GameObject* FindHandler(GameObject* g) {
    for (; g; g = g->GetParent())
        if (HasHandler<Handler>(*g))
            return g;
    return nullptr;
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* g) {
    for (const Ref<GameObject>& r : list)
        if (r.Get() == g)
            return true;
    return false;
}

}  // namespace

EventSystem::EventSystem(World& w) : world(w) {
    queue.reserve(64);
    // Slot 0 is the mouse and stays in use for good; the others are lent to fingers. The vector is
    // not resized after this, so a Pointer* stays valid while handlers run.
    pointers.resize(1 + MAX_FINGERS);
    for (Pointer& p : pointers)
        p.hovered.reserve(32);
    pointers[0].inUse = true;
    pointers[0].source = Source::MOUSE;
    touches.reserve(MAX_FINGERS + 1);
    chain.reserve(32);
    canvases.reserve(8);
    world.AddSystem(this);
    world.SetService<EventSystem>(this);
}

EventSystem::~EventSystem() {
    world.RemoveSystem(this);
    // Another EventSystem may have taken over the service since, and its registration must stay.
    if (world.GetService<EventSystem>() == this)
        world.SetService<EventSystem>(nullptr);
}

EventSystem* EventSystem::Current() {
    World* w = World::Current();
    return w ? w->GetService<EventSystem>() : nullptr;
}

// Positions come in pixel space (top-left origin, y down). The call only queues the event, so no
// handler runs before the next DeliverInput.
void EventSystem::PointerDown(Vector2 pixel) {
    queue.push_back({Kind::DOWN, Source::MOUSE, 0, pixel});
}
void EventSystem::PointerMove(Vector2 pixel) {
    queue.push_back({Kind::MOVE, Source::MOUSE, 0, pixel});
}
void EventSystem::PointerUp(Vector2 pixel) {
    queue.push_back({Kind::UP, Source::MOUSE, 0, pixel});
}

void EventSystem::FeedSdlEvent(const SDL_Event& e) {
    // The window reports mouse positions in its own points; on a high-density display the drawable has
    // more pixels than that.
    auto scaleOf = [](std::uint32_t windowId) {
        Vector2 s{1, 1};
        SDL_Window* window = SDL_GetWindowFromID(windowId);
        if (!window)
            return s;
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_Renderer* r = SDL_GetRenderer(window);
        // Without a renderer or with an empty window the scale stays 1. A window of 800x600 points
        // with a 1600x1200 output gives 2, so the mouse at (100, 50) becomes pixel (200, 100).
        if (r && SDL_GetRendererOutputSize(r, &pw, &ph) == 0 && ww > 0 && wh > 0)
            s = Vector2{static_cast<float>(pw) / static_cast<float>(ww),
                        static_cast<float>(ph) / static_cast<float>(wh)};
        return s;
    };
    const Screen::State& screen = Screen::Of(world);
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of touches. The finger events already bring those
            // in, and taking both would press everything twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return;
            Vector2 s = scaleOf(e.motion.windowID);
            queue.push_back({Kind::MOVE, Source::MOUSE, 0, Vector2{e.motion.x * s.x, e.motion.y * s.y}});
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return;
            Vector2 s = scaleOf(e.button.windowID);
            queue.push_back({e.type == SDL_MOUSEBUTTONDOWN ? Kind::DOWN : Kind::UP, Source::MOUSE, 0,
                             Vector2{e.button.x * s.x, e.button.y * s.y}});
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Kind kind = e.type == SDL_FINGERDOWN ? Kind::DOWN
                        : e.type == SDL_FINGERUP ? Kind::UP
                                                 : Kind::MOVE;
            // SDL gives finger positions as fractions of the window, so they are multiplied by the
            // screen size without scaleOf: 0.5 on a screen 1920 wide is pixel 960.
            Vector2 pixel{e.tfinger.x * static_cast<float>(screen.width),
                          e.tfinger.y * static_cast<float>(screen.height)};
            queue.push_back({kind, Source::FINGER, static_cast<std::int64_t>(e.tfinger.fingerId), pixel});
            return;
        }
        case SDL_WINDOWEVENT:
            // No motion follows once the mouse is outside the window, so without this event the
            // last object would stay hovered.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                queue.push_back({Kind::LEAVE, Source::MOUSE, 0, {}});
            return;
        default:
            return;
    }
}

// Flips y: on a screen 1080 high, pixel y 100 becomes screen y 980.
Vector2 EventSystem::ToScreen(Vector2 pixel) const {
    return Vector2{pixel.x, static_cast<float>(Screen::Of(world).height) - pixel.y};
}

// Fingers are matched by SDL's finger id, not by the pointerId the handlers see. The result is
// null for a finger that holds no slot.
EventSystem::Pointer* EventSystem::FindPointer(Source source, std::int64_t finger) {
    if (source == Source::MOUSE)
        return &pointers[0];
    for (std::size_t i = 1; i < pointers.size(); ++i)
        if (pointers[i].inUse && pointers[i].finger == finger)
            return &pointers[i];
    return nullptr;
}

EventSystem::Pointer* EventSystem::NewFinger(std::int64_t finger) {
    // Fingers are numbered from 0 in the order they touch; a lifted finger's number is given out again.
    Pointer* slot = nullptr;
    for (std::size_t i = 1; i < pointers.size() && !slot; ++i)
        if (!pointers[i].inUse)
            slot = &pointers[i];
    // With all slots taken the finger is ignored, and its later movements and release are dropped
    // too, as FindPointer does not know it.
    if (!slot)
        return nullptr;
    int id = 0;
    // Takes the lowest free number: with 0 and 2 in use, 0 is taken and 1 is free. The break skips
    // the ++id, so id stays at the number found.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (std::size_t i = 1; i < pointers.size(); ++i)
            if (pointers[i].inUse && pointers[i].data.pointerId == id)
                taken = true;
        if (!taken)
            break;
    }
    // Set only after the number is chosen, so the old pointerId left in this slot does not count
    // as taken.
    slot->inUse = true;
    slot->source = Source::FINGER;
    slot->finger = finger;
    slot->pressed = false;
    slot->hovered.clear();
    slot->data = PointerEventData{};
    slot->data.pointerId = id;
    return slot;
}

void EventSystem::DeliverInput(World&) {
    // What happened last tick is over: lifted fingers go, the rest rest until they move again.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED;
    });
    for (Touch& t : touches) {
        t.phase = TouchPhase::STATIONARY;
        t.deltaPosition = Vector2{0, 0};
    }
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        Pointer& p = pointers[i];
        // A lifted finger keeps its slot until the tick after its release, so its data can still
        // be looked up during the tick in which it lifted.
        if (i > 0 && p.inUse && !p.pressed)
            p.inUse = false;
        p.downThisTick = p.upThisTick = p.movedThisTick = false;
    }

    // The count is fixed before the loop: events that handlers queue during delivery wait for the
    // next tick.
    const std::size_t count = queue.size();
    std::size_t done = 0;
    // Stopping at a held-back event also holds everything behind it, which keeps the order between
    // pointers. Of a down, a move and an up queued together, the first two are delivered now and
    // the up in the next tick.
    for (; done < count; ++done) {
        // A copy, because a handler that queues an event may make the vector reallocate.
        const Queued q = queue[done];
        Pointer* p = FindPointer(q.source, q.finger);
        // A press and a release of the same pointer in one tick would hide one of them from the
        // components that poll Input in Update: the second waits for the next tick.
        if (p && ((q.kind == Kind::UP && p->downThisTick) || (q.kind == Kind::DOWN && p->upThisTick)))
            break;
        if (!p && q.source == Source::FINGER && q.kind == Kind::DOWN) {
            bool fingerLiftedThisTick = false;
            for (std::size_t i = 1; i < pointers.size(); ++i)
                if (pointers[i].upThisTick && pointers[i].finger == q.finger)
                    fingerLiftedThisTick = true;
            if (fingerLiftedThisTick)
                break;
            p = NewFinger(q.finger);
        }
        if (!p)
            continue;  // a finger we never saw go down, or too many fingers
        Deliver(*p, q);
    }
    // Events held back and events added during delivery stay at the front for the next tick.
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(done));
    for (Pointer& p : pointers)
        if (p.inUse && !p.movedThisTick)
            RehoverAtRest(p);
}

// Raycasts again at the old position, since objects may have moved, appeared or vanished under a
// pointer that stood still. Only the hover changes; no drag is sent.
void EventSystem::RehoverAtRest(Pointer& p) {
    // A lifted finger is nowhere; the mouse stays where it was until it leaves the window.
    if (!p.placed || (p.source == Source::FINGER && !p.pressed))
        return;
    GameObject* hit = Raycast(p.data.position);
    p.data.pointerCurrentRaycast = hit;
    UpdateHover(p, hit);
}

void EventSystem::Deliver(Pointer& p, const Queued& q) {
    Vector2 position = ToScreen(q.pixel);
    p.movedThisTick = true;
    // Once the mouse has left the window, RehoverAtRest must not enter objects again at its last
    // position.
    p.placed = q.kind != Kind::LEAVE;
    switch (q.kind) {
        case Kind::DOWN:
            if (p.pressed)
                Release(p, p.data.position);  // a lost release: end the old press first
            Press(p, position);
            break;
        case Kind::MOVE:
            Move(p, position);
            break;
        case Kind::UP:
            if (p.pressed)
                Release(p, position);
            break;
        case Kind::LEAVE:
            // A mouse held down keeps its hover when it leaves, so that a drag can go on outside
            // the window until the release.
            if (!p.pressed)
                UpdateHover(p, nullptr);
            break;
    }
}

void EventSystem::Press(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    if (p.source == Source::MOUSE || d.pointerId == 0)
        mousePosition = position;
    d.position = position;
    d.delta = Vector2{0, 0};
    d.pressEventCamera = d.enterEventCamera = Camera::Main();
    GameObject* hit = Raycast(position);
    d.pointerCurrentRaycast = hit;
    // The enter events go out before the press, so a Button already has pointerInside set when
    // OnPointerDown arrives and turns pressed at once.
    UpdateHover(p, hit);

    d.pressPosition = position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.rawPointerPress = hit;
    GameObject* pressed = nullptr;
    // The first object from the hit upward with a live down handler takes the press, and its
    // parents do not get it. An object that only handles clicks is the fallback, so it can still
    // be clicked.
    for (GameObject* g = hit; g && !pressed; g = g->GetParent())
        if (Execute<IPointerDownHandler>(g, [&](IPointerDownHandler& h) { h.OnPointerDown(d); }))
            pressed = g;
    if (!pressed)
        pressed = FindHandler<IPointerClickHandler>(hit);
    d.pointerPress = pressed;
    // Looked up apart from the press, so a button can take the press while a parent of it takes
    // the drag.
    d.pointerDrag = FindHandler<IDragHandler>(hit);
    p.pressed = true;
    p.downThisTick = true;
    // On a device without a touch screen the mouse counts as a touch. This is decided once per
    // press, so the touch that began is also the one that ends.
    p.asTouch = p.source == Source::FINGER || SDL_GetNumTouchDevices() == 0;
    if (p.asTouch)
        TouchBegan(p);
}

void EventSystem::Move(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    if (p.source == Source::MOUSE || d.pointerId == 0)
        mousePosition = position;
    d.delta = position - d.position;
    d.position = position;
    d.enterEventCamera = Camera::Main();
    GameObject* hit = Raycast(position);
    d.pointerCurrentRaycast = hit;
    UpdateHover(p, hit);
    if (!p.pressed)
        return;

    if (GameObject* drag = d.pointerDrag.Get(); drag && !d.dragging) {
        // Scaled by density, so the finger travels about the same distance on any screen: a
        // dragThreshold of 10 at density 2 means 20 pixels from the press point.
        float threshold = dragThreshold * Screen::Of(world).density;
        if ((position - d.pressPosition).Length() >= threshold) {
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
            GameObject* press = d.pointerPress.Get();
            // When another object takes the drag, the pressed one gets its release now and loses
            // the click. When one object handles both, the click stays possible if the pointer is
            // released over it.
            if (press && press != drag) {
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                d.eligibleForClick = false;
                d.pointerPress = nullptr;
                d.rawPointerPress = nullptr;
            }
        }
    }
    // The movement that begins a drag also sends the first OnDrag. The object is asked for again,
    // as OnBeginDrag may have destroyed it.
    if (d.dragging)
        if (GameObject* drag = d.pointerDrag.Get())
            Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
    if (p.asTouch)
        TouchMoved(p);
}

void EventSystem::Release(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    // A release somewhere else than the last movement moves there first (hover, drag).
    if (!(position == d.position))
        Move(p, position);
    if (p.source == Source::MOUSE || d.pointerId == 0)
        mousePosition = position;
    d.delta = Vector2{0, 0};
    GameObject* hit = Raycast(position);
    d.pointerCurrentRaycast = hit;

    // Read only after the Move above, which may have begun a drag and cleared pointerPress.
    GameObject* press = d.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
    // A click needs the release to lead to the pressed object. Pressing a button's label and
    // releasing on its background still clicks, as both lead up to the button. The order is
    // release, click, end of drag.
    if (press && press == clickHandler && d.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        if (GameObject* drag = d.pointerDrag.Get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });

    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    p.pressed = false;
    p.upThisTick = true;
    // A finger that lifts is nowhere any more; the mouse is over what it was released on.
    UpdateHover(p, p.source == Source::FINGER ? nullptr : hit);
    if (p.asTouch)
        TouchEnded(p);
}

// Sends exits and enters for the difference between the old and new chains of hovered objects,
// each listed from the innermost object up to its root. Going from icon A to icon B in one panel
// exits A and enters B; the panel gets neither.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
    PointerEventData& d = p.data;
    // A null hit with objects still in hovered goes on: pointerEnter can read null because its
    // object was destroyed, and the parents must still get their exit.
    if (d.pointerEnter.Get() == hit && (hit || p.hovered.empty()))
        return;
    chain.clear();
    for (GameObject* g = hit; g; g = g->GetParent())
        chain.emplace_back(g);

    for (const Ref<GameObject>& old : p.hovered) {
        GameObject* g = old.Get();
        if (!g)
            continue;
        if (Contains(chain, g))
            break;  // the shared parents stay entered
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    // Changed between the two loops, so exit handlers still see the old object and enter handlers
    // the new one.
    d.pointerEnter = hit;
    for (const Ref<GameObject>& now : chain) {
        GameObject* g = now.Get();
        if (!g)
            continue;
        if (Contains(p.hovered, g))
            break;
        Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
    // Swapping keeps the storage of both vectors for the next call.
    p.hovered.swap(chain);
}

void EventSystem::TouchBegan(Pointer& p) {
    for (Touch& t : touches)
        if (t.fingerId == p.data.pointerId) {
            // The same finger number again within a tick: the old touch is over.
            t.phase = TouchPhase::ENDED;
            // Leaves the number to the new touch alone.
            t.fingerId = -1;
        }
    Touch t;
    t.fingerId = p.data.pointerId;
    t.position = p.data.position;
    t.phase = TouchPhase::BEGAN;
    touches.push_back(t);
}

void EventSystem::TouchMoved(Pointer& p) {
    for (Touch& t : touches) {
        if (t.fingerId != p.data.pointerId || t.phase == TouchPhase::ENDED)
            continue;
        // Several movements in a tick add up: 3 pixels and then 4 give a delta of 7.
        t.deltaPosition += p.data.position - t.position;
        t.position = p.data.position;
        // A new touch stays BEGAN for its whole first tick, or code that polls once a tick would
        // miss its start.
        if (t.phase != TouchPhase::BEGAN)
            t.phase = TouchPhase::MOVED;
    }
}

void EventSystem::TouchEnded(Pointer& p) {
    for (Touch& t : touches) {
        if (t.fingerId != p.data.pointerId || t.phase == TouchPhase::ENDED)
            continue;
        t.deltaPosition += p.data.position - t.position;
        t.position = p.data.position;
        // The ended touch stays in the list until the next DeliverInput removes it, so it can be
        // polled for one tick.
        t.phase = TouchPhase::ENDED;
    }
}

Touch EventSystem::GetTouch(int index) const {
    if (index < 0 || index >= static_cast<int>(touches.size()))
        return Touch{};
    return touches[static_cast<std::size_t>(index)];
}

bool EventSystem::IsPointerDown(int pointerId) const {
    // Freed slots keep their old data, so inUse is checked before the number.
    for (const Pointer& p : pointers)
        if (p.inUse && p.pressed && p.data.pointerId == pointerId)
            return true;
    return false;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    if (pointerId == 0)
        return &pointers[0].data;
    for (std::size_t i = 1; i < pointers.size(); ++i)
        if (pointers[i].inUse && pointers[i].data.pointerId == pointerId)
            return &pointers[i].data;
    return nullptr;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) {
    const Screen::State& screen = Screen::Of(world);
    Vector2 screenSize{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    Canvas::CollectRootCanvases(world, canvases);
    // The list runs from the lowest sortingOrder up, so walking it backwards asks the topmost
    // canvas first.
    for (std::size_t i = canvases.size(); i-- > 0;) {
        Canvas& canvas = *canvases[i];
        // Sized here as well, so a hit test after a change of screen size does not use the old
        // rectangle.
        canvas.ApplyReferenceSize(screenSize);
        CanvasScaler scaler = canvas.Scaler(screenSize);
        // On a 2560x1440 screen with the default reference the scale is 4/3, so screen point
        // (1920, 1080) becomes canvas point (480, 270).
        Vector2 point = scaler.ScreenToCanvas(screenPoint);
        RectTransform& t = canvas.GetTransform();
        Affine2D toWorld = t.LocalToWorld();
        // The canvas covers the screen: a point off the screen hits nothing.
        if (!t.GetRect().Contains(toWorld.Inverse().Apply(point)))
            continue;
        // The first hit ends the search, whether or not the object handles any event; this is how
        // a plain backdrop blocks what lies under it.
        if (GameObject* hit = RaycastNode(canvas.GetGameObject(), toWorld, point))
            return hit;
    }
    return nullptr;
}

GameObject* EventSystem::RaycastNode(GameObject& g, const Affine2D& toWorld, Vector2 point) {
    if (!g.ActiveInHierarchy() || g.IsDestroying())
        return nullptr;
    // Children go before their parent and later siblings first, the reverse of drawing order, so
    // the object on top wins. Children are tested even where they reach outside the parent's
    // rectangle.
    for (std::size_t i = g.ChildCount(); i-- > 0;) {
        GameObject& child = *g.GetChild(i);
        if (!child.ActiveSelf())
            continue;
        if (GameObject* hit = RaycastNode(child, toWorld * child.GetTransform().LocalToParent(), point))
            return hit;
    }
    for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
        auto* graphic = dynamic_cast<Graphic*>(g.GetComponentAt(i));
        // A graphic that is no raycast target lets the pointer through to what is behind it.
        if (!graphic || !graphic->raycastTarget || !graphic->IsActiveAndEnabled())
            continue;
        // A scale of zero leaves a matrix without an inverse, and an object with no area cannot be
        // hit.
        if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0)
            return nullptr;
        if (graphic->TouchRect().Contains(toWorld.Inverse().Apply(point)))
            return &g;
        // The first raycast target on an object decides for it; further graphics on the same
        // object are not asked.
        return nullptr;
    }
    return nullptr;
}

}  // namespace platform
