#pragma once
// MixListRow: one kept mix in the "My mixes" list, as its row template lays it out: the stage's name, when
// it was made and how long it lasts (or why it cannot be played), and its play, export, share and delete
// buttons. In safe mode a mix that holds horror carries a mark: it plays, and becomes a song, without it.
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace quibblo {

class MixListRow : public platform::Component {
public:
    PLATFORM_COMPONENT(MixListRow)

    platform::Ref<platform::Text> titleText;
    platform::Ref<platform::Text> detailText;
    platform::Ref<platform::Button> playButton;
    platform::Ref<platform::Button> exportButton;
    /// Deletes the mix (the list offers an undo for a few seconds); may be absent.
    platform::Ref<platform::Button> deleteButton;
    /// Shares the mix as a link; may be absent.
    platform::Ref<platform::Button> shareButton;
    /// Over the title: renames the mix; may be absent.
    platform::Ref<platform::Button> renameButton;
    /// Shown in safe mode on a mix that holds horror; may be absent.
    platform::Ref<platform::GameObject> safeModeMark;

    void Reflect(platform::Reflector& r) override;
    /// Shows a mix's title and detail, each as one line that reads one way (CleanName): the stage's name
    /// and the file's name come from outside.
    void Show(std::string_view title, std::string_view detail);
};

}  // namespace quibblo
