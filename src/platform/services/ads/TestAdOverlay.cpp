/*
 * Builds the test ads and the debugger screen as UI objects under one root canvas, made on first
 * use. Banner and native views are kept in a list by id, while the full-screen ad and the debugger
 * have one place each; showing something first takes down what stood in its place. Presses go out
 * through the handlers, and the overlay itself does not close anything on a press. The setters for
 * the reward and the debugger text change labels already built and do nothing when there are none.
 */
#include "platform/services/ads/TestAdOverlay.h"

#include <algorithm>
#include <string_view>

#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/media/Font.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform {

// The privacy lines the ad service gives (DesktopAdSdk::PrivacyLine), each listed whole for the
// translators: a label shows them in the player's language.
[[maybe_unused]] constexpr const char* PRIVACY_LINES[] = {
    TrNoop("Personalised (consent given)"),
    TrNoop("Not personalised (child-directed)"),
    TrNoop("Not personalised (no consent)"),
    TrNoop("Not personalised (do not sell)"),
    TrNoop("Not personalised (child-directed, no consent)"),
    TrNoop("Not personalised (child-directed, do not sell)"),
    TrNoop("Not personalised (no consent, do not sell)"),
    TrNoop("Not personalised (child-directed, no consent, do not sell)"),
};
// The kinds of full-screen ad (DesktopFullScreenAd::Title), put in "{0} test ad".
[[maybe_unused]] constexpr const char* AD_TITLES[] = {TrNoop("Interstitial"), TrNoop("Rewarded"),
                                                      TrNoop("Rewarded interstitial"), TrNoop("App open")};

namespace {

// Splits 0xRRGGBB into parts from 0 to 1: 0xFFC233 gives red 1, green 194/255 or about 0.76, and
// blue 51/255 or 0.2. Alpha is not part of the number.
constexpr Color Rgb(unsigned rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

constexpr Color INK = Rgb(0x1E2436);
constexpr Color MUTED_INK = Rgb(0x5A6275);
constexpr Color BADGE = Rgb(0xFFC233);
constexpr Color BACKDROP = Rgb(0x141A2B);
constexpr Vector2 CANVAS{1920, 1080};
constexpr float DP = TestAdOverlay::UNITS_PER_DP;

// The anchor (and pivot) of an ad view's position flags: the flagged edge, the middle without a flag.
Vector2 AnchorOf(int position) {
    // TOP with LEFT gives {0, 1}, RIGHT alone {1, 0.5}. If opposite flags are both set, LEFT wins
    // over RIGHT and TOP over BOTTOM.
    Vector2 a{0.5f, 0.5f};
    if (position & AdPosition::LEFT)
        a.x = 0;
    else if (position & AdPosition::RIGHT)
        a.x = 1;
    if (position & AdPosition::TOP)
        a.y = 1;
    else if (position & AdPosition::BOTTOM)
        a.y = 0;
    return a;
}

// The small builders every test ad is made of. All take the World's assets when it has any; a World
// without them (tests) gets plain rectangles and no text drawing, with the same objects and names.
class Builder {
public:
    // assets is null in a World without that service, so it is tested before each use below.
    explicit Builder(World& world) : world(world), assets(world.GetService<Assets>()) {}

    GameObject* Box(GameObject& parent, std::string name, Vector2 anchor, Vector2 pos, Vector2 size,
                    Color color, std::string_view sprite = {}, bool catchesPointer = false) {
        GameObject* g = world.CreateGameObject(std::move(name), &parent);
        RectTransform& t = g->GetTransform();
        // One point serves as both anchors and the pivot, so the box keeps its given size and pos
        // is the distance from that point of the parent to the same point of the box. With {1, 1}
        // and {-40, -40} its top right corner lies 40 units inside the parent's.
        t.anchorMin = t.anchorMax = t.pivot = anchor;
        t.anchoredPosition = pos;
        t.sizeDelta = size;
        Image* image = g->AddComponent<Image>();
        image->color = color;
        // Off unless asked for, so a decoration such as the badge does not take the tap meant for
        // the banner under it.
        image->raycastTarget = catchesPointer;
        if (assets && !sprite.empty())
            image->sprite = assets->Load<Sprite>(sprite);
        return g;
    }
    GameObject* Fill(GameObject& parent, std::string name, Color color, std::string_view sprite = {},
                     bool catchesPointer = false) {
        GameObject* g =
            Box(parent, std::move(name), {0.5f, 0.5f}, {0, 0}, {0, 0}, color, sprite, catchesPointer);
        // Anchors spread over the whole parent with a sizeDelta of zero give the box the parent's
        // own size, whatever that is.
        g->GetTransform().anchorMin = {0, 0};
        g->GetTransform().anchorMax = {1, 1};
        return g;
    }
    // The callers below reckon pos from the middle of the parent to the middle of the label, so a
    // label meant to start at a left edge is given that edge plus half its width.
    Text* Label(GameObject& parent, std::string name, Vector2 pos, Vector2 size, std::string text,
                int fontSize, Color color, TextAnchor alignment = TextAnchor::MIDDLE_LEFT,
                bool bold = false) {
        GameObject* g = world.CreateGameObject(std::move(name), &parent);
        g->GetTransform().anchoredPosition = pos;
        g->GetTransform().sizeDelta = size;
        Text* label = g->AddComponent<Text>();
        label->text = std::move(text);
        label->fontSize = fontSize;
        label->color = color;
        label->alignment = alignment;
        label->raycastTarget = false;
        // One line that shrinks to fit, in any language (a label that wraps says so after).
        label->wrapping = false;
        // Six tenths of the size, but not below 12: 40 may shrink to 24, while 17 gives 10 and is
        // held at 12. Multiplying first matters, as 6 / 10 alone is 0 in whole numbers.
        label->minFontSize = std::max(12, fontSize * 6 / 10);
        if (assets && bold)
            label->font = assets->Load<Font>("fonts/DejaVuSans-Bold.ttf");
        return label;
    }
    // Applied to a finished label, since Label itself sets no font but the bold one. Without
    // assets the label comes back unchanged.
    Text* Monospace(Text* label) {
        if (assets)
            label->font = assets->Load<Font>("fonts/DejaVuSansMono.ttf");
        return label;
    }
    /// A "TEST AD" badge, its left edge at pos.x.
    void Badge(GameObject& parent, Vector2 pos, float scale = 1.0f) {
        // The box is placed by its middle, so half the width is added to pos.x. At a scale of 0.8
        // the badge is 168 units wide and its middle lies 84 to the right of pos.x.
        GameObject* badge = Box(parent, "TestAdBadge", {0.5f, 0.5f}, pos + Vector2{105 * scale, 0},
                                Vector2{210, 60} * scale, BADGE, "art/ads/badge.png");
        Label(*badge, "Label", {0, 0}, Vector2{210, 60} * scale, "TEST AD", static_cast<int>(30 * scale), INK,
              TextAnchor::MIDDLE_CENTER, true);
    }
    Button* Press(GameObject& g, const void* owner, std::function<void()> onClick) {
        Button* button = g.AddComponent<Button>();
        button->highlightedColor = Rgb(0xF2F2F2);
        button->pressedColor = Rgb(0xC8C8C8);
        button->onClick.Add(owner, std::move(onClick));
        return button;
    }

private:
    World& world;
    Assets* assets;
};

}  // namespace

// Sizes in dp, which ShowBanner multiplies by UNITS_PER_DP. The 50 dp of the standard size come to
// 150 canvas units, so SMART at 640 x 32 is 1920 x 96: the full width of the canvas.
TestAdOverlay::Size TestAdOverlay::BannerSizeDp(BannerSize size) {
    switch (size) {
        case BannerSize::STANDARD:
            return {320, 50};
        case BannerSize::LARGE:
            return {320, 100};
        case BannerSize::IAB_MEDIUM_RECTANGLE:
            return {300, 250};
        case BannerSize::SMART:
            return {640, 32};
        case BannerSize::ADAPTIVE:
            return {640, 50};
    }
    // Reached only by a value outside the enum, which is treated as the standard size.
    return {320, 50};
}

TestAdOverlay::TestAdOverlay(World& w, Handlers h) : world(w), handlers(std::move(h)) {}

TestAdOverlay::~TestAdOverlay() {
    // The banners, cards and screens are all built under the root, so taking it down removes them
    // together, along with the buttons whose callbacks hold this overlay.
    TakeDown(root);
}

GameObject& TestAdOverlay::Root() {
    // Tested at each use rather than built in the constructor: a game that shows no ad gets no
    // canvas. The canvas is kept across scene loads, so an ad stays up when the scene changes.
    if (!root) {
        GameObject* g = world.CreateGameObject("AdOverlay");
        g->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
        world.DontDestroyOnLoad(*g);
        root = g;
    }
    return *root;
}

// Takes the reference itself, not a copy, and empties it, so the caller's field no longer counts
// as shown. An empty reference is left alone, which lets the Hide methods and Remove run when
// nothing is up. The object is switched off before it is destroyed, so it is out of sight however
// late the World carries out the destruction.
void TestAdOverlay::TakeDown(Ref<GameObject>& object) {
    if (!object)
        return;
    object->SetActive(false);
    world.Destroy(object.Get());
    object = nullptr;
}

void TestAdOverlay::ShowBanner(int id, BannerSize size, int position, const std::string& privacyLine) {
    // A reloaded view comes with the same id; its old banner goes first, or two would lie on top
    // of each other.
    Remove(id);
    Builder b(world);
    const Size dp = BannerSizeDp(size);
    const Vector2 units{static_cast<float>(dp.width) * DP, static_cast<float>(dp.height) * DP};
    GameObject* banner = b.Box(Root(), "AdBanner", AnchorOf(position), {0, 0}, units, Color::White(),
                               "art/ads/banner.png", true);
    // A tap opens it; the keyboard never stops on an ad, as it never could on a phone's ad view.
    b.Press(*banner, this, [this, id] {
         if (handlers.onBannerTap)
             handlers.onBannerTap(id);
     })->navigable = false;
    // Everything scales with the banner's height: 150 units for the standard size.
    const float k = std::min(1.0f, units.y / 150.0f);
    // The standard banner is 960 x 150 units: k is 1, the badge starts at -450, the text at -450 +
    // 178.5 + 28 = -243.5, and 699.5 units are left for it before the margin of 24. SMART, 96
    // units high, has a k of 0.64, while taller banners stay at 1 and do not enlarge their texts.
    const float left = -units.x / 2 + 30 * k;
    b.Badge(*banner, {left, 0}, 0.85f * k);
    const float textLeft = left + 210 * 0.85f * k + 28 * k;
    const float textWidth = units.x / 2 - 24 * k - textLeft;
    // The title names the size in dp, not in canvas units.
    b.Label(*banner, "Title", {textLeft + textWidth / 2, 24 * k}, {textWidth, 56 * k}, "",
            static_cast<int>(40 * k), INK, TextAnchor::MIDDLE_LEFT, true)
        ->SetTextFormat(TrNoop("Test banner ad \xC2\xB7 {0}\xC3\x97{1}"),
                        {std::to_string(dp.width), std::to_string(dp.height)});
    // A banner has room for the verdict only, not its reasons.
    b.Label(*banner, "Privacy", {textLeft + textWidth / 2, -30 * k}, {textWidth, 44 * k},
            privacyLine.rfind("Personalised", 0) == 0
                ? TrNoop("Personalised \xC2\xB7 tapping it opens nothing")
                : TrNoop("Not personalised \xC2\xB7 tapping it opens nothing"),
            static_cast<int>(28 * k), MUTED_INK);
    views.push_back({id, banner});
}

void TestAdOverlay::ShowNative(int id, int position, Vector2 offset, Vector2 size, Color background,
                               const std::string& placement, const std::string& privacyLine) {
    Remove(id);
    Builder b(world);
    // For the top right corner the anchor is {1, 1}, so an offset of {40, 20} becomes {-40, -20}.
    // On an axis without a flag the anchor is 0.5 and the offset is used as given.
    const Vector2 anchor = AnchorOf(position);
    // The offset leads away from the anchored edges, toward the middle of the screen.
    const Vector2 inward{anchor.x > 0.5f ? -offset.x : offset.x, anchor.y > 0.5f ? -offset.y : offset.y};
    GameObject* card =
        b.Box(Root(), "AdNative", anchor, inward, size, background, "art/ads/native.png", true);
    // Weighted brightness decides the ink: a mid grey of 0.5 gives 0.5 and white text, while {1,
    // 0.8, 0.2} gives about 0.79 and dark text. The alpha of the background does not count.
    const bool dark = background.r * 0.3f + background.g * 0.59f + background.b * 0.11f < 0.6f;
    const Color ink = dark ? Color::White() : INK;
    const float inner = size.x - 48;
    // The badge and the two lines after it are measured from the top edge, the privacy line from
    // the bottom edge, so a taller card only widens the gap between them. In a card 400 units high
    // the title lies at 78, the placement at 28 and the privacy line at -140. The side margin is
    // 24, hence the 48 taken off for inner.
    b.Badge(*card, {-size.x / 2 + 24, size.y / 2 - 52}, 0.8f);
    b.Label(*card, "Title", {0, size.y / 2 - 122}, {inner, 52}, TrNoop("Native test ad"), 36, ink,
            TextAnchor::MIDDLE_LEFT, true);
    b.Label(*card, "Placement", {0, size.y / 2 - 172}, {inner, 40},
            placement.empty() ? TrNoop("No placement") : placement, 24, ink);
    Text* privacy = b.Label(*card, "Privacy", {0, -size.y / 2 + 60}, {inner, 80}, privacyLine, 24, ink,
                            TextAnchor::LOWER_LEFT);
    // The longest privacy lines list several reasons, so this label may break instead of only
    // shrinking.
    privacy->wrapping = true;
    views.push_back({id, card});
}

// Works in two steps: TakeDown empties the references of the matching entries, then the entries
// with empty references are erased. The list is therefore not changed while the loop walks it, and
// an unknown id takes nothing off the screen.
void TestAdOverlay::Remove(int id) {
    for (Shown& v : views)
        if (v.id == id)
            TakeDown(v.object);
    std::erase_if(views, [](const Shown& v) { return !v.object; });
}

bool TestAdOverlay::IsShown(int id) const {
    // An entry alone is not enough: its object must still be there too.
    return std::any_of(views.begin(), views.end(), [id](const Shown& v) { return v.id == id && v.object; });
}

void TestAdOverlay::ShowFullScreen(const std::string& title, bool rewarded, const std::string& placement,
                                   const std::string& privacyLine) {
    // Also clears the references to the reward bar and the caption. An ad without a reward builds
    // neither, so they stay empty and SetRewardProgress finds nothing to change.
    HideFullScreen();
    Builder b(world);
    // The backdrop takes every pointer event: the game under it is not touched while the ad is up.
    GameObject* screen =
        b.Box(Root(), "AdFullScreen", {0.5f, 0.5f}, {0, 0}, CANVAS, BACKDROP, "art/ads/backdrop.png", true);
    // The picture has its own colours; without it (no art) the plain backdrop colour stands in.
    if (Image* image = screen->GetComponent<Image>(); image->sprite)
        image->color = Color::White();
    fullScreen = screen;
    GameObject* card = BuildCard(*screen, title, rewarded, placement, privacyLine);
    if (rewarded)
        BuildRewardBar(*card);
    BuildCloseControl(*screen, rewarded);
}

GameObject* TestAdOverlay::BuildCard(GameObject& parent, const std::string& title, bool rewarded,
                                     const std::string& placement, const std::string& privacyLine) {
    Builder b(world);
    GameObject* card =
        b.Box(parent, "Card", {0.5f, 0.5f}, {0, -10}, {1180, 660}, Color::White(), "art/ads/card.png");
    b.Box(*card, "Showcase", {0.5f, 0.5f}, {-330, 16}, {420, 420}, Color::White(), "art/ads/showcase.png");
    // The text column runs from -80 to 520 with its middle at 220. The showcase picture ends at
    // -330 + 210 = -120, 40 units to its left, and the card's right edge is at 590. BuildRewardBar
    // repeats 220 and 600 as plain numbers, so a change to the column must be made there too.
    const float x0 = -80, width = 600;
    const float cx = x0 + width / 2;
    b.Badge(*card, {x0, 224});
    // The title is translated on its own before it goes into the translated pattern, so both parts
    // come out in the player's language.
    b.Label(*card, "Title", {cx, 136}, {width, 80}, "", 56, INK, TextAnchor::MIDDLE_LEFT, true)
        ->SetTextFormat(TrNoop("{0} test ad"), {std::string(TrText(world, title))});
    Text* body =
        b.Label(*card, "Body", {cx, 34}, {width, 110},
                TrNoop("Shown by the desktop ad stand-in. No ad network was asked and nothing was tracked."),
                30, MUTED_INK, TextAnchor::UPPER_LEFT);
    body->lineSpacing = 1.15f;
    const bool personalised = privacyLine.rfind("Personalised", 0) == 0;
    b.Box(*card, "PrivacyDot", {0.5f, 0.5f}, {x0 + 12, -64}, {24, 24},
          personalised ? Rgb(0x2EAD6B) : Rgb(0x3A7BD5), "art/ads/dot.png");
    // Moved right by 22 and narrowed by 44, the label starts at -36, clear of the dot, and still
    // ends at the column's right edge of 520.
    Text* privacy = b.Label(*card, "Privacy", {cx + 22, -83}, {width - 44, 70}, privacyLine, 28, INK,
                            TextAnchor::UPPER_LEFT);
    privacy->wrapping = true;
    if (!placement.empty())
        b.Label(*card, "Placement", {cx, -142}, {width, 44}, "", 26, MUTED_INK)
            ->SetTextFormat(TrNoop("Placement: {0}"), {placement});
    // The call to action and the reward bar use the same strip at the foot of the card, so a card
    // gets only one of them. The button box does not catch the pointer, so a tap on it goes to the
    // backdrop.
    if (!rewarded) {
        // A made-up call to action, as an ad has; it leads nowhere.
        GameObject* action = b.Box(*card, "CallToAction", {0.5f, 0.5f}, {x0 + 150, -236}, {300, 90},
                                   Rgb(0xE4572E), "art/ads/pill.png");
        b.Label(*action, "Label", {0, 2}, {300, 90}, TrNoop("Learn more"), 32, Color::White(),
                TextAnchor::MIDDLE_CENTER, true);
    }
    return card;
}

void TestAdOverlay::BuildRewardBar(GameObject& card) {
    Builder b(world);
    GameObject* track =
        b.Box(card, "RewardTrack", {0.5f, 0.5f}, {220, -258}, {600, 28}, Rgb(0xE3E7EF), "art/ads/bar.png");
    GameObject* fill = b.Fill(*track, "RewardFill", Rgb(0xFFB020), "art/ads/bar.png");
    Image* image = fill->GetComponent<Image>();
    // The fill has the full size of the track, and fillAmount decides how much of it is drawn from
    // 0 to 1. Progress therefore changes one number and not the layout.
    image->type = Image::Type::FILLED;
    image->fillMethod = Image::FillMethod::HORIZONTAL;
    image->fillAmount = 0;
    rewardFill = image;
    rewardLabel =
        b.Label(card, "RewardLabel", {220, -214}, {600, 48}, "", 30, INK, TextAnchor::MIDDLE_LEFT, true);
    // No countdown value is -1, so the call below is sure to write the label, even if the previous
    // ad also stopped at 5. That first text stays until the ad has opened and its ticks begin.
    rewardSecondsShown = -1;
    SetRewardProgress(0, 5);
}

void TestAdOverlay::BuildCloseControl(GameObject& parent, bool rewarded) {
    Builder b(world);
    GameObject* close = b.Box(parent, "AdCloseButton", {1, 1}, {-40, -40}, {110, 110}, Color::White(),
                              "art/ads/close.png", true);
    // Only reports the press. The ad stays up until HideFullScreen is called, so a press that
    // comes before the ad has opened can be ignored by the handler's side.
    b.Press(*close, this, [this] {
        if (handlers.onClose)
            handlers.onClose();
    });
    // The caption lines up with the button: the button's middle is at 540 - 40 - 55 = 445, and its
    // left edge at 960 - 40 - 110 = 810, 10 units right of the caption's end at 660 + 140 = 800.
    if (rewarded)
        closeCaption = b.Label(parent, "CloseCaption", {660, 445}, {280, 40}, TrNoop("Skip: no reward"), 26,
                               Rgb(0xC9D1E3), TextAnchor::MIDDLE_RIGHT);
}

// Meant to be called each tick. The bar is set before the early return, so it moves smoothly,
// while the label is rewritten only when the whole second changes.
void TestAdOverlay::SetRewardProgress(float fraction, int secondsLeft) {
    if (rewardFill)
        rewardFill->fillAmount = Clamp01(fraction);
    if (secondsLeft == rewardSecondsShown || !rewardLabel)
        return;
    rewardSecondsShown = secondsLeft;
    if (secondsLeft > 0) {
        rewardLabel->SetTextFormat(TrNoop("Reward in {0} s"), {std::to_string(secondsLeft)});
        return;
    }
    // Reached once when the count gets to 0, as later calls with 0 return above. The caption
    // changes along with the label, because closing now no longer gives up the reward.
    rewardLabel->SetText(TrNoop("Reward earned! Close to collect it."));
    if (closeCaption)
        closeCaption->SetText(TrNoop("Close"));
}

void TestAdOverlay::HideFullScreen() {
    // The references to the parts are emptied together with the screen, so a late
    // SetRewardProgress does not write to objects of an ad that has gone.
    TakeDown(fullScreen);
    rewardFill = nullptr;
    rewardLabel = nullptr;
    closeCaption = nullptr;
}

// Keeps to its own reference, so it can open while a full-screen ad is up without taking that ad
// down. The backdrop catches the pointer, and its alpha of 0.82 lets what lies beneath show
// through faintly.
void TestAdOverlay::ShowDebugger(const std::string& text) {
    HideDebugger();
    Builder b(world);
    GameObject* screen =
        b.Box(Root(), "AdDebugger", {0.5f, 0.5f}, {0, 0}, CANVAS, Rgb(0x05070D, 0.82f), {}, true);
    debugger = screen;
    GameObject* panel =
        b.Box(*screen, "Panel", {0.5f, 0.5f}, {0, 0}, {1500, 900}, Rgb(0x222A40), "art/ads/debugger.png");
    b.Label(*panel, "Title", {-60, 380}, {1260, 70}, "Ad SDK debugger", 52, Color::White(),
            TextAnchor::MIDDLE_LEFT, true);
    b.Label(*panel, "Subtitle", {-60, 326}, {1260, 40}, "Desktop stand-in: test ads only, no ad network", 28,
            Rgb(0xA9B4CC));
    // A fixed-width font keeps the columns of the state text aligned. The label is kept in
    // debuggerText so that SetDebuggerText can replace the text without building the screen again.
    Text* lines = b.Monospace(
        b.Label(*panel, "State", {-60, -40}, {1260, 620}, text, 32, Rgb(0xE8ECF5), TextAnchor::UPPER_LEFT));
    lines->lineSpacing = 1.2f;
    debuggerText = lines;
    // The button reaches from 430 to 690, 60 units short of the panel's right edge at 750; the
    // texts start at -690, with the same margin on the left.
    GameObject* close = b.Box(*panel, "AdDebuggerCloseButton", {0.5f, 0.5f}, {560, 370}, {260, 90},
                              Rgb(0xFFC233), "art/ads/pill.png", true);
    b.Label(*close, "Label", {0, 0}, {260, 90}, "Close", 36, INK, TextAnchor::MIDDLE_CENTER, true);
    b.Press(*close, this, [this] {
        if (handlers.onDebuggerClose)
            handlers.onDebuggerClose();
    });
}

void TestAdOverlay::SetDebuggerText(const std::string& text) {
    // Empty while the debugger is closed, so a periodic update may go on calling this without
    // checking first.
    if (debuggerText)
        debuggerText->text = text;
}

void TestAdOverlay::HideDebugger() {
    TakeDown(debugger);
    debuggerText = nullptr;
}

}  // namespace platform
