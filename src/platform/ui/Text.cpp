#include "platform/ui/Text.h"

#include <algorithm>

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
// format with each {N} replaced by args[N] ({{ and }} are braces); false when a placeholder names no
// value or is not a number. Written here rather than through fmt's dynamic arguments, whose code would
// weigh on the page's download for the little a label's text asks of it.
bool Fill(std::string_view format, const std::vector<std::string>& args, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos || close == i + 1)
            return false;
        std::size_t n = 0;
        for (std::size_t k = i + 1; k < close; ++k) {
            if (format[k] < '0' || format[k] > '9')
                return false;
            n = n * 10 + static_cast<std::size_t>(format[k] - '0');
        }
        if (n >= args.size())
            return false;
        out += args[n];
        i = close;
    }
    return true;
}
}  // namespace

void Text::SetTextFormat(std::string_view englishFormat, std::vector<std::string> args) {
    formatArgs = std::move(args);
    if (!Fill(englishFormat, formatArgs, text)) {
        Log::Error("Text => the placeholders of \"{0}\" do not fit its {1} values", englishFormat,
                   formatArgs.size());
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
        if (format.empty() || formatted != text)
            translated = t->Translate(text);
        else if (!Fill(t->Translate(format), formatArgs, translated))
            translated = text;  // the build checks that translations keep the placeholders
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
