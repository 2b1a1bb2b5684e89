#pragma once
// MuteBadge: the small round badge above a performer's head. A tap mutes or unmutes the performer; a
// press held for half a second solos it, and while it is the soloist a tap (or another long press) ends
// the solo. The badge takes its own presses, so the performer's tap and swipe still stop it as before.
// It shows what the stage's desk decided, and greys its performer a little while it is not heard.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class Graphic;
class Image;
class Sprite;
}  // namespace platform

namespace quibblo {

class Beatboxer;
class MixDesk;

class MuteBadge : public platform::Component,
                  public platform::IPointerDownHandler,
                  public platform::IPointerUpHandler,
                  public platform::IPointerClickHandler,
                  public platform::IPointerExitHandler,
                  public platform::ISubmitHandler {
public:
    PLATFORM_COMPONENT(MuteBadge)

    /// A press held this long solos the performer.
    static constexpr float LONG_PRESS_SECONDS = 0.5f;

    enum class Look { HEARD, MUTED, SOLO, SILENCED };

    /// The picture that shows the look, and one picture per look.
    platform::Ref<platform::Image> icon;
    platform::Sprite* heardSprite = nullptr;
    platform::Sprite* mutedSprite = nullptr;
    platform::Sprite* soloSprite = nullptr;
    platform::Sprite* silencedSprite = nullptr;
    /// Fills up while a press is held, so the player sees the solo coming; may be absent.
    platform::Ref<platform::Image> holdRing;
    /// Multiplied into the performer's pictures while it is not heard.
    platform::Color silencedTint{0.6f, 0.6f, 0.66f, 1.0f};

    void Show(Look look);
    Look Shown() const { return look; }

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    void OnPointerExit(platform::PointerEventData& eventData) override;
    /// Return on the focused badge: a tap.
    void OnSubmit() override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    /// Names itself after the performer's character ("MuteBadge 3") and joins the stage's desk.
    void Start() override;
    void Update() override;

private:
    MixDesk* Desk() const;
    /// Mutes or unmutes the performer, or ends its solo.
    void Tap();
    void ShowHold(float fraction);

    platform::Ref<Beatboxer> beatboxer;
    /// The performer's pictures, which the silenced tint goes on (the badge's own are left out).
    std::vector<platform::Ref<platform::Graphic>> figure;
    Look look = Look::HEARD;
    bool holding = false;
    bool longPressDone = false;
    double pressedAt = 0;
};

}  // namespace quibblo
