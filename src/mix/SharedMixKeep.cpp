/*
 * Keeps a shared mix on the disk when its button is clicked. Start ties the click to Keep, which
 * writes the mix through MixLibrary and then marks the button as done. The kept flag is set only
 * after the write succeeded, so a press that kept nothing can be repeated.
 */
#include "mix/SharedMixKeep.h"

#include "mix/MixLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/UserFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(SharedMixKeep);

void SharedMixKeep::Start() {
    if (auto* button = GetGameObject().GetComponent<platform::Button>())
        button->onClick.Add(this, &SharedMixKeep::Keep);
}

void SharedMixKeep::Keep() {
    if (kept)
        return;
    platform::World& world = GetWorld();
    const std::filesystem::path folder = MixLibrary::Folder(world);
    if (folder.empty() || !platform::UserFolders::MayWrite(world)) {
        platform::Log::Info("Shared mix => not kept: this copy of the game keeps no mixes");
        return;
    }
    // Works on a copy, so that the time filled in below does not reach the shared mix itself.
    MixFile keep = mix;
    if (keep.created.empty())
        keep.created = MixLibrary::Now();
    std::string error;
    const std::optional<std::filesystem::path> path = MixLibrary::Keep(folder, keep, error);
    if (!path) {
        platform::Log::Error(error);
        return;
    }
    kept = true;
    platform::Log::Info("Shared mix => kept as " + path->string());
    if (auto* label = GetGameObject().GetComponentInChildren<platform::Text>())
        label->SetText(KEPT);
    if (auto* button = GetGameObject().GetComponent<platform::Button>())
        button->interactable = false;
}

}  // namespace quibblo
