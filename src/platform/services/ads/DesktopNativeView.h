#pragma once
// DesktopNativeView: a native view of the stand-in ad SDK (see DesktopAdSdk.h): once loaded, a test ad
// card in its rectangle, on its background colour, naming its placement.
#include <string>

#include "platform/core/Math.h"
#include "platform/services/ads/DesktopAdView.h"
#include "platform/services/ads/NativeView.h"

namespace platform {

class DesktopNativeView : public NativeView, public DesktopAdView {
public:
    /// The rectangle is in reference canvas units (a 1920x1080 screen's pixels), offset from the
    /// position's edges toward the middle of the screen.
    DesktopNativeView(DesktopAdSdk& sdk, int id, int position, Vector2 offset, Vector2 size)
        : DesktopAdView(sdk, id, "native"), position(position), offset(offset), size(size) {}

    void SetBackgroundColor(float red, float green, float blue, float alpha) override {
        background = Color{red, green, blue, alpha};
    }
    void SetPlacement(const std::string& name) override { placement = name; }
    void Load() override { LoadView(placement); }
    void Hide() override { HideView(); }
    void Destroy() override { DestroyView(); }

protected:
    void ShowTestAd() override;
    void RaiseLoaded() override { onLoaded.Invoke(*this); }
    void RaiseLoadFailed(const AdError& error) override { onLoadFailed.Invoke(*this, error); }

private:
    int position;
    Vector2 offset;
    Vector2 size;
    Color background = Color::White();
    std::string placement;
};

}  // namespace platform
