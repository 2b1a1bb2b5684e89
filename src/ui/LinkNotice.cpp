/*
 * Shows a text on the menu and takes it down again by a delayed call; a running count ties each
 * delayed call to the Show that made it.
 */
#include "ui/LinkNotice.h"

#include "common/Utils.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(LinkNotice);

void LinkNotice::Reflect(platform::Reflector& r) {
    r.Field("notice", notice);
    r.Field("noticeText", noticeText);
}

void LinkNotice::Awake() {
    if (notice)
        notice->SetActive(false);
}

void LinkNotice::Show(const std::string& text) {
    if (noticeText)
        noticeText->SetText(text);
    if (!notice)
        return;
    notice->SetActive(true);
    // A later notice is not cut short by an earlier one's end.
    const int showing = ++showings;
    // Shown at 0 s and again at 4 s: the call at 6 s finds 1 against 2 and does nothing, the one
    // at 10 s hides.
    Utils::DelayedCall(this, NOTICE_SECONDS, [this, showing] {
        if (showing == showings && notice)
            notice->SetActive(false);
    });
}

bool LinkNotice::IsShowing() const {
    return notice && notice->ActiveSelf();
}

}  // namespace quibblo
