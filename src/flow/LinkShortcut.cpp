#include "flow/LinkShortcut.h"

#include <fmt/format.h>

#include "common/PlayerSettings.h"
#include "flow/GameManager.h"
#include "mix/MixLibrary.h"
#include "mix/MixPlayer.h"
#include "mix/SafeModeCut.h"
#include "mix/SharedMixKeep.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/LinkNotice.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(LinkShortcut);

void LinkShortcut::Start() {
    StartTask(OpenWhenTheAgeIsKnown());
}

void LinkShortcut::Refuse(MixLink::Fault fault, const std::string& reason, const std::string& notice) {
    platform::Log::Error("Cannot open the shared mix: " + reason);
    if (auto* shown = GetWorld().FindObjectOfType<LinkNotice>())
        shown->Show(notice.empty() ? MixLink::Notice(fault) : notice);
}

platform::Routine LinkShortcut::OpenWhenTheAgeIsKnown() {
    co_await platform::WaitFrame{};  // the game manager shows the menu before its first frame
    platform::World& world = GetWorld();
    // A first visit asks the age before anything else; the answer may switch safe mode on.
    // A returning player's mix starts on the tick a --replay of it would.
    if (!PlayerSettings::KnownAge(world))
        co_await platform::WaitUntil{[&world] { return PlayerSettings::KnownAge(world).has_value(); }};
    if (opened.mix && PlayerSettings::IsSafeMode(world) && SafeModeCut::HasHorror(*opened.mix))
        opened = MixLink::Opened{
            std::nullopt, MixLink::Fault::HORROR,
            "it holds horror (" + SafeModeCut::Of(*opened.mix).Describe() + "), and safe mode is on"};
    if (!opened.mix) {
        Refuse(opened.fault, opened.reason);
    } else if (!opened.mix->packId.empty() &&
               !(GameManager::Instance() && GameManager::Instance()->PackOfMix(*opened.mix))) {
        Refuse(
            MixLink::Fault::NOT_A_MIX,
            fmt::format("it is a mix of the stage pack \"{0}\", which is not installed", opened.mix->packId),
            fmt::format("This mix needs the stage pack \"{0}\", which is not installed.",
                        opened.mix->packId));
    } else {
        // The page fetches a stage's files when it is first wanted; the desktop has them all.
        platform::AssetDownloads& downloads = platform::AssetDownloads::Of(world);
        const std::string group = "stage" + std::to_string(opened.mix->stage);
        if (opened.mix->packId.empty() && !downloads.IsReady(group)) {
            downloads.Fetch(group);
            co_await platform::WaitUntil{[&downloads, group] {
                const platform::DownloadState state = downloads.Progress(group).state;
                return state == platform::DownloadState::READY || state == platform::DownloadState::FAILED;
            }};
        }
        if (opened.mix->packId.empty() && !downloads.IsReady(group))
            Refuse(MixLink::Fault::NONE, "the stage's files could not be downloaded",
                   "The stage could not be downloaded: check the connection and open the link again.");
        else
            Play(*opened.mix);
    }
    world.Destroy(&GetGameObject());
}

void LinkShortcut::Play(const MixFile& mix) {
    MixPlayer* player = GameManager::Instance() ? GameManager::Instance()->PlayMix(mix) : nullptr;
    if (!player) {
        Refuse(MixLink::Fault::NOT_A_MIX, "the game has no stage to play it on");
        return;
    }
    platform::Log::Info("Shared mix => playing a mix of {0}, {1}", MixLibrary::StageName(mix),
                        MixLibrary::Clock(mix.LengthSeconds()));
    player->quitWhenFinished = quitWhenPlayed;
    if (player->playOwnButton)
        if (auto* label = player->playOwnButton->GetGameObject().GetComponentInChildren<platform::Text>())
            label->SetText(MAKE_YOUR_OWN);
    // Nothing of it is kept unless the player asks, by the Keep button beside the bar (a stage may have
    // none). It stays once the mix has played, for one who listened to the end, and goes when the player
    // makes their own; leaving takes it with the stage.
    if (platform::GameObject* keep = player->GetGameObject().Find("KeepButton")) {
        keep->AddComponent<SharedMixKeep>()->mix = mix;
        keep->SetActive(true);
        if (player->playOwnButton)
            player->playOwnButton->onClick.Add(keep, [button = platform::Ref<platform::GameObject>(keep)] {
                if (button)
                    button->SetActive(false);
            });
    }
}

}  // namespace quibblo
