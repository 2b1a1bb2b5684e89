#include "platform/services/ads/DesktopAdView.h"

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

DesktopAdView::DesktopAdView(DesktopAdSdk& s, int i, const char* k) : sdk(&s), id(i), kind(k) {}

DesktopAdView::~DesktopAdView() {
    if (sdk)
        sdk->Forget(*this);
}

void DesktopAdView::LoadView(std::string_view traceArguments) {
    if (!Sdk())
        return;
    sdk->Trace(std::string(kind) + "-load", traceArguments);
    if (loading)
        return;
    loading = true;
    hidden = false;  // a load brings the view back on the screen
    const bool initialised = sdk->IsInitialized();
    const bool filled = sdk->GetMode() != DesktopAdSdk::Mode::NO_FILL;
    DesktopAdSdk* owner = sdk;
    const int self = id;
    // The view may be gone when the answer comes: it is looked up again by its id. The ad is picked for
    // the flags of the request.
    sdk->After(initialised ? sdk->LoadDelay() : sdk->AnswerDelay(0.2),
               [owner, self, initialised, filled, privacy = sdk->PrivacyLine()] {
                   if (DesktopAdView* view = owner->FindView(self))
                       view->FinishLoad(initialised, filled, privacy);
               });
}

void DesktopAdView::FinishLoad(bool initialised, bool filled, const std::string& privacyLine) {
    loading = false;
    if (!initialised || !filled) {
        sdk->TraceEvent(kind, "load-failed");
        RaiseLoadFailed(initialised ? AdError{204, "No fill"} : AdError{-1, "The SDK is not initialised"});
        return;
    }
    loaded = true;
    loadedPrivacy = privacyLine;
    if (!hidden)
        ShowTestAd();
    sdk->TraceEvent(kind, "loaded");
    RaiseLoaded();
}

void DesktopAdView::HideView() {
    if (!Sdk())
        return;
    sdk->Trace(std::string(kind) + "-hide");
    hidden = true;
    sdk->Overlay().Remove(id);
}

void DesktopAdView::DestroyView() {
    if (!Sdk())
        return;
    sdk->Trace(std::string(kind) + "-destroy");
    destroyed = true;
    // Forget needs the pointer, so it is cleared last; the destructor then skips a second Forget.
    sdk->Forget(*this);
    sdk = nullptr;
}

}  // namespace platform
