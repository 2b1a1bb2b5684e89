/*
 * Sizes root canvases to the screen and lists them in drawing order. CollectRootCanvases walks the
 * World's trees through Collect and sorts what it finds; ApplyReferenceSize then has to run again
 * whenever the screen size changes, as the event system does before each hit test.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Screen.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Canvas);

namespace {
void Collect(const GameObject& g, std::vector<Canvas*>& out) {
    if (!g.ActiveInHierarchy() || g.IsDestroying())
        return;
    // The walk stops at an enabled canvas, so canvases nested in it are left to its own tree. It
    // goes on below a disabled one.
    if (Canvas* c = g.GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
        out.push_back(c);
        return;
    }
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        Collect(*g.GetChild(i), out);
}
}  // namespace

CanvasScaler Canvas::Scaler() const {
    return Scaler(Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

bool Canvas::IsRootCanvas() const {
    GameObject* parent = GetGameObject().GetParent();
    // The search starts at the parent, so the canvas does not find itself.
    return !parent || !parent->GetComponentInParent<Canvas>();
}

void Canvas::ApplyReferenceSize() {
    const Screen::State& screen = Screen::Of(GetWorld());
    ApplyReferenceSize(Vector2{static_cast<float>(screen.width), static_cast<float>(screen.height)});
}

void Canvas::ApplyReferenceSize(Vector2 screenSize) {
    if (!IsRootCanvas())
        return;
    RectTransform& t = GetTransform();
    t.anchorMin = t.anchorMax = t.pivot = Vector2{0.5f, 0.5f};
    t.anchoredPosition = Vector2{0, 0};
    // A 1280x960 screen has a scale of 2/3, so the canvas becomes 1920x1440 units.
    t.sizeDelta = Scaler(screenSize).CanvasSize();
    t.localScale = Vector3::One();
    t.localRotation = 0;
}

void Canvas::CollectRootCanvases(const World& world, std::vector<Canvas*>& out) {
    out.clear();
    for (std::size_t i = 0; i < world.RootCount(); ++i)
        Collect(*world.GetRoot(i), out);
    // Insertion sort: stable, and it allocates nothing (std::stable_sort may).
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // The strict comparison keeps ties in hierarchy order: orders 5, 0, 5 become 0, 5, 5 with
        // the first 5 still ahead of the second.
        while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

void Canvas::Reflect(Reflector& r) {
    r.Field("renderMode", renderMode);
    r.Field("sortingOrder", sortingOrder);
    r.Field("backgroundColor", backgroundColor);
    r.Field("referenceResolution", referenceResolution);
}

}  // namespace platform
