#pragma once
// ScreenBlocker: the panel that covers the screen while the stage is rebuilt for horror mode. It is
// shown at once and hidden with its "fadeout" animation: its content stays up for the 0.3 s the fade
// takes, then goes. The component sits on an object that stays active; only its content is switched.
// While the horror stage's files are still coming in (the page downloads them), it shows how far they
// are with a ring, or that they did not come.
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/files/AssetDownloads.h"
#include "ui/GenericPanel.h"

namespace platform {
class Animator;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

class ScreenBlocker : public GenericPanel {
public:
    PLATFORM_COMPONENT(ScreenBlocker)

    static constexpr float FADE_OUT_SECONDS = 0.3f;

    static constexpr const char* LOADING_TEXT = "The lights are going out... {0}%";
    static constexpr const char* FAILED_TEXT = "The dark stage could not be downloaded";

    /// The blocker created last; the game has one.
    static platform::Ref<ScreenBlocker> Instance;

    /// Shown over the cover while files come in; may be absent.
    platform::Ref<platform::GameObject> progress;
    /// A ring filled by the part received; may be absent.
    platform::Ref<platform::Image> progressFill;
    /// What is going on; may be absent.
    platform::Ref<platform::Text> progressText;

    /// Shows where a download the cover waits for stands.
    void ShowProgress(const platform::DownloadProgress& download);
    /// Says that what the cover waited for did not come.
    void ShowFailure();

    /// The base Show: the cover is up at once.
    void Show(Action onCompleted = {}) override;
    /// Starts the fade-out and hides the content FADE_OUT_SECONDS later (then calls onCompleted, as the
    /// base Hide does). Without an animator the content goes at once.
    void Hide(Action onCompleted = {}) override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;

private:
    void ShowText(const std::string& text);

    platform::Ref<platform::Animator> animator;
};

}  // namespace quibblo
