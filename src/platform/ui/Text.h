#pragma once
// Text: a label that draws a string with a font, a size, a colour and an alignment in its rectangle,
// wrapped at spaces when it is wider than the rectangle (unless wrapping is off).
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

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    std::string text;
    /// Null: the default font (fonts/DejaVuSans.ttf from the World's assets).
    Font* font = nullptr;
    /// Height of the font's em in canvas units.
    int fontSize = 36;
    TextAnchor alignment = TextAnchor::UPPER_LEFT;
    bool wrapping = true;
    float lineSpacing = 1.0f;

    /// The font the label draws with: its own, or the default one; null when neither loads.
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
};

}  // namespace platform
