#pragma once
// NativeView: an ad view of the SDK's own layout in a rectangle of the screen, loaded by placement name.
// Its events reach their subscribers on the main thread, inside a tick, with the view as the first
// argument.
#include <string>

#include "platform/core/Event.h"
#include "platform/services/ads/AdError.h"

namespace platform {

class NativeView {
public:
    virtual ~NativeView() = default;

    Event<NativeView&> onLoaded;
    Event<NativeView&, const AdError&> onLoadFailed;

    /// The colour behind the ad, each part from 0 to 1.
    virtual void SetBackgroundColor(float red, float green, float blue, float alpha) = 0;
    /// Passed on to the SDK with the next load.
    virtual void SetPlacement(const std::string& placement) = 0;
    virtual void Load() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

}  // namespace platform
