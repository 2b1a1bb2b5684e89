#pragma once
// CreditsPanel: the game's credits and the licences of what it ships: the DejaVu fonts it draws its text
// with and the FluidR3 GM sound font its loops are rendered from. One page shows at a time, chosen by its
// tab; the credits page opens with the panel. A licence too long for one page at the size of the rest of
// the text runs over several pages of its tab, turned by the next and previous buttons. Its web links are
// link labels (ClickableText): a click, or Return on one, opens it through the engine's URL opener.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace quibblo {

class CreditsPanel : public PopUpPanel {
public:
    PLATFORM_COMPONENT(CreditsPanel)

    /// Shows the panel on its first page.
    void Show(Action onCompleted = {}) override;
    /// Shows page `index`, the others hidden, its tab drawn selected.
    void ShowPage(std::size_t index);
    /// The page after (or before) the one shown, within its tab.
    void TurnPage(bool forward);
    std::size_t CurrentPage() const { return page; }

    /// The tab of the page shown is drawn in this colour (under its hover and press tints), so that the
    /// player sees where they are.
    platform::Color selectedTabColor{0.72f, 0.58f, 0.5f, 1.0f};

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;

private:
    /// The tab a page belongs to.
    std::size_t TabOf(std::size_t page) const;
    /// The first page of tab i, and the one after its last.
    std::size_t FirstPage(std::size_t tab) const;
    std::size_t EndPage(std::size_t tab) const;

    std::vector<platform::Ref<platform::Button>> tabs;
    std::vector<platform::Ref<platform::GameObject>> pages;
    /// tabPages[i]: the first of tab i's pages, which run to the next tab's first; empty: tabs[i] shows
    /// pages[i].
    std::vector<int> tabPages;
    /// Turn the pages of a tab that has more than one; shown only then. May be absent.
    platform::Ref<platform::Button> nextPageButton;
    platform::Ref<platform::Button> previousPageButton;
    std::size_t page = 0;
    platform::Color tabColor = platform::Color::White();  // the tabs' own colour
};

}  // namespace quibblo
