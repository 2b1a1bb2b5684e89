/*
 * Keeps one page of a tabbed panel active at a time. Start hooks up the tabs and turning buttons,
 * and their clicks, like Show, end in ShowPage, which records the index in page, switches the page
 * objects, recolours the tabs and sets the turning buttons. FirstPage and EndPage give a tab's
 * pages as a half-open range, and TabOf searches those ranges to get back from a page to its tab.
 */
#include "ui/CreditsPanel.h"

#include <algorithm>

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
    r.Field("tabPages", tabPages);
    r.Field("nextPageButton", nextPageButton);
    r.Field("previousPageButton", previousPageButton);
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
            // The tab's index is captured by value, and its first page is worked out at the click.
            tabs[i]->onClick.Add(this, [this, i] { ShowPage(FirstPage(i)); });
        }
    if (nextPageButton)
        nextPageButton->onClick.Add(this, [this] { TurnPage(true); });
    if (previousPageButton)
        previousPageButton->onClick.Add(this, [this] { TurnPage(false); });
    ShowPage(page);
}

std::size_t CreditsPanel::FirstPage(std::size_t tab) const {
    if (tabPages.empty())
        return tab;
    // A tab past the list starts after the last page, which gives the last listed tab its end:
    // with tabPages {0, 1, 4} and 6 pages, tab 2 runs from 4 up to 6.
    if (tab >= tabPages.size())
        return pages.size();
    return static_cast<std::size_t>(std::clamp(tabPages[tab], 0, static_cast<int>(pages.size())));
}

std::size_t CreditsPanel::EndPage(std::size_t tab) const {
    if (tabPages.empty())
        return std::min(tab + 1, pages.size());
    // If the next entry is lower than this one the range comes out empty, not reversed, so the
    // unsigned subtraction in ShowPage cannot wrap.
    return std::max(FirstPage(tab), FirstPage(tab + 1));
}

std::size_t CreditsPanel::TabOf(std::size_t index) const {
    for (std::size_t t = 0; t < tabs.size(); ++t)
        if (index >= FirstPage(t) && index < EndPage(t))
            return t;
    return tabs.size();
}

void CreditsPanel::TurnPage(bool forward) {
    const std::size_t tab = TabOf(page);
    if (tab >= tabs.size())
        return;
    if (forward && page + 1 < EndPage(tab))
        ShowPage(page + 1);
    else if (!forward && page > FirstPage(tab))
        ShowPage(page - 1);
}

void CreditsPanel::ShowPage(std::size_t index) {
    if (index >= pages.size())
        return;
    page = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i])
            pages[i]->SetActive(i == index);
    // For a page in no tab this is tabs.size(), which matches no i, so no tab is drawn selected.
    const std::size_t tab = TabOf(index);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (platform::Graphic* g = TabGraphic(tabs[i]))
            g->color = i == tab ? selectedTabColor : tabColor;
    // The turning buttons only where there is somewhere to turn to.
    const bool turns = tab < tabs.size() && EndPage(tab) - FirstPage(tab) > 1;
    if (nextPageButton)
        nextPageButton->GetGameObject().SetActive(turns && index + 1 < EndPage(tab));
    if (previousPageButton)
        previousPageButton->GetGameObject().SetActive(turns && index > FirstPage(tab));
}

void CreditsPanel::Show(Action onCompleted) {
    ShowPage(0);
    PopUpPanel::Show(std::move(onCompleted));
}

}  // namespace quibblo
