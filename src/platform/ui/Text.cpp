/*
 * Keeps a label's parsed text and layout in step with its public fields, which can change without
 * any setter being called. The getters for the displayed text, links and layout therefore call
 * Refresh first, which parses again only for new text and lays out again only when the text or a
 * setting differs. Subclasses change the outcome through ParseMarkup and RunColor.
 */
#include "platform/ui/Text.h"

#include "platform/core/World.h"
#include "platform/media/Font.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Text);

Text::Text() {
    color = Color{0.2f, 0.2f, 0.2f, 1.0f};
}

Font* Text::ResolveFont() const {
    if (font)
        return font;
    if (!defaultFontTried) {
        // Tried again until the World has an asset store (the renderer may give it one later).
        Assets* assets = GetGameObject().GetWorld().GetService<Assets>();
        if (assets) {
            // Set whatever Load returns, so a font that fails to load is not requested again on
            // each refresh.
            defaultFontTried = true;
            defaultFont = assets->Load<Font>(Font::DEFAULT_PATH);
        }
    }
    return defaultFont;
}

void Text::ParseMarkup(const std::string& source, std::string& out, std::vector<LinkRange>& outLinks) const {
    out = source;
    outLinks.clear();
}

void Text::Refresh() const {
    // The parsed flag is needed for a label whose text is empty from the start: it equals the
    // initial parsedSource and would otherwise never reach ParseMarkup.
    if (!parsed || parsedSource != text) {
        parsedSource = text;
        ParseMarkup(text, display, links);
        parsed = true;
        // The comparison below covers settings only, so new text has to invalidate the layout
        // here.
        layoutValid = false;
    }
    TextLayout::Settings s;
    s.font = ResolveFont();
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    s.wrap = wrapping;
    s.alignment = alignment;
    s.rect = GetTransform().GetRect();
    if (layoutValid && s.font == built.font && s.fontSize == built.fontSize &&
        s.lineSpacing == built.lineSpacing && s.wrap == built.wrap && s.alignment == built.alignment &&
        s.rect == built.rect)
        return;
    built = s;
    layout.Build(s, display, links);
    layoutValid = true;
}

const std::string& Text::DisplayText() const {
    Refresh();
    return display;
}

const std::vector<LinkRange>& Text::Links() const {
    Refresh();
    return links;
}

const TextLayout& Text::GetLayout() const {
    Refresh();
    return layout;
}

Color Text::RunColor(int) const {
    return DrawnColor();
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", text);
    r.Field("font", font);
    r.Field("fontSize", fontSize);
    r.Field("alignment", alignment);
    r.Field("wrapping", wrapping);
    r.Field("lineSpacing", lineSpacing);
}

}  // namespace platform
