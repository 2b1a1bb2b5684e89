#pragma once
// DesktopAdView: what the stand-in ad SDK's banner and native views share (see DesktopAdSdk.h): an id
// by which late answers find the view again, a load answered after the SDK's load delay, hiding and
// destroying, and nothing at all once the SDK has gone.
#include <string>
#include <string_view>

#include "platform/services/ads/AdError.h"

namespace platform {

class DesktopAdSdk;

class DesktopAdView {
public:
    /// kind names the view in the trace: "banner" or "native".
    DesktopAdView(DesktopAdSdk& sdk, int id, const char* kind);
    /// Takes the view off the screen and out of the SDK, if the SDK is still there.
    virtual ~DesktopAdView();
    DesktopAdView(const DesktopAdView&) = delete;
    DesktopAdView& operator=(const DesktopAdView&) = delete;

    int Id() const { return id; }
    bool IsLoaded() const { return loaded; }
    /// Loaded and neither hidden nor destroyed.
    bool IsOnScreen() const { return loaded && !hidden && !destroyed; }
    /// The privacy line (DesktopAdSdk::PrivacyLine) in force when the loaded ad was asked for: what its
    /// test ad says, whatever the flags are now. Empty before the first load.
    const std::string& LoadedPrivacyLine() const { return loadedPrivacy; }
    /// The SDK is going away: from now on the view does nothing.
    void Detach() { sdk = nullptr; }

protected:
    /// Asks for an ad (the trace's arguments say for what); a load in flight is answered once.
    void LoadView(std::string_view traceArguments = {});
    void HideView();
    void DestroyView();
    /// The SDK, or null once it has gone or the view was destroyed.
    DesktopAdSdk* Sdk() const { return destroyed ? nullptr : sdk; }
    bool IsHidden() const { return hidden; }

    /// Puts the view's test ad on the screen.
    virtual void ShowTestAd() = 0;
    virtual void RaiseLoaded() = 0;
    virtual void RaiseLoadFailed(const AdError& error) = 0;

private:
    void FinishLoad(bool initialised, bool filled, const std::string& privacyLine);

    DesktopAdSdk* sdk;
    int id;
    const char* kind;
    bool loading = false;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    std::string loadedPrivacy;
};

}  // namespace platform
