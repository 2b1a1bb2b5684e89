#pragma once
// ReviewPanel: asks the player whether they like the game. The answer goes to the game manager, which
// records it and, when they like it, launches the platform's review flow; either answer hides the panel,
// and the panel never returns after one. Its close button gives no answer: the prompt comes back at the
// next counted end of a mix.
#include "platform/core/Ref.h"
#include "ui/GenericPanel.h"

namespace quibblo {

class ReviewPanel : public GenericPanel {
public:
    PLATFORM_COMPONENT(ReviewPanel)

    void Reflect(platform::Reflector& r) override;

protected:
    /// Wires the two answers: each is handed to the game manager before the panel hides.
    void Start() override;

    platform::Ref<platform::Button> likeButton;
    platform::Ref<platform::Button> dislikeButton;

private:
    void Answer(const char* result);
};

}  // namespace quibblo
