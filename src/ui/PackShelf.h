#pragma once
// PackShelf: the main menu's pages of stages. The first page shows our three stages; each page after it
// shows up to three of the stage packs the game found (the World's PackLibrary), on cards with the pack's
// first background and three of its performers, its name and its author. The page arrows are there only when
// there are packs, each one only where it leads somewhere. Pressing a pack's card raises onPackChosen with
// the pack's index in the library; the main menu starts it.
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Assets;
class Button;
class GameObject;
}  // namespace platform

namespace quibblo {

class PackLibrary;
class StagePack;

class PackShelf : public platform::Component {
public:
    PLATFORM_COMPONENT(PackShelf)

    /// Pack cards a page.
    static constexpr int CARDS_PER_PAGE = 3;

    /// The index of the chosen pack in the library.
    platform::Event<int> onPackChosen;

    /// Our three stages' cards: the first page.
    std::vector<platform::Ref<platform::GameObject>> stageCards;
    /// The pack cards of a page, each a button with a "Picture" image and "Name" and "Author" labels
    /// (a label is a Text on the object, or on its children "Label" and "Shadow").
    std::vector<platform::Ref<platform::Button>> packCards;
    /// The distance between the centres of neighbouring cards; a page of fewer cards keeps them centred.
    float cardStep = 520;
    platform::Ref<platform::Button> previousButton;
    platform::Ref<platform::Button> nextButton;

    int Page() const { return page; }
    /// 1 with no packs; one more for each CARDS_PER_PAGE packs begun.
    int PageCount() const;
    /// Shows page p (0 is our stages'), clamped to the pages there are.
    void ShowPage(int p);

    void Reflect(platform::Reflector& r) override;

protected:
    /// Wires the cards and the arrows, and shows the first page.
    void Start() override;

private:
    void ChoosePackCard(int card);
    /// Puts pack `index` on a card: its first background with three of its performers, its name and author.
    void DressCard(platform::Button& card, std::size_t index);
    /// Gives the picture's "Guy 1" to "Guy 3" (each with the layers Body, Eyes, Pupils, Mouth and
    /// Accessory) the art of the pack's performers; a place or layer the pack cannot fill is hidden.
    void DressCast(platform::GameObject& picture, const StagePack& pack, platform::Assets& assets);
    static constexpr std::size_t CAST = 3;
    PackLibrary* Library() const;

    int page = 0;
};

}  // namespace quibblo
