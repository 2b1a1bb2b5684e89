#pragma once
// DesktopNativeView: a native view of the stand-in ad SDK (see DesktopAdSdk.h): once loaded, a test ad
// card in its rectangle, on its background colour, naming its placement.
#include <string>

#include "platform/core/Math.h"
#include "platform/services/ads/NativeView.h"

namespace platform {

class DesktopAdSdk;

class DesktopNativeView : public NativeView {
public:
    /// The rectangle is in reference canvas units (a 1920x1080 screen's pixels), offset from the
    /// position's corner or edge toward the middle of the screen.
    DesktopNativeView(DesktopAdSdk& sdk, int id, int position, Vector2 offset, Vector2 size);
    ~DesktopNativeView() override;

    void SetBackgroundColor(float red, float green, float blue, float alpha) override;
    void SetPlacement(const std::string& name) override;
    void Load() override;
    void Hide() override;
    void Destroy() override;

    int Id() const { return id; }
    const std::string& Placement() const { return placement; }
    bool IsOnScreen() const { return loaded && !hidden && !destroyed; }
    void Detach() { sdk = nullptr; }

private:
    void FinishLoad(bool initialised, bool filled, const std::string& loadedPlacement);

    DesktopAdSdk* sdk;
    int id;
    int position;
    Vector2 offset;
    Vector2 size;
    Color background = Color::White();
    std::string placement;
    bool loading = false;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
};

}  // namespace platform
