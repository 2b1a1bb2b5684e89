/*
 * Asks on waking and at every update whether this World may write the user's data folder, and
 * shows the notice while it may not; SetActive is called only when the notice's state differs.
 */
#include "ui/SharedFolderNotice.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/services/UserFolders.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(SharedFolderNotice);

void SharedFolderNotice::Reflect(platform::Reflector& r) {
    r.Field("notice", notice);
}

void SharedFolderNotice::Awake() {
    Show();
}

void SharedFolderNotice::Update() {
    Show();
}

void SharedFolderNotice::Show() {
    const bool shown = !platform::UserFolders::MayWrite(GetWorld());
    if (notice && notice->ActiveSelf() != shown)
        notice->SetActive(shown);
}

}  // namespace quibblo
