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

namespace {

// The tab's picture. Its button may not have woken yet (the panel's content stays inactive until the first
// Show), so the picture is found the way the button finds it.
platform::Graphic* TabGraphic(const platform::Ref<platform::Button>& tab) {
    if (!tab)
        return nullptr;
    if (platform::Graphic* g = tab->targetGraphic.Get())
        return g;
    return tab->GetComponent<platform::Graphic>();
}

}  // namespace

void CreditsPanel::Start() {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]) {
            if (platform::Graphic* g = TabGraphic(tabs[i]); g && i != page)
                tabColor = g->color;
            tabs[i]->onClick.Add(this, [this, i] { ShowPage(i); });
        }
    ShowPage(page);
}

void CreditsPanel::ShowPage(std::size_t index) {
    if (index >= pages.size())
        return;
    page = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i])
            pages[i]->SetActive(i == index);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (platform::Graphic* g = TabGraphic(tabs[i]))
            g->color = i == index ? selectedTabColor : tabColor;
}

void CreditsPanel::Show(Action onCompleted) {
    ShowPage(0);
    PopUpPanel::Show(std::move(onCompleted));
}

}  // namespace quibblo
