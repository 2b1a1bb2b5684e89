/*
 * Hands a loaded native view's rectangle, colour and texts to the overlay under its id.
 */
#include "platform/services/ads/DesktopNativeView.h"

#include "platform/services/ads/DesktopAdSdk.h"

namespace platform {

void DesktopNativeView::ShowTestAd() {
    Sdk()->Overlay().ShowNative(Id(), position, offset, size, background, placement, LoadedPrivacyLine());
}

}  // namespace platform
