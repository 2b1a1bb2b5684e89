#include "platform/ui/Text.h"

#include <algorithm>

#include <fmt/args.h>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Translator.h"
#include "platform/media/Font.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Text);

Text::Text() {
    color = Color{0.2f, 0.2f, 0.2f, 1.0f};
}

Font* Text::OwnFont() const {
    if (font)
        return font;
    if (!defaultFontTried) {
        // Tried again until the World has an asset store (the renderer may give it one later).
        Assets* assets = GetGameObject().GetWorld().GetService<Assets>();
        if (assets) {
            defaultFontTried = true;
            defaultFont = assets->Load<Font>(Font::DEFAULT_PATH);
        }
    }
    return defaultFont;
}

Font* Text::ChooseFont(const std::string& shown) const {
    Font* own = OwnFont();
    const Translator* t = GetGameObject().GetWorld().GetService<Translator>();
    if (!t || t->ScriptFont().empty())
        return own;
    if (scriptFontGeneration != t->Generation()) {
        Assets* assets = GetGameObject().GetWorld().GetService<Assets>();
        if (!assets)
            return own;
        scriptFontGeneration = t->Generation();
        scriptFont = assets->Load<Font>(t->ScriptFont());
    }
    // A label whose letters the game's own font has all ("OK", a number, a key's symbol) keeps it, its
    // weight too; one with a letter it lacks is drawn whole in the language's font.
    if (!scriptFont || (own && own->FirstMissing(shown) == 0))
        return own;
    return scriptFont;
}

Font* Text::ResolveFont() const {
    Refresh();
    return chosenFont;
}

void Text::ParseMarkup(const std::string& source, std::string& out, std::vector<LinkRange>& outLinks) const {
    out = source;
    outLinks.clear();
}

namespace {
std::string Filled(std::string_view format, const std::vector<std::string>& args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const std::string& a : args)
        store.push_back(a);
    return fmt::vformat(format, store);
}
}  // namespace

void Text::SetTextFormat(std::string_view englishFormat, std::vector<std::string> args) {
    formatArgs = std::move(args);
    try {
        text = Filled(englishFormat, formatArgs);
    } catch (const fmt::format_error& e) {
        Log::Error("Text => a text's placeholders do not fit its {0} values: {1}", formatArgs.size(),
                   e.what());
        text = englishFormat;
    }
    format = englishFormat;
    formatted = text;
}

const std::string& Text::Translated() const {
    const Translator* t = translate ? GetGameObject().GetWorld().GetService<Translator>() : nullptr;
    if (!t)
        return text;
    // Looked up only when the text or the language changes, not on every frame.
    if (translatedGeneration != t->Generation() || translatedFrom != text) {
        translatedFrom = text;
        translatedGeneration = t->Generation();
        if (format.empty() || formatted != text) {
            translated = t->Translate(text);
        } else {
            try {
                translated = Filled(t->Translate(format), formatArgs);
            } catch (const fmt::format_error&) {
                translated = text;  // the build checks that translations keep the placeholders
            }
        }
    }
    return translated;
}

void Text::Refresh() const {
    const std::string& source = Translated();
    if (!parsed || parsedSource != source) {
        parsedSource = source;
        ParseMarkup(source, display, links);
        parsed = true;
        layoutValid = false;
    }
    const Translator* t = GetGameObject().GetWorld().GetService<Translator>();
    const std::uint64_t generation = t ? t->Generation() : 0;
    if (!fontChosen || fontChosenFor != display || fontGeneration != generation || !chosenFont) {
        chosenFont = ChooseFont(display);
        fontChosenFor = display;
        fontGeneration = generation;
        fontChosen = true;
    }
    TextLayout::Settings s;
    s.font = chosenFont;
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    s.wrap = wrapping;
    s.alignment = alignment;
    s.rect = GetTransform().GetRect();
    if (layoutValid && s.font == built.font && s.fontSize == built.fontSize &&
        s.lineSpacing == built.lineSpacing && s.wrap == built.wrap && s.alignment == built.alignment &&
        s.rect == built.rect && minFontSize == builtFloor)
        return;
    built = s;
    builtFloor = minFontSize;
    layout.Build(s, display, links);
    // Shrinking: a size at a time, so that the label keeps the largest size that fits.
    const int floor = minFontSize > 0 ? std::min(minFontSize, fontSize) : fontSize;
    while (layout.Overflows(s) && s.fontSize > floor) {
        --s.fontSize;
        layout.Build(s, display, links);
    }
    drawnSize = s.fontSize;
    overflows = layout.Overflows(s);
    layoutValid = true;
}

int Text::DrawnFontSize() const {
    Refresh();
    return drawnSize;
}

bool Text::Overflows() const {
    Refresh();
    return overflows;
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
    r.Field("minFontSize", minFontSize);
    r.Field("translate", translate);
}

}  // namespace platform
