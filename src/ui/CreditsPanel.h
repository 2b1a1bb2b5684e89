#pragma once
// CreditsPanel: the game's credits and the licences of what it ships: the DejaVu fonts it draws its text
// with and the FluidR3 GM sound font its loops are rendered from. One page shows at a time, chosen by its
// tab; the credits page opens with the panel. Its web links are link labels (ClickableText): a click, or
// Return on one, opens it through the engine's URL opener.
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
    /// Shows page `index` (its tab's), the others hidden.
    void ShowPage(std::size_t index);
    std::size_t CurrentPage() const { return page; }

    /// The tab of the page shown is drawn in this colour (under its hover and press tints), so that the
    /// player sees where they are.
    platform::Color selectedTabColor{0.72f, 0.58f, 0.5f, 1.0f};

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;

private:
    /// tabs[i] shows pages[i].
    std::vector<platform::Ref<platform::Button>> tabs;
    std::vector<platform::Ref<platform::GameObject>> pages;
    std::size_t page = 0;
    platform::Color tabColor = platform::Color::White();  // the tabs' own colour
};

}  // namespace quibblo
