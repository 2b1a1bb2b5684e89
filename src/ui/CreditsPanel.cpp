/*
 * Switches between pages by activating one and recolouring the tabs to match; the tab clicks,
 * Start and Show all go through ShowPage.
 */
#include "ui/CreditsPanel.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(CreditsPanel);

void CreditsPanel::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("tabs", tabs);
    r.Field("pages", pages);
    r.Field("selectedTabColor", selectedTabColor);
}

void CreditsPanel::Start() {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]) {
            // Read ahead of the ShowPage call below, which paints over it. The last tab with a
            // graphic decides the one colour used for every unselected tab.
            if (platform::Graphic* g = tabs[i]->targetGraphic.Get())
                tabColor = g->color;
            tabs[i]->onClick.Add(this, [this, i] { ShowPage(i); });
        }
    ShowPage(page);
}

void CreditsPanel::ShowPage(std::size_t index) {
    // An index past the last page leaves the current page and tab colours unchanged.
    if (index >= pages.size())
        return;
    page = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i])
            pages[i]->SetActive(i == index);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (platform::Graphic* g = tabs[i] ? tabs[i]->targetGraphic.Get() : nullptr)
            g->color = i == index ? selectedTabColor : tabColor;
}

void CreditsPanel::Show(Action onCompleted) {
    // The page is set before the panel opens, so the one left from last time does not appear.
    ShowPage(0);
    PopUpPanel::Show(std::move(onCompleted));
}

}  // namespace quibblo
