#pragma once
// BannerView: a banner ad view that the ad SDK places on the screen once an ad has loaded into it. Its
// events reach their subscribers on the main thread, inside a tick, with the view as the first argument.
#include <string>

#include "platform/core/Event.h"
#include "platform/services/ads/AdError.h"

namespace platform {

/// The banner size kinds, by number.
enum class BannerSize { STANDARD = 0, LARGE = 1, IAB_MEDIUM_RECTANGLE = 2, SMART = 3, ADAPTIVE = 4 };

/// Screen alignment flags of ad views, combined with bitwise or (top centre is TOP | CENTER_HORIZONTAL, 10).
struct AdPosition {
    static constexpr int LEFT = 1;
    static constexpr int CENTER_HORIZONTAL = 2;
    static constexpr int RIGHT = 4;
    static constexpr int TOP = 8;
    static constexpr int CENTER_VERTICAL = 16;
    static constexpr int BOTTOM = 32;
};

class BannerView {
public:
    virtual ~BannerView() = default;

    Event<BannerView&> onLoaded;
    Event<BannerView&, const AdError&> onLoadFailed;
    /// The player opened the ad (tapped it).
    Event<BannerView&> onOpened;
    Event<BannerView&, const AdError&> onOpenFailed;
    /// The player came back from the opened ad.
    Event<BannerView&> onClosed;

    /// Requests an ad; once one has loaded the view is on screen at its position.
    virtual void Load() = 0;
    /// Takes the view off the screen.
    virtual void Hide() = 0;
    /// Removes the view for good; it does nothing afterwards.
    virtual void Destroy() = 0;
    /// A JSON text describing the view.
    virtual std::string Describe() const = 0;
};

}  // namespace platform
