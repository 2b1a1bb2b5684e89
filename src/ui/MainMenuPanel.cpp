/*
 * Starts a stage or a pack from the menu, and shares the game. StartStage either fetches a missing
 * download and remembers the stage as waiting, or goes on to GoToStage; when a download reports
 * ready, HandleStageReady tries the waiting stage again. Packs go straight to GoToStage, which
 * makes the stage and then hides the menu, unless no stage came of it. Sharing uses the Android
 * bridge when there is one, otherwise the share service, with a short notice when the text was
 * copied.
 */
#include "ui/MainMenuPanel.h"

#include "common/PlayerSettings.h"
#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/services/AndroidBridge.h"
#include "platform/services/ShareService.h"
#include "platform/ui/Button.h"
#include "ui/PackShelf.h"
#include "ui/StageDownload.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MainMenuPanel);

void MainMenuPanel::Reflect(platform::Reflector& r) {
    GenericPanel::Reflect(r);
    r.Field("stage1Button", stage1Button);
    r.Field("stage2Button", stage2Button);
    r.Field("stage4Button", stage4Button);
    r.Field("shareButton", shareButton);
    r.Field("stage1Download", stage1Download);
    r.Field("stage2Download", stage2Download);
    r.Field("stage4Download", stage4Download);
    r.Field("shareNotice", shareNotice);
    r.Field("packShelf", packShelf);
}

void MainMenuPanel::Awake() {
    GenericPanel::Awake();
    animator = GetComponent<platform::Animator>();
    if (shareNotice)
        shareNotice->SetActive(false);
}

void MainMenuPanel::Start() {
    stage1Button->onClick.Add(this, [this] { StartStage(1); });
    stage2Button->onClick.Add(this, [this] { StartStage(2); });
    stage4Button->onClick.Add(this, [this] { StartStage(4); });
    if (shareButton)
        shareButton->onClick.Add(this, &MainMenuPanel::ShareGame);
    if (packShelf)
        packShelf->onPackChosen.Add(this, &MainMenuPanel::StartPack);
    // A stage without a download object gets no handler here, and StartStage starts it at once.
    for (int stage : {1, 2, 4})
        if (StageDownload* download = DownloadOf(stage))
            download->onReady.Add(this, [this, stage] { HandleStageReady(stage); });
}

StageDownload* MainMenuPanel::DownloadOf(int stage) const {
    switch (stage) {
        case 1:
            return stage1Download.Get();
        case 2:
            return stage2Download.Get();
        case 4:
            return stage4Download.Get();
        default:
            return nullptr;
    }
}

void MainMenuPanel::StartStage(int stage) {
    StageDownload* download = DownloadOf(stage);
    if (download && !download->IsReady()) {
        // Only the latest press waits: with 2 and then 4 pressed and both still to fetch, stage 2
        // becoming ready starts nothing, and stage 4 starts when it is ready.
        waitingStage = stage;
        download->Fetch();
        return;
    }
    GoToStage([stage](GameManager& gameManager) { gameManager.StartNewStage(stage); });
}

void MainMenuPanel::HandleStageReady(int stage) {
    // A download can finish after the menu has gone; it must not pull the player into a stage
    // then.
    if (stage != waitingStage || !isShown())
        return;
    StartStage(stage);
}

void MainMenuPanel::StartPack(int pack) {
    GoToStage(
        [pack](GameManager& gameManager) { gameManager.StartPackStage(static_cast<std::size_t>(pack)); });
}

// Stages and packs both pass here, so either choice also cancels a stage still waiting for its
// download; 0 matches none of the stages.
void MainMenuPanel::GoToStage(const std::function<void(GameManager&)>& makeStage) {
    // The stage is made before the menu goes, in the same click; the menu has no exit animation.
    waitingStage = 0;
    GameManager* gameManager = GameManager::Instance();
    if (gameManager) {
        makeStage(*gameManager);
        if (!gameManager->CurrentStage())
            return;  // no stage could be made (its error is logged): the player stays on the menu
    }
    Hide();
}

void MainMenuPanel::Show(Action onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    if (!animator)
        return;
    // With reduced motion the entrance fades in instead of dropping and popping.
    if (animator->HasParameter("reducedMotion"))
        animator->SetBool("reducedMotion", PlayerSettings::IsReducedMotion(GetWorld()));
    // The trigger comes after the flag, so that the animator already knows which entrance to play.
    animator->SetTrigger("show");
}

// Without a translator the fixed message is used as it stands.
std::string MainMenuPanel::ShareMessage() const {
    if (!GetWorld().GetService<platform::Translator>())
        return SHARE_MESSAGE;
    return platform::Tr(GetWorld(), SHARE_TEXT);
}

void MainMenuPanel::ShareGame() {
    if (GetWorld().GetService<platform::AndroidBridge>()) {
        ShareOnAndroid(ShareMessage(), SHARE_URL);
        return;
    }
    const std::string text = ShareMessage() + "\n" + SHARE_URL;
    if (platform::ShareService::Of(GetWorld()).ShareText(text) == platform::ShareResult::COPIED)
        ShowShareNotice();
}

// Builds an ACTION_SEND intent through the bridge and starts it from the current activity. It
// needs the bridge service, which ShareGame has found before it calls this.
void MainMenuPanel::ShareOnAndroid(const std::string& message, const std::string& url) {
    platform::AndroidBridge& bridge = *GetWorld().GetService<platform::AndroidBridge>();
    const std::string text = message + "\n" + url;
    const platform::JavaObject intentClass = bridge.GetClass("android.content.Intent");
    const platform::JavaObject intent = bridge.NewObject("android.content.Intent", {});
    bridge.CallObjectMethod(intent, "setAction", {bridge.GetStaticStringField(intentClass, "ACTION_SEND")});
    bridge.CallObjectMethod(intent, "setType", {std::string("text/plain")});
    bridge.CallObjectMethod(intent, "putExtra",
                            {bridge.GetStaticStringField(intentClass, "EXTRA_TEXT"), text});
    bridge.CallVoidMethod(bridge.CurrentActivity(), "startActivity", {intent});
}

void MainMenuPanel::ShowShareNotice() {
    if (!shareNotice)
        return;
    shareNotice->SetActive(true);
    // Each showing takes the next number, and its delayed call hides the notice only while that
    // number is the latest, so a second copy keeps the notice up for its own full time.
    const int showing = ++shareNotices;
    Utils::DelayedCall(this, SHARE_NOTICE_SECONDS, [this, showing] {
        if (showing == shareNotices && shareNotice)
            shareNotice->SetActive(false);
    });
}

}  // namespace quibblo
