#include "platform/services/ads/DesktopNativeView.h"

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

DesktopNativeView::DesktopNativeView(DesktopAdSdk& s, int i, int p, Vector2 o, Vector2 z)
    : sdk(&s), id(i), position(p), offset(o), size(z) {}

DesktopNativeView::~DesktopNativeView() {
    if (sdk)
        sdk->Forget(*this);
}

void DesktopNativeView::SetBackgroundColor(float red, float green, float blue, float alpha) {
    background = Color{red, green, blue, alpha};
}

void DesktopNativeView::SetPlacement(const std::string& name) {
    placement = name;
}

void DesktopNativeView::Load() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("native-load", placement);
    if (loading)
        return;
    loading = true;
    hidden = false;
    const bool initialised = sdk->IsInitialized();
    const bool filled = sdk->GetMode() != DesktopAdSdk::Mode::NO_FILL;
    DesktopAdSdk* owner = sdk;
    const int self = id;
    const std::string asked = placement;
    sdk->After(initialised ? sdk->LoadDelay() : sdk->AnswerDelay(0.2),
               [owner, self, initialised, filled, asked] {
                   if (DesktopNativeView* view = owner->FindNative(self))
                       view->FinishLoad(initialised, filled, asked);
               });
}

void DesktopNativeView::FinishLoad(bool initialised, bool filled, const std::string& loadedPlacement) {
    loading = false;
    if (!initialised || !filled) {
        sdk->TraceEvent("native", "load-failed");
        onLoadFailed.Invoke(
            *this, initialised ? AdError{204, "No fill"} : AdError{-1, "The SDK is not initialised"});
        return;
    }
    loaded = true;
    if (!hidden) {
        sdk->Overlay().ShowNative(id, position, offset, size, background, loadedPlacement,
                                  sdk->PrivacyLine());
    }
    sdk->TraceEvent("native", "loaded");
    onLoaded.Invoke(*this);
}

void DesktopNativeView::Hide() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("native-hide");
    hidden = true;
    sdk->Overlay().Remove(id);
}

void DesktopNativeView::Destroy() {
    if (!sdk || destroyed)
        return;
    sdk->Trace("native-destroy");
    destroyed = true;
    sdk->Overlay().Remove(id);
    sdk->Forget(*this);
    sdk = nullptr;
}

}  // namespace platform
