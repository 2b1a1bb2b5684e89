#include "ui/MixListRow.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixListRow);

void MixListRow::Reflect(platform::Reflector& r) {
    r.Field("titleText", titleText);
    r.Field("detailText", detailText);
    r.Field("playButton", playButton);
    r.Field("exportButton", exportButton);
    r.Field("safeModeMark", safeModeMark);
}

}  // namespace quibblo
