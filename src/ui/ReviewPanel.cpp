/*
 * Turns a click on either button into a call of Answer, which passes "liked" or "disliked" to the
 * game manager and then hides the panel.
 */
#include "ui/ReviewPanel.h"

#include "flow/GameManager.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ReviewPanel);

void ReviewPanel::Reflect(platform::Reflector& r) {
    GenericPanel::Reflect(r);
    r.Field("likeButton", likeButton);
    r.Field("dislikeButton", dislikeButton);
}

void ReviewPanel::Start() {
    likeButton->onClick.Add(this, [this] { Answer("liked"); });
    dislikeButton->onClick.Add(this, [this] { Answer("disliked"); });
}

void ReviewPanel::Answer(const char* result) {
    // Without a game manager the answer is dropped, but the panel still hides.
    if (GameManager* gameManager = GameManager::Instance())
        gameManager->HandlePlayerReview(result);
    Hide();
}

}  // namespace quibblo
