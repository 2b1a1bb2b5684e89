#include "platform/services/ads/DesktopBannerView.h"

#include <fmt/format.h>

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

DesktopBannerView::DesktopBannerView(DesktopAdSdk& s, int i, BannerSize z, int p)
    : sdk(&s), id(i), size(z), position(p) {}

DesktopBannerView::~DesktopBannerView() {
    if (sdk)
        sdk->Forget(*this);
}

void DesktopBannerView::Load() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("banner-load");
    if (loading)
        return;
    loading = true;
    hidden = false;
    const bool initialised = sdk->IsInitialized();
    const bool filled = sdk->GetMode() != DesktopAdSdk::Mode::NO_FILL;
    const int self = id;
    DesktopAdSdk* owner = sdk;
    // The view may be gone when the answer comes: it is looked up again by its id.
    sdk->After(initialised ? sdk->LoadDelay() : sdk->AnswerDelay(0.2), [owner, self, initialised, filled] {
        if (DesktopBannerView* view = owner->FindBanner(self))
            view->FinishLoad(initialised, filled);
    });
}

void DesktopBannerView::FinishLoad(bool initialised, bool filled) {
    loading = false;
    if (!initialised || !filled) {
        sdk->TraceEvent("banner", "load-failed");
        onLoadFailed.Invoke(
            *this, initialised ? AdError{204, "No fill"} : AdError{-1, "The SDK is not initialised"});
        return;
    }
    loaded = true;
    if (!hidden)
        sdk->Overlay().ShowBanner(id, size, position, sdk->PrivacyLine());
    sdk->TraceEvent("banner", "loaded");
    onLoaded.Invoke(*this);
}

void DesktopBannerView::Hide() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("banner-hide");
    hidden = true;
    sdk->Overlay().Remove(id);
}

void DesktopBannerView::Destroy() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("banner-destroy");
    destroyed = true;
    sdk->Overlay().Remove(id);
    sdk->Forget(*this);
    sdk = nullptr;
}

void DesktopBannerView::Tapped() {
    if (!IsOnScreen())
        return;
    DesktopAdSdk* owner = sdk;
    const int self = id;
    // The player visits the advertiser and comes back a moment later.
    const double opened = sdk->AnswerDelay(0.1);
    sdk->After(opened, [owner, self] {
        if (DesktopBannerView* view = owner->FindBanner(self)) {
            owner->TraceEvent("banner", "opened");
            view->onOpened.Invoke(*view);
        }
    });
    sdk->After(opened + 1.0, [owner, self] {
        if (DesktopBannerView* view = owner->FindBanner(self)) {
            owner->TraceEvent("banner", "closed");
            view->onClosed.Invoke(*view);
        }
    });
}

std::string DesktopBannerView::Describe() const {
    const TestAdOverlay::Size dp = TestAdOverlay::BannerSizeDp(size);
    return fmt::format(
        R"({{"id": {}, "size": {}, "position": {}, "width": {}, "height": {}, "loaded": {}, "hidden": {}}})",
        id, static_cast<int>(size), position, dp.width, dp.height, loaded, hidden);
}

}  // namespace platform
