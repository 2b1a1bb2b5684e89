#pragma once
// Text: a label that draws a string with a font, a size, a colour and an alignment in its rectangle, in
// the player's language (its text is the English one; the World's Translator gives the words shown).
//
// How a label fits its rectangle is its own rule, set in the scene: `wrapping` breaks lines at spaces
// (and between the characters of Japanese and Chinese); `minFontSize` above zero lets it shrink, a size at
// a time down to that floor, until its lines fit both ways; with both it wraps first and shrinks only when
// the wrapped lines are still too tall or a word too wide. A label with neither must fit as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace platform {

class Font;

class Text : public Graphic {
public:
    PLATFORM_COMPONENT(Text)

    Text();

    /// The English text (what a test or a log reads), whatever language is shown.
    const std::string& GetText() const { return text; }
    void SetText(std::string value) {
        text = std::move(value);
        format.clear();
    }
    /// A text with placeholders ({0}, {1}...) filled with args: format is the English text (mark it with
    /// TrNoop for the translators' list), translated when shown and filled again when the language
    /// changes. text becomes the English words.
    void SetTextFormat(std::string_view format, std::vector<std::string> args);

    std::string text;
    /// Null: the default font (fonts/DejaVuSans.ttf from the World's assets). A language whose letters
    /// need a font of their own (Translator::ScriptFont) draws every label with that one.
    Font* font = nullptr;
    /// Height of the font's em in canvas units.
    int fontSize = 36;
    TextAnchor alignment = TextAnchor::UPPER_LEFT;
    bool wrapping = true;
    float lineSpacing = 1.0f;
    /// The smallest size the label may shrink to so as to fit its rectangle; 0: it does not shrink.
    int minFontSize = 0;
    /// False for words that are not the game's (a player's name for a mix): shown as they are.
    bool translate = true;

    /// The size the text is drawn at: fontSize, or smaller when the label shrinks to fit.
    int DrawnFontSize() const;
    /// Whether the laid-out text goes past its rectangle (wider, or taller than it).
    bool Overflows() const;

    /// The font the label draws with: its own or the default one, or the language's (Translator::ScriptFont)
    /// when the text has a letter that font lacks; null when none loads.
    Font* ResolveFont() const;
    /// The text as drawn: for a plain label the text itself, for rich text without its markup.
    const std::string& DisplayText() const;
    /// The label's lines and runs for its current text, font, size and rectangle.
    const TextLayout& GetLayout() const;
    /// The colour of a run: link is the run's link index, or -1.
    virtual Color RunColor(int link) const;

    void Reflect(Reflector& r) override;

protected:
    /// Turns text into what is drawn and the links in it; a plain label has no markup.
    virtual void ParseMarkup(const std::string& source, std::string& display,
                             std::vector<LinkRange>& links) const;
    /// The links of the current text, in the order they appear.
    const std::vector<LinkRange>& Links() const;

private:
    void Refresh() const;
    /// The text in the language shown (text itself for a label that is not translated).
    const std::string& Translated() const;
    /// The label's font, or the default one.
    Font* OwnFont() const;
    /// The font shown is drawn with: its own, unless the language's font is needed for one of its letters.
    Font* ChooseFont(const std::string& shown) const;

    // What the layout was built from, so that it is rebuilt only when one of them changes.
    mutable std::string parsedSource;
    mutable bool parsed = false;
    mutable std::string display;
    mutable std::vector<LinkRange> links;
    mutable TextLayout layout;
    mutable TextLayout::Settings built;
    mutable bool layoutValid = false;
    mutable Font* defaultFont = nullptr;
    mutable bool defaultFontTried = false;
    std::string format;
    std::vector<std::string> formatArgs;
    std::string formatted;  // text as SetTextFormat left it: a text set since through the field has no format
    mutable std::string translatedFrom;
    mutable std::string translated;
    mutable std::uint64_t translatedGeneration = ~std::uint64_t{0};
    mutable Font* scriptFont = nullptr;
    mutable std::uint64_t scriptFontGeneration = ~std::uint64_t{0};
    mutable Font* chosenFont = nullptr;
    mutable std::string fontChosenFor;
    mutable std::uint64_t fontGeneration = 0;
    mutable bool fontChosen = false;
    mutable int builtFloor = 0;
    mutable int drawnSize = 0;
    mutable bool overflows = false;
};

}  // namespace platform
