/*
 * Pushes one alpha value down an object's tree by writing it into each Graphic's groupAlpha. The
 * value is stored in the graphics, so changing it takes another walk through SetAlpha.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Graphic.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(CanvasGroup);

namespace {
void Apply(GameObject& g, float alpha) {
    // The cast picks out components of any class derived from Graphic, and inactive children are
    // walked too.
    for (std::size_t i = 0; i < g.ComponentCount(); ++i)
        if (auto* graphic = dynamic_cast<Graphic*>(g.GetComponentAt(i)))
            graphic->groupAlpha = alpha;
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        Apply(*g.GetChild(i), alpha);
}
}  // namespace

void CanvasGroup::Reflect(Reflector& r) {
    r.Field("alpha", alpha);
}

void CanvasGroup::SetAlpha(float value) {
    alpha = Clamp01(value);
    Apply(GetGameObject(), alpha);
}

CanvasGroup& CanvasGroup::On(GameObject& object) {
    if (CanvasGroup* group = object.GetComponent<CanvasGroup>())
        return *group;
    return *object.AddComponent<CanvasGroup>();
}

}  // namespace platform
