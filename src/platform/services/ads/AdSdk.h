#pragma once
// AdSdk: the advertising mediation SDK as the game uses it. Privacy flags first, then InitializeSdk; the
// result arrives through onInitialized. Each full-screen format has one shared instance; banner and
// native views are made on request and belong to whoever made them.
//
// Every event reaches the game on the main thread, inside a tick, never inside the call that caused it.
// The World holds the SDK as a service: world.GetService<AdSdk>().
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/services/ads/AdError.h"
#include "platform/services/ads/BannerView.h"
#include "platform/services/ads/FullScreenAd.h"
#include "platform/services/ads/NativeView.h"

namespace platform {

class AdSdk {
public:
    virtual ~AdSdk() = default;

    /// The SDK has finished starting: success, or failure with an error. An error comes in both cases.
    Event<bool, const AdError&> onInitialized;

    /// The user is a child under children's privacy rules: nothing personalised, ever.
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    /// The user consents to the processing of personal data.
    virtual void SetHasUserConsent(bool consent) = 0;
    /// The user's data must not be sold.
    virtual void SetDoNotSell(bool doNotSell) = 0;
    /// Starts the SDK with the flags set so far (the application's key is in its own configuration).
    virtual void InitializeSdk() = 0;

    /// The user's age as the SDK knows it; 0 when it does not.
    virtual int UserAge() const = 0;
    /// The SDK's label for log lines; it ends with a blank.
    virtual const std::string& LogTag() const = 0;

    virtual FullScreenAd& Interstitial() = 0;
    virtual FullScreenAd& Rewarded() = 0;
    virtual FullScreenAd& RewardedInterstitial() = 0;
    virtual FullScreenAd& AppOpen() = 0;

    /// A new banner view, not yet loaded, to be placed at the position (AdPosition flags).
    virtual std::unique_ptr<BannerView> CreateBanner(BannerSize size, int position) = 0;
    /// A new native view, not yet loaded: position flags, then offsets and size in the SDK's units.
    virtual std::unique_ptr<NativeView> CreateNative(int position, float x, float y, float width,
                                                     float height) = 0;

    /// The SDK's own screen that lists its state.
    virtual void ShowDebugger() = 0;
};

}  // namespace platform
