#pragma once
// CanvasGroup: fades a whole part of the UI at once. Its alpha is multiplied into every graphic of its
// object and the objects below it when they are drawn, over the colours the game and the animators give
// them, which it never touches. A graphic added below the group later takes the alpha at the next
// SetAlpha.
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class GameObject;

class CanvasGroup : public Component {
public:
    PLATFORM_COMPONENT(CanvasGroup)

    float Alpha() const { return alpha; }
    /// Sets the alpha (clamped to [0, 1]) of every graphic below the group, inactive ones included.
    void SetAlpha(float value);

    /// The group on that object, added when there is none.
    static CanvasGroup& On(GameObject& object);

    void Reflect(Reflector& r) override;

protected:
    void Awake() override { SetAlpha(alpha); }

private:
    float alpha = 1;
};

}  // namespace platform
