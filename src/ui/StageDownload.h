#pragma once
// StageDownload: a stage card's download. What draws a stage (its pictures, envelopes and bonus loops) may
// not be on the device yet (the browser page fetches it when the stage is first picked): the card then
// shows a bar that fills as it comes in, and once every file is there it raises onReady, which the menu
// answers by opening the stage; its performers' clips come in behind the open stage (see Stage).
// A download that fails says so on the card, and picking the card again tries again.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/files/AssetDownloads.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

class StageDownload : public platform::Component {
public:
    PLATFORM_COMPONENT(StageDownload)

    static constexpr const char* FAILED_TEXT = platform::TrNoop("Download failed: tap to try again");

    /// The stage's group of files ("stage1"); empty: nothing to download.
    std::string group;
    /// Shown while the files come in; may be absent.
    platform::Ref<platform::GameObject> progressBar;
    /// Filled by the part received; may be absent.
    platform::Ref<platform::Image> progressFill;
    /// Shown with the label (its backing); may be absent.
    platform::Ref<platform::GameObject> status;
    /// "Loading 42%", or the failure; may be absent.
    platform::Ref<platform::Text> statusText;

    /// Raised once, at the tick the files of a download the card asked for are all there.
    platform::Event<> onReady;

    /// True when the stage's files are all on the device.
    bool IsReady() const;
    /// Starts the download, or starts it again after a failure, and shows it on the card.
    void Fetch();
    /// True from Fetch until the files are there (a failure included: the card still says so).
    bool IsWaiting() const { return waiting; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    /// Follows the download while the card waits for it.
    void Update() override;

private:
    void ShowProgress(const platform::DownloadProgress& progress);
    void ShowNothing();
    platform::AssetDownloads& Downloads() const;

    bool waiting = false;
    // What the card shows, so that its label is written only when it changes.
    platform::DownloadState shownState = platform::DownloadState::NOT_STARTED;
    int shownPercent = -1;
};

}  // namespace quibblo
