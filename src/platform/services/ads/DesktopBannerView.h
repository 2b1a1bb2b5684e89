#pragma once
// DesktopBannerView: a banner view of the stand-in ad SDK (see DesktopAdSdk.h). Loaded, it shows a test
// banner at its position until it is hidden or destroyed; a tap on it opens and closes it as a network's
// banner reports a visit to the advertiser.
#include <string>

#include "platform/services/ads/BannerView.h"
#include "platform/services/ads/DesktopAdView.h"

namespace platform {

class DesktopBannerView : public BannerView, public DesktopAdView {
public:
    DesktopBannerView(DesktopAdSdk& sdk, int id, BannerSize size, int position)
        : DesktopAdView(sdk, id, "banner"), size(size), position(position) {}

    void Load() override { LoadView(); }
    void Hide() override { HideView(); }
    void Destroy() override { DestroyView(); }
    std::string Describe() const override;

    /// The player tapped the test banner.
    void Tapped();

protected:
    void ShowTestAd() override;
    void RaiseLoaded() override { onLoaded.Invoke(*this); }
    void RaiseLoadFailed(const AdError& error) override { onLoadFailed.Invoke(*this, error); }

private:
    BannerSize size;
    int position;
};

}  // namespace platform
