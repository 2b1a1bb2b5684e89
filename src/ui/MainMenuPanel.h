#pragma once
// MainMenuPanel: the menu screen from which the player picks one of the three stages or shares the
// game. The game manager shows it at start and whenever the player leaves a stage; a stage button
// starts its stage and hides the menu in the same click. Every show plays the entrance animation
// (the trigger "show").
//
// A stage whose files are not on the device yet (the browser page downloads them) first fetches them on
// its card (StageDownload); the stage the player picked last opens once its files are in.
//
// Sharing sends the fixed message, a line feed and the game's store link: through the Android share
// intent where the platform has an Android bridge, and otherwise the desktop's way (the clipboard, with
// a short notice on the menu that the text was copied).
#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/i18n/Tr.h"
#include "ui/GenericPanel.h"

namespace platform {
class Animator;
}

namespace quibblo {

class GameManager;
class PackShelf;
class StageDownload;

class MainMenuPanel : public GenericPanel {
public:
    PLATFORM_COMPONENT(MainMenuPanel)

    /// The message as the game first had it, in Simplified Chinese: what a Chinese player sends (the
    /// translation of SHARE_TEXT), and what a World with no Translator sends.
    static constexpr const char* SHARE_MESSAGE = "嘿！查看鼓点奇遇记...";
    /// The message in English, translated for the player's language.
    static constexpr const char* SHARE_TEXT =
        platform::TrNoop("Hey! Come and make music with me in Quibblo!");
    /// The message in the player's language.
    std::string ShareMessage() const;
    /// The game's page in the Android store.
    static constexpr const char* SHARE_URL =
        "https://play.google.com/store/apps/details?id=com.Tessarine.Quibblo";
    /// How long the desktop's "copied" notice stays up.
    static constexpr float SHARE_NOTICE_SECONDS = 2.5f;

    /// The base Show, then the entrance animation.
    void Show(Action onCompleted = {}) override;
    /// Shares the message and the link: the Android share intent, or the desktop's clipboard.
    void ShareGame();

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    /// Wires the stage buttons and the share button.
    void Start() override;

    platform::Ref<platform::Button> stage1Button;
    platform::Ref<platform::Button> stage2Button;
    platform::Ref<platform::Button> stage4Button;
    platform::Ref<platform::Button> shareButton;
    /// The downloads of the three stages' files, on their cards; each may be absent (nothing to fetch).
    platform::Ref<StageDownload> stage1Download;
    platform::Ref<StageDownload> stage2Download;
    platform::Ref<StageDownload> stage4Download;
    /// The pages of stage packs after our three stages; may be absent.
    platform::Ref<PackShelf> packShelf;
    /// Shown for a moment when the desktop has put the share text on the clipboard; may be absent.
    platform::Ref<platform::GameObject> shareNotice;

private:
    /// Opens the stage, or fetches its files first: it opens when they are in, unless another was picked.
    void StartStage(int stage);
    /// A card's files are in: its stage opens if it is the one the player is waiting for.
    void HandleStageReady(int stage);
    StageDownload* DownloadOf(int stage) const;
    /// The stage of the stage pack at that index of the library, as a stage button does.
    void StartPack(int pack);
    /// Makes a stage through the game manager and hides the menu, unless no stage could be made.
    void GoToStage(const std::function<void(GameManager&)>& makeStage);
    /// The Android share intent with the text message + "\n" + url, through the engine's bridge.
    void ShareOnAndroid(const std::string& message, const std::string& url);
    void ShowShareNotice();

    platform::Ref<platform::Animator> animator;
    int shareNotices = 0;
    int waitingStage = 0;  // the stage picked whose files are coming in; 0: none  // the notice's latest
                           // showing, so that an older one does not hide it early
};

}  // namespace quibblo
