#pragma once
// DesktopBannerView: a banner view of the stand-in ad SDK (see DesktopAdSdk.h). Loaded, it shows a test
// banner at its position until it is hidden or destroyed; a tap on it opens and closes it as a network's
// banner reports a visit to the advertiser.
#include <string>

#include "platform/services/ads/BannerView.h"

namespace platform {

class DesktopAdSdk;

class DesktopBannerView : public BannerView {
public:
    DesktopBannerView(DesktopAdSdk& sdk, int id, BannerSize size, int position);
    /// Takes the banner off the screen, if the SDK is still there.
    ~DesktopBannerView() override;

    void Load() override;
    void Hide() override;
    void Destroy() override;
    std::string Describe() const override;

    int Id() const { return id; }
    BannerSize Size() const { return size; }
    int Position() const { return position; }
    bool IsLoaded() const { return loaded; }
    /// Loaded and neither hidden nor destroyed.
    bool IsOnScreen() const { return loaded && !hidden && !destroyed; }

    /// The player tapped the test banner.
    void Tapped();
    /// The SDK is going away: from now on the view does nothing.
    void Detach() { sdk = nullptr; }

private:
    void FinishLoad(bool initialised, bool filled);

    DesktopAdSdk* sdk;
    int id;
    BannerSize size;
    int position;
    bool loading = false;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
};

}  // namespace platform
