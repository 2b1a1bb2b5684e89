/*
 * Connects a row template's labels, buttons and mark to this component, and fills the two labels
 * with a mix's title and detail, each passed through CleanName under the same length limit.
 */
#include "ui/MixListRow.h"

#include "platform/core/GameObject.h"
#include "platform/core/NameText.h"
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
    r.Field("deleteButton", deleteButton);
    r.Field("renameButton", renameButton);
    r.Field("shareButton", shareButton);
    r.Field("safeModeMark", safeModeMark);
}

void MixListRow::Show(std::string_view title, std::string_view detail) {
    // Room for a row's line and more: the text is cut on the screen, not here.
    constexpr std::size_t MOST = 400;
    // The labels are checked separately, so a row with only one of them still shows that one.
    if (titleText)
        titleText->SetText(platform::CleanName(title, MOST));
    if (detailText)
        detailText->SetText(platform::CleanName(detail, MOST));
}

}  // namespace quibblo
