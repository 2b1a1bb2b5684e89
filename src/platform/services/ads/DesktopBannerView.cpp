/*
 * Draws a loaded banner through the SDK's overlay and turns a tap into an opened and then a closed
 * event. Both events are delayed tasks of the SDK that look the view up again by its id.
 */
#include "platform/services/ads/DesktopBannerView.h"

#include <fmt/format.h>

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

void DesktopBannerView::ShowTestAd() {
    Sdk()->Overlay().ShowBanner(Id(), size, position, LoadedPrivacyLine());
}

void DesktopBannerView::Tapped() {
    if (!IsOnScreen() || !Sdk())
        return;
    DesktopAdSdk* owner = Sdk();
    const int self = Id();
    // Keeps the SDK and the id, not the view: a view that is gone before the answer, even through
    // its own onOpened handler, is not found and gets no further event.
    auto report = [owner, self](const char* kind, bool opened) {
        return [owner, self, kind, opened] {
            auto* view = dynamic_cast<DesktopBannerView*>(owner->FindView(self));
            if (!view)
                return;
            owner->TraceEvent("banner", kind);
            if (opened)
                view->onOpened.Invoke(*view);
            else
                view->onClosed.Invoke(*view);
        };
    };
    // The player visits the advertiser and comes back a moment later.
    const double opened = owner->AnswerDelay(0.1);
    owner->After(opened, report("opened", true));
    owner->After(opened + 1.0, report("closed", false));
}

std::string DesktopBannerView::Describe() const {
    const TestAdOverlay::Size dp = TestAdOverlay::BannerSizeDp(size);
    // rfind from position 0 is a prefix test: "Not personalised (no consent)" and the empty line
    // before the first load both give false.
    return fmt::format(
        R"({{"id": {}, "size": {}, "position": {}, "width": {}, "height": {}, "loaded": {}, "hidden": {}, )"
        R"("personalised": {}}})",
        Id(), static_cast<int>(size), position, dp.width, dp.height, IsLoaded(), IsHidden(),
        LoadedPrivacyLine().rfind("Personalised", 0) == 0);
}

}  // namespace platform
