#pragma once
// ScreenBlocker: the panel that covers the screen while the stage is rebuilt for horror mode. It is
// shown at once and hidden with its "fadeout" animation: its content stays up for the 0.3 s the fade
// takes, then goes. The component sits on an object that stays active; only its content is switched.
#include "platform/core/Ref.h"
#include "ui/GenericPanel.h"

namespace platform {
class Animator;
}

namespace quibblo {

class ScreenBlocker : public GenericPanel {
public:
    PLATFORM_COMPONENT(ScreenBlocker)

    static constexpr float FADE_OUT_SECONDS = 0.3f;

    /// The blocker created last; the game has one.
    static platform::Ref<ScreenBlocker> Instance;

    /// The base Show: the cover is up at once.
    void Show(Action onCompleted = {}) override;
    /// Starts the fade-out and hides the content FADE_OUT_SECONDS later (then calls onCompleted, as the
    /// base Hide does). Without an animator the content goes at once.
    void Hide(Action onCompleted = {}) override;

protected:
    void Awake() override;

private:
    platform::Ref<platform::Animator> animator;
};

}  // namespace quibblo
