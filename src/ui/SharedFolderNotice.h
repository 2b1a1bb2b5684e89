#pragma once
// SharedFolderNotice: says on the menu that the game is open twice on the same data folder (a second
// launch, a second tab), so that this copy keeps nothing, neither settings nor mixes, while the other is
// open. It shows its notice for as long as that lasts: a copy that takes the folder over hides it.
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class GameObject;
}

namespace quibblo {

class SharedFolderNotice : public platform::Component {
public:
    PLATFORM_COMPONENT(SharedFolderNotice)

    /// Shown while another copy of the game writes the data folder.
    platform::Ref<platform::GameObject> notice;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Show();
};

}  // namespace quibblo
