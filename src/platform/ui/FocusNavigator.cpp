/*
 * Keeps a keyboard focus on one UI object and fits a ring around it. Update polls the keys each
 * tick and calls Next, Move, Page or Submit. Next and Move rebuild the candidate list through
 * Collect, which walks the World's trees, keeps what CanFocus accepts and sorts it into reading
 * order. The code here changes the focus through Focus, so the ring and onFocusChanged stay in
 * step with it. Positions are compared as screen rectangles, whatever parents the objects have.
 */
#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(FocusNavigator);

namespace {

// An object counts as below itself, and a null child is below nothing, so a raycast that hits
// nothing can be passed straight in.
bool IsBelow(const GameObject* child, const GameObject* ancestor) {
    for (; child; child = child->GetParent())
        if (child == ancestor)
            return true;
    return false;
}

template <class Handler, class Fn>
void ForEachHandler(GameObject& g, Fn&& fn) {
    // The count is read again at each step, so a handler may add components during its call. The
    // object itself must outlive the loop.
    for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
        Component* c = g.GetComponentAt(i);
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<Handler*>(c))
                fn(*h);
    }
}

// Unit vector in screen space, where y points up. DOWN leaves the switch to share the final
// return, so every path yields a vector.
Vector2 Direction(MoveDirection d) {
    switch (d) {
        case MoveDirection::LEFT:
            return {-1, 0};
        case MoveDirection::RIGHT:
            return {1, 0};
        case MoveDirection::UP:
            return {0, 1};
        case MoveDirection::DOWN:
            break;
    }
    return {0, -1};
}

}  // namespace

void FocusNavigator::Reflect(Reflector& r) {
    r.Field("ring", ring);
    r.Field("ringPadding", ringPadding);
}

FocusNavigator* FocusNavigator::Of(World& world) {
    return world.GetService<FocusNavigator>();
}

void FocusNavigator::Awake() {
    candidates.reserve(64);
    GetWorld().SetService<FocusNavigator>(this);
    if (GameObject* r = ring.Get()) {
        RectTransform& t = r->GetTransform();
        // PlaceRing sets the ring's centre relative to its parent's centre, and sizeDelta is the
        // full size only while both anchors coincide.
        t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    }
    ShowRing(false);
}

void FocusNavigator::OnDestroy() {
    // Another navigator may have registered itself since, and its entry must survive this one's
    // destruction.
    if (GetWorld().GetService<FocusNavigator>() == this)
        GetWorld().SetService<FocusNavigator>(nullptr);
}

// The pointer check comes before the keys, so a key pressed in the same tick can bring the ring
// back. The ring is placed last, on every tick, so that it follows a target that moves.
void FocusNavigator::Update() {
    // A press of the pointer means the player has the pointer in hand again.
    if (ringShown && (Input::GetMouseButton(0) || Input::TouchCount() > 0))
        ShowRing(false);
    if (Input::GetKeyDown(KeyCode::TAB))
        Next(Input::GetKey(KeyCode::SHIFT));
    if (Input::GetKeyDown(KeyCode::LEFT))
        Move(MoveDirection::LEFT);
    if (Input::GetKeyDown(KeyCode::RIGHT))
        Move(MoveDirection::RIGHT);
    if (Input::GetKeyDown(KeyCode::UP))
        Move(MoveDirection::UP);
    if (Input::GetKeyDown(KeyCode::DOWN))
        Move(MoveDirection::DOWN);
    for (auto [key, page] : {std::pair{KeyCode::PAGE_UP, PageKey::PAGE_UP},
                             {KeyCode::PAGE_DOWN, PageKey::PAGE_DOWN},
                             {KeyCode::HOME, PageKey::HOME},
                             {KeyCode::END, PageKey::END}})
        if (Input::GetKeyDown(key))
            Page(page);
    if (Input::GetKeyDown(KeyCode::RETURN))
        Submit();
    if (focused && !focused->ActiveInHierarchy())
        Focus(nullptr);
    ShowRing(ringShown);  // the ring may have been given after Awake
    PlaceRing();
}

void FocusNavigator::Focus(GameObject* target) {
    // Compared before the assignment. Focusing the same object again shows the ring but raises no
    // event, and the event comes last, so listeners find focus and ring already up to date.
    const bool changed = target != focused.Get();
    focused = target;
    ShowRing(target != nullptr);
    PlaceRing();
    if (changed)
        onFocusChanged.Invoke(target);
}

// Takes the first candidate in reading order, root itself included. With none, the focus stays
// where it was.
bool FocusNavigator::FocusFirstIn(GameObject& root) {
    Collect();
    for (const Candidate& c : candidates)
        if (IsBelow(c.object, &root)) {
            Focus(c.object);
            return true;
        }
    return false;
}

void FocusNavigator::SetFilter(Filter f) {
    filter = std::move(f);
}

void FocusNavigator::SetGrouping(Grouping g) {
    grouping = std::move(g);
}

bool FocusNavigator::HasHandler(GameObject& g) const {
    bool any = false;
    // A submit handler counts only while it is Navigable; an enabled move handler always counts.
    ForEachHandler<ISubmitHandler>(g, [&](ISubmitHandler& h) { any = any || h.Navigable(); });
    ForEachHandler<IMoveHandler>(g, [&](IMoveHandler&) { any = true; });
    return any;
}

bool FocusNavigator::CanFocus(GameObject& g) {
    if (!g.ActiveInHierarchy() || g.IsDestroyQueued())
        return false;
    // A filter replaces the handler test instead of adding to it. The raycast comes last, after
    // the cheaper tests.
    if (filter ? !filter(g) : !HasHandler(g))
        return false;
    return IsReachable(g);
}

bool FocusNavigator::IsReachable(GameObject& g) {
    EventSystem* events = GetWorld().GetService<EventSystem>();
    if (!events || !g.ActiveInHierarchy())
        return false;
    // The topmost target at the object's centre must be the object or something under it. An
    // object covered there by anything else, its own parent included, is unreachable.
    return IsBelow(events->Raycast(ScreenRect(g).Center()), &g);
}

// Takes all four corners, because two opposite ones do not bound a rotated rectangle: a 100 by 100
// square turned by 45 degrees gives a box about 141 wide.
Rect FocusNavigator::ScreenRect(const GameObject& g) {
    const RectTransform& t = g.GetTransform();
    const Rect local = t.GetRect();
    const Camera* camera = Camera::Main();
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-lo.x, -lo.y};
    const Vector2 corners[] = {
        local.Min(), local.Max(), {local.x, local.y + local.height}, {local.x + local.width, local.y}};
    for (Vector2 corner : corners) {
        const Vector2 s =
            RectTransformUtility::WorldToScreenPoint(camera, t.TransformPoint(Vector3(corner, 0)));
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void FocusNavigator::CollectBelow(GameObject& g) {
    if (!g.ActiveInHierarchy())
        return;
    // The kept object enters the list without passing CanFocus. Children are visited even when
    // their parent is no candidate.
    if (&g == keeping || CanFocus(g)) {
        Candidate c{&g, ScreenRect(g), {}};
        // A chain of groups ends, even one that would loop back on itself.
        for (GameObject* group = grouping ? grouping(g) : nullptr; group && c.levels.size() < 8;
             group = grouping(*group))
            c.levels.insert(c.levels.begin(), Level{group, ScreenRect(*group)});
        // Groups were inserted at the front, so levels runs from the outermost group to the object
        // itself: A, B, object for group B inside A. It is never empty, which Order relies on.
        c.levels.push_back({&g, c.rect});
        candidates.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        CollectBelow(*g.GetChild(i));
}

namespace {

// Reading order of [first, last) by the rectangle `at` gives: rows from the top, each from the left. An
// object joins the row above when its centre lies within half the smaller height of that row's first.
template <class It, class At>
void SortInReadingOrder(It first, It last, At at) {
    // The sort is stable, so objects with equal centres keep the order in which they were
    // collected.
    std::stable_sort(first, last,
                     [&](const auto& a, const auto& b) { return at(a).Center().y > at(b).Center().y; });
    const auto byX = [&](const auto& a, const auto& b) { return at(a).Center().x < at(b).Center().x; };
    auto rowStart = first;
    for (auto it = first; it != last; ++it) {
        // With a first object 40 high at y 300 and others 20 high, the tolerance is 10: one at 292
        // joins the row, one at 285 starts the next.
        const float tolerance = 0.5f * std::min(at(*rowStart).height, at(*it).height);
        if (at(*rowStart).Center().y - at(*it).Center().y > tolerance) {
            // A row is sorted by x only once it is complete, since rowStart must stay its topmost
            // object while others are measured against it.
            std::stable_sort(rowStart, it, byX);
            rowStart = it;
        }
    }
    // No later object closes the last row. An empty range passes through unchanged.
    std::stable_sort(rowStart, last, byX);
}

}  // namespace

// Sorts by the rectangles at one level, then each group's members at the next. Every candidate in
// the range must have more than `level` levels.
void FocusNavigator::Order(std::vector<Candidate>::iterator first, std::vector<Candidate>::iterator last,
                           std::size_t level) {
    const auto place = [level](const Candidate& c) -> const Level& {
        return c.levels[std::min(level, c.levels.size() - 1)];
    };
    SortInReadingOrder(first, last, [&](const Candidate& c) { return place(c).rect; });
    // Each place's candidates together (a place's rectangle may share its reading position with another's).
    for (auto it = first; it != last;) {
        GameObject* at = place(*it).object;
        auto end = std::stable_partition(it, last, [&](const Candidate& c) { return place(c).object == at; });
        // A group that is itself a candidate has its last level here, so it comes before its
        // members. Only candidates with deeper levels are passed on, which ends the recursion.
        auto rest =
            std::stable_partition(it, end, [&](const Candidate& c) { return c.levels.size() <= level + 1; });
        if (rest != end)
            Order(rest, end, level + 1);
        it = end;
    }
}

void FocusNavigator::Collect(GameObject* keep) {
    candidates.clear();
    keeping = keep;
    World& world = GetWorld();
    for (std::size_t i = 0; i < world.RootCount(); ++i)
        CollectBelow(*world.GetRoot(i));
    // The pointer matters only during the walk; cleared, it matches no object.
    keeping = nullptr;
    Order(candidates.begin(), candidates.end(), 0);
}

bool FocusNavigator::FocusStillValid() {
    if (GameObject* g = focused.Get(); g && CanFocus(*g))
        return true;
    if (focused)
        Focus(nullptr);
    return false;
}

void FocusNavigator::Next(bool backwards) {
    // The focused object goes on from its own place even once it may no longer take the focus (an icon
    // just dropped, greyed while its performer sings).
    GameObject* from =
        focused && focused->ActiveInHierarchy() && !focused->IsDestroyQueued() ? focused.Get() : nullptr;
    Collect(from);
    const auto at = std::find_if(candidates.begin(), candidates.end(),
                                 [from](const Candidate& c) { return from && c.object == from; });
    // True when the object is listed only because it was kept: it marks a place but cannot be a
    // destination.
    const bool fromKept = at != candidates.end() && !CanFocus(*at->object);
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(candidates.size());
    if (count - (fromKept ? 1 : 0) <= 0) {
        Focus(nullptr);
        return;
    }
    std::ptrdiff_t index = 0;
    if (at == candidates.end())
        index = backwards ? count - 1 : 0;
    else
        index = ((at - candidates.begin()) + (backwards ? count - 1 : 1)) % count;
    if (fromKept && candidates[static_cast<std::size_t>(index)].object == from)
        index = (index + (backwards ? count - 1 : 1)) % count;
    Focus(candidates[static_cast<std::size_t>(index)].object);
}

void FocusNavigator::Move(MoveDirection direction) {
    // As Tab does, the arrows go on from the place of a focused object that may no longer take the focus.
    if (focused && (!focused->ActiveInHierarchy() || focused->IsDestroyQueued()))
        Focus(nullptr);
    if (focused && CanFocus(*focused)) {
        bool used = false;
        // The call stands before the ||, so every handler gets the move even after one has used
        // it.
        ForEachHandler<IMoveHandler>(*focused, [&](IMoveHandler& h) { used = h.OnMove(direction) || used; });
        if (used) {
            ShowRing(true);
            return;
        }
    }
    // The focused object need not be in this list, as its rectangle is measured directly. A move
    // handler may also have cleared the focus, hence the test that follows.
    Collect();
    if (!focused) {
        if (!candidates.empty())
            Focus(candidates.front().object);
        return;
    }
    // The nearest object whose centre lies beyond the focused one's edge that way, a sideways step
    // counting twice: the row ahead before a far corner.
    const Rect at = ScreenRect(*focused);
    const Vector2 from = at.Center();
    const Vector2 d = Direction(direction);
    const float edge = (d.x != 0 ? at.width : at.height) / 2;
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : candidates) {
        const Vector2 v = c.rect.Center() - from;
        const float ahead = v.x * d.x + v.y * d.y;
        if (c.object == focused.Get() || ahead <= edge)
            continue;
        // Moving right from a 100 wide object, the edge is 50: an offset of (40, 0) is skipped,
        // (120, 0) scores 120 and (80, 30) scores 80 + 60 = 140, so the second wins. Ties go to
        // the earlier in reading order.
        const float score = ahead + 2 * std::fabs(v.x * d.y - v.y * d.x);
        if (score < bestScore) {
            bestScore = score;
            best = c.object;
        }
    }
    if (best)
        Focus(best);
    else
        ShowRing(true);
}

// A key that no handler uses changes neither focus nor ring, provided the focus is still valid.
void FocusNavigator::Page(PageKey key) {
    if (!FocusStillValid())
        return;
    bool used = false;
    ForEachHandler<IPageHandler>(*focused, [&](IPageHandler& h) { used = h.OnPage(key) || used; });
    if (used)
        ShowRing(true);
}

void FocusNavigator::Submit() {
    if (!FocusStillValid())
        return;
    ShowRing(true);
    // A handler may move the focus or destroy the object, so onSubmit reports the object that was
    // submitted, and only if it still exists.
    Ref<GameObject> target = focused;
    ForEachHandler<ISubmitHandler>(*target, [](ISubmitHandler& h) { h.OnSubmit(); });
    if (target)
        onSubmit.Invoke(*target);
}

void FocusNavigator::ShowRing(bool shown) {
    // Without a focus the ring is never shown. SetActive is called only on a change, since Update
    // comes here every tick.
    ringShown = shown && focused;
    if (GameObject* r = ring.Get(); r && r->ActiveSelf() != ringShown)
        r->SetActive(ringShown);
}

void FocusNavigator::PlaceRing() {
    GameObject* r = ring.Get();
    GameObject* target = focused.Get();
    if (!r || !target || !ringShown || !r->GetParent())
        return;
    // Goes through screen space, because ring and target may have different parents.
    const Rect screen = ScreenRect(*target);
    const RectTransform& parent = r->GetParent()->GetTransform();
    Vector2 lo, hi;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen.Min(), Camera::Main(), lo);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen.Max(), Camera::Main(), hi);
    RectTransform& t = r->GetTransform();
    // Anchored at the parent's centre, which its local space may not be (its pivot may lie elsewhere).
    t.anchoredPosition = (lo + hi) * 0.5f - parent.GetRect().Center();
    // The mapping may flip an axis, hence the absolute values. Padding applies on both sides: 100
    // wide with a padding of 4 gives 108.
    t.sizeDelta = {std::fabs(hi.x - lo.x) + 2 * ringPadding, std::fabs(hi.y - lo.y) + 2 * ringPadding};
}

}  // namespace platform
