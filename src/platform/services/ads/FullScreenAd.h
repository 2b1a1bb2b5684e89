#pragma once
// FullScreenAd: the ad SDK's one shared instance of a full-screen format (interstitial, rewarded,
// rewarded interstitial, app-open). Every event reaches its subscribers on the main thread, inside a
// tick and never inside the call that caused it, with the instance itself as the first argument.
//
// A shown ad reports, in this order: opening, opened (or open failed instead), earned (rewarded kinds,
// once the reward is due), closed. Loads report loaded or load failed.
//
// An ad is chosen under the privacy flags in force when its load starts and keeps them: a load asked for
// while one is ready leaves that one as it is. After new flags, Drop and Load bring one under them.
#include <string>

#include "platform/core/Event.h"
#include "platform/services/ads/AdError.h"

namespace platform {

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    Event<FullScreenAd&> onLoaded;
    Event<FullScreenAd&, const AdError&> onLoadFailed;
    Event<FullScreenAd&> onOpening;
    Event<FullScreenAd&> onOpened;
    Event<FullScreenAd&, const AdError&> onOpenFailed;
    Event<FullScreenAd&> onClosed;
    /// Rewarded kinds only: the player has watched long enough for the reward.
    Event<FullScreenAd&> onEarned;

    /// When set, the SDK itself loads again some time after a load has failed.
    virtual void SetAutoRetry(bool enabled) = 0;
    /// Starts loading one ad; answered by loaded or load failed.
    virtual void Load() = 0;
    /// An ad is ready to be shown.
    virtual bool IsLoaded() const = 0;
    /// Lets go of the ready ad, or of the load in flight (its answer never comes) and of a pending
    /// automatic retry. An ad on the screen is not touched. Nothing is reported.
    virtual void Drop() = 0;
    /// Shows the loaded ad over the game; without one, open failed follows.
    virtual void Show() = 0;
    /// The same, with a placement name passed on with the show.
    virtual void Show(const std::string& placement) = 0;
};

}  // namespace platform
