/*
 * Lays the library's packs out on pages of reused cards, behind a fixed first page. ShowPage does
 * the main work: it settles the page number, switches both sets of cards and dresses each visible
 * pack card, and the arrows call it with a neighbouring page. ChoosePackCard goes the other way,
 * turning the current page and a card's place into a library index for the event.
 */
#include "ui/PackShelf.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "packs/PackLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(PackShelf);

namespace {

// A label shown as a Text on the object, or with a drop shadow as two (its children Label and Shadow): a
// pack's own words (its name) as they are, or the shelf's (format, with the pack's words in values).
void SetLabel(platform::GameObject* label, const std::string& text, std::string_view format = {},
              const std::vector<std::string>& values = {}) {
    if (!label)
        return;
    auto set = [&](platform::Text* t) {
        // An empty format means the words are the pack's own, so translation is switched off for
        // them.
        t->translate = !format.empty();
        if (format.empty())
            t->SetText(text);
        else
            t->SetTextFormat(format, values);
    };
    // The object's own Text and those of its direct children all get the same words, which keeps a
    // label and its shadow alike.
    if (auto* t = label->GetComponent<platform::Text>())
        set(t);
    for (std::size_t i = 0; i < label->ChildCount(); ++i)
        if (auto* t = label->GetChild(i)->GetComponent<platform::Text>())
            set(t);
}

}  // namespace

void PackShelf::Reflect(platform::Reflector& r) {
    r.Field("stageCards", stageCards);
    r.Field("packCards", packCards);
    r.Field("cardStep", cardStep);
    r.Field("previousButton", previousButton);
    r.Field("nextButton", nextButton);
}

PackLibrary* PackShelf::Library() const {
    return GetWorld().GetService<PackLibrary>();
}

int PackShelf::PageCount() const {
    const PackLibrary* packs = Library();
    const int count = packs ? static_cast<int>(packs->Count()) : 0;
    // Rounds up to whole pages after the first: 0 packs give 1 + 2 / 3 = 1 page, 3 packs give 1 +
    // 5 / 3 = 2, and 4 packs give 1 + 6 / 3 = 3.
    return 1 + (count + CARDS_PER_PAGE - 1) / CARDS_PER_PAGE;
}

void PackShelf::Start() {
    // Each handler captures the card's place on the page, not a pack, because the same button
    // stands for another pack on another page. Wiring it once is therefore enough.
    for (std::size_t i = 0; i < packCards.size(); ++i)
        if (packCards[i])
            packCards[i]->onClick.Add(this, [this, i] { ChoosePackCard(static_cast<int>(i)); });
    if (previousButton)
        previousButton->onClick.Add(this, [this] { ShowPage(page - 1); });
    if (nextButton)
        nextButton->onClick.Add(this, [this] { ShowPage(page + 1); });
    ShowPage(0);
}

void PackShelf::ShowPage(int p) {
    // Clamping here lets the arrows ask for the page before or after without checking. PageCount
    // is at least 1, so the upper bound never falls below 0.
    page = std::clamp(p, 0, PageCount() - 1);
    for (platform::Ref<platform::GameObject>& card : stageCards)
        if (card)
            card->SetActive(page == 0);
    const PackLibrary* packs = Library();
    // With 5 packs, page 2 starts at pack 3 and shows min(3, 5 - 3) = 2 cards. The subtraction
    // cannot wrap, because the clamped page holds at least one pack.
    const std::size_t first = page > 0 ? static_cast<std::size_t>(page - 1) * CARDS_PER_PAGE : 0;
    const std::size_t shown =
        page > 0 && packs ? std::min<std::size_t>(CARDS_PER_PAGE, packs->Count() - first) : 0;
    for (std::size_t i = 0; i < packCards.size(); ++i) {
        if (!packCards[i])
            continue;
        platform::GameObject& card = packCards[i]->GetGameObject();
        card.SetActive(i < shown);
        if (i >= shown)
            continue;
        // Spreads the visible cards evenly around x = 0: at a step of 520, three cards stand at
        // -520, 0 and 520, and two at -260 and 260.
        card.GetTransform().anchoredPosition.x =
            (static_cast<float>(i) - static_cast<float>(shown - 1) / 2.0f) * cardStep;
        DressCard(*packCards[i], first + i);
    }
    if (previousButton)
        previousButton->GetGameObject().SetActive(page > 0);
    if (nextButton)
        nextButton->GetGameObject().SetActive(page < PageCount() - 1);
}

// ShowPage calls this only when there is a library and with an index below its count, so neither
// is checked again here. A new caller must keep to that.
void PackShelf::DressCard(platform::Button& card, std::size_t index) {
    const StagePack& pack = Library()->Pack(index);
    platform::GameObject& g = card.GetGameObject();
    SetLabel(g.Find("Name"), pack.manifest.name);
    SetLabel(g.Find("Author"), "", platform::TrNoop("by {0}"), {pack.manifest.author});
    platform::GameObject* picture = g.Find("Picture");
    platform::Image* image = picture ? picture->GetComponent<platform::Image>() : nullptr;
    auto* assets = GetWorld().GetService<platform::Assets>();
    // front() needs a pack with at least one background.
    if (image && assets)
        image->sprite = assets->Load<platform::Sprite>(pack.backgrounds.front());
    if (picture && assets)
        DressCast(*picture, pack, *assets);
}

void PackShelf::DressCast(platform::GameObject& picture, const StagePack& pack, platform::Assets& assets) {
    // Three of its performers stand in the picture, as on our stages' cards: the first, the middle one and
    // the last; a pack of two leaves the middle place empty, a pack of one fills only it.
    const std::size_t n = pack.performers.size();
    // With five performers this picks 0, 2 and 4; with four it picks 0, 1 and 3, as (4 - 1) / 2
    // rounds down.
    const std::array<std::optional<std::size_t>, CAST> cast =
        n >= CAST ? std::array<std::optional<std::size_t>, CAST>{0, (n - 1) / 2, n - 1}
        : n == 2  ? std::array<std::optional<std::size_t>, CAST>{0, std::nullopt, 1}
                  : std::array<std::optional<std::size_t>, CAST>{std::nullopt, 0, std::nullopt};
    for (std::size_t place = 0; place < CAST; ++place) {
        // Places count from 0, but the objects' names count from 1.
        platform::GameObject* guy = picture.Find("Guy " + std::to_string(place + 1));
        if (!guy)
            continue;
        guy->SetActive(cast[place].has_value());
        if (!cast[place])
            continue;
        const StagePack::Character& art = pack.performers[*cast[place]].art;
        // The middle one sings.
        const StagePack::Layer mouth = place == 1 ? StagePack::MOUTH_OPEN : StagePack::MOUTH_CLOSED;
        const std::pair<const char*, StagePack::Layer> layers[] = {{"Body", StagePack::BODY},
                                                                   {"Eyes", StagePack::EYES},
                                                                   {"Pupils", StagePack::PUPILS},
                                                                   {"Mouth", mouth},
                                                                   {"Accessory", StagePack::ACCESSORY}};
        for (const auto& [name, layer] : layers) {
            platform::GameObject* part = guy->Find(name);
            platform::Image* image = part ? part->GetComponent<platform::Image>() : nullptr;
            if (!image)
                continue;
            part->SetActive(!art[layer].empty());
            // The sprite is cleared as well as hidden, so a reused card does not hold on to a
            // layer of the pack it showed before.
            image->sprite = art[layer].empty() ? nullptr : assets.Load<platform::Sprite>(art[layer]);
        }
    }
}

// Undoes the paging of ShowPage: card 1 on page 2 is pack (2 - 1) * 3 + 1 = 4. The first page has
// no packs, and its formula would give a negative index for a card, so it is turned away first.
void PackShelf::ChoosePackCard(int card) {
    if (page == 0)
        return;
    onPackChosen.Invoke((page - 1) * CARDS_PER_PAGE + card);
}

}  // namespace quibblo
