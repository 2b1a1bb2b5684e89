/*
 * Puts a cover up at once, writes download progress or a failure on it when told to, and takes it
 * down after a fade. ShowProgress and ShowFailure both end in ShowText, which brings the progress
 * part into view; each Show hides that part again.
 */
#include "ui/ScreenBlocker.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ScreenBlocker);

platform::Ref<ScreenBlocker> ScreenBlocker::Instance;

void ScreenBlocker::Awake() {
    Instance = this;
    GenericPanel::Awake();
    animator = GetComponent<platform::Animator>();
}

void ScreenBlocker::Reflect(platform::Reflector& r) {
    GenericPanel::Reflect(r);
    r.Field("progress", progress);
    r.Field("progressFill", progressFill);
    r.Field("progressText", progressText);
}

void ScreenBlocker::Show(Action onCompleted) {
    if (progress)
        progress->SetActive(false);  // until there is something to wait for
    GenericPanel::Show(std::move(onCompleted));
}

void ScreenBlocker::ShowProgress(const platform::DownloadProgress& download) {
    if (progressFill)
        progressFill->fillAmount = download.Fraction();
    // Rounded down, so 100% appears only once the fraction reaches 1: 0.996 still reads 99%.
    ShowText(
        fmt::format(fmt::runtime(LOADING_TEXT), static_cast<int>(std::floor(download.Fraction() * 100))));
}

void ScreenBlocker::ShowFailure() {
    if (progressFill)
        progressFill->fillAmount = 0;
    ShowText(FAILED_TEXT);
}

void ScreenBlocker::ShowText(const std::string& text) {
    if (progress && !progress->ActiveSelf())
        progress->SetActive(true);
    // Reports that come within the same whole percent leave the text untouched.
    if (progressText && progressText->text != text)
        progressText->SetText(text);
}

void ScreenBlocker::Hide(Action onCompleted) {
    // A blocker that cannot fade would cover the game for good: without an animator it goes at once.
    if (!animator) {
        GenericPanel::Hide(std::move(onCompleted));
        return;
    }
    animator->SetTrigger("fadeout");
    // The base Hide waits for the fade, since running it now would take the content away before
    // the animation could be seen. The callback owns onCompleted, which thus outlives this call.
    Utils::DelayedCall(this, FADE_OUT_SECONDS,
                       [this, onCompleted = std::move(onCompleted)] { GenericPanel::Hide(onCompleted); });
}

}  // namespace quibblo
