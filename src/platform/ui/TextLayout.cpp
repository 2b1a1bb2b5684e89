#include "platform/ui/TextLayout.h"

#include "platform/core/NameText.h"
#include "platform/media/Font.h"

namespace platform {

namespace {

// The code point at text[i] and its length in bytes.
char32_t CodePointAt(std::string_view text, int i, int& length) {
    std::size_t n = 1;
    const char32_t c = DecodeUtf8(text, static_cast<std::size_t>(i), n);
    length = static_cast<int>(n);
    return c;
}

// Characters of scripts written without spaces, between any two of which a line may break.
bool BreaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Marks that never begin a line: they stay with the character before them.
bool ClosingMark(char32_t c) {
    switch (c) {
        case U'、':
        case U'。':
        case U'，':
        case U'．':
        case U'！':
        case U'？':
        case U'：':
        case U'；':
        case U'）':
        case U'」':
        case U'』':
        case U'】':
        case U'〉':
        case U'》':
        case U'ー':
        case U'…':
        case U'・':
        case U'ぁ':
        case U'ぃ':
        case U'ぅ':
        case U'ぇ':
        case U'ぉ':
        case U'っ':
        case U'ゃ':
        case U'ゅ':
        case U'ょ':
        case U'ァ':
        case U'ィ':
        case U'ゥ':
        case U'ェ':
        case U'ォ':
        case U'ッ':
        case U'ャ':
        case U'ュ':
        case U'ョ':
        case U'!':
        case U'?':
        case U'.':
        case U',':
        case U':':
        case U';':
        case U')':
        case U'%':
            return true;
        default:
            return false;
    }
}

// Marks that never end a line: they stay with the character after them.
bool OpeningMark(char32_t c) {
    return c == U'（' || c == U'「' || c == U'『' || c == U'【' || c == U'〈' || c == U'《' || c == U'(';
}

// The end of the word that starts at start (not a space): at the next space, or after a character that a
// line may break around, with the closing marks that follow it.
int WordEnd(std::string_view text, int start, int end) {
    int i = start;
    while (i < end && text[i] != ' ') {
        int length = 1;
        const char32_t c = CodePointAt(text, i, length);
        if (BreaksAround(c) && i > start && !OpeningMark(CodePointAt(text, start, length)))
            break;  // a word of Latin letters ends where Japanese or Chinese begins
        i += length;
        if (BreaksAround(c) && !OpeningMark(c)) {
            while (i < end) {
                const char32_t next = CodePointAt(text, i, length);
                if (!ClosingMark(next))
                    break;
                i += length;
            }
            break;
        }
    }
    return i;
}

}  // namespace

void TextLayout::Clear() {
    lines.clear();
    runs.clear();
    lineWidths.clear();
    lineStep = 0;
}

void TextLayout::AddLine(const Settings& s, std::string_view text, int start, int end,
                         const std::vector<LinkRange>& links) {
    Line line;
    line.firstRun = static_cast<int>(runs.size());
    // Runs are placed from x = 0 here; the alignment shifts them once the line's width is known.
    int at = start;
    auto addRun = [&](int from, int to, int link) {
        if (to <= from)
            return;
        Run r;
        r.start = from;
        r.end = to;
        r.link = link;
        // Both edges are measured from the start of the line, not from the run, so one run's x1 is
        // exactly the next run's x0.
        r.x0 = static_cast<float>(s.font->MeasureWidth(s.fontSize, text.substr(start, from - start)));
        r.x1 = static_cast<float>(s.font->MeasureWidth(s.fontSize, text.substr(start, to - start)));
        runs.push_back(r);
    };
    for (std::size_t i = 0; i < links.size() && at < end; ++i) {
        const LinkRange& l = links[i];
        // A link may cover several lines and gives a run on each. Link [5, 20) over lines [0, 12)
        // and [13, 25) yields [5, 12) and [13, 20), both with the same index.
        if (l.end <= at || l.start >= end)
            continue;
        int ls = l.start > at ? l.start : at;
        int le = l.end < end ? l.end : end;
        addRun(at, ls, -1);
        addRun(ls, le, static_cast<int>(i));
        at = le;
    }
    addRun(at, end, -1);
    line.runCount = static_cast<int>(runs.size()) - line.firstRun;
    lines.push_back(line);
    lineWidths.push_back(
        static_cast<float>(s.font->MeasureWidth(s.fontSize, text.substr(start, end - start))));
}

void TextLayout::Build(const Settings& s, std::string_view text, const std::vector<LinkRange>& links) {
    Clear();
    if (!s.font || s.fontSize <= 0)
        return;
    const int n = static_cast<int>(text.size());
    int paragraph = 0;
    while (paragraph <= n) {
        int paragraphEnd = paragraph;
        while (paragraphEnd < n && text[paragraphEnd] != '\n')
            ++paragraphEnd;
        int lineStart = paragraph;
        if (s.wrap && s.rect.width > 0) {
            int lineEnd = -1;  // end of the last word that fits on the line
            int i = lineStart;
            while (i < paragraphEnd) {
                int wordStart = i;
                while (wordStart < paragraphEnd && text[wordStart] == ' ')
                    ++wordStart;
                const int wordEnd = WordEnd(text, wordStart, paragraphEnd);
                if (wordStart == wordEnd)
                    break;
                float w = static_cast<float>(
                    s.font->MeasureWidth(s.fontSize, text.substr(lineStart, wordEnd - lineStart)));
                if (w > s.rect.width && lineEnd >= 0) {
                    AddLine(s, text, lineStart, lineEnd, links);
                    lineStart = wordStart;
                    lineEnd = -1;
                    i = wordStart;
                    continue;
                }
                lineEnd = wordEnd;
                i = wordEnd;
            }
        }
        AddLine(s, text, lineStart, paragraphEnd, links);
        paragraph = paragraphEnd + 1;
    }

    const float step = static_cast<float>(s.font->LineSkip(s.fontSize)) * s.lineSpacing;
    lineStep = step;
    const float total = step * static_cast<float>(lines.size());
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    const float top = s.rect.y + s.rect.height - (s.rect.height - total) * (row * 0.5f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        line.top = top - step * static_cast<float>(i);
        line.bottom = line.top - step;
        float x = s.rect.x + (s.rect.width - lineWidths[i]) * (column * 0.5f);
        for (int r = 0; r < line.runCount; ++r) {
            runs[line.firstRun + r].x0 += x;
            runs[line.firstRun + r].x1 += x;
        }
    }
}

float TextLayout::Width() const {
    float widest = 0;
    for (float w : lineWidths)
        widest = w > widest ? w : widest;
    return widest;
}

bool TextLayout::Overflows(const Settings& s) const {
    // Half a unit of slack: the measures are whole pixels, the rectangles not always.
    constexpr float SLACK = 0.5f;
    if (lines.empty() || Width() <= 0)
        return false;  // nothing is drawn
    if (s.rect.width > 0 && Width() > s.rect.width + SLACK)
        return true;
    const float height = lineStep * static_cast<float>(lines.size() - 1) + static_cast<float>(s.fontSize);
    return s.rect.height > 0 && height > s.rect.height + SLACK;
}

// Edges count as inside, so a point on the border of two adjoining links goes to the earlier one.
// It needs the final positions that Build leaves, and an empty layout gives -1.
int TextLayout::LinkAt(Vector2 local) const {
    for (const Line& line : lines) {
        if (local.y > line.top || local.y < line.bottom)
            continue;
        for (int r = 0; r < line.runCount; ++r) {
            const Run& run = runs[line.firstRun + r];
            if (run.link >= 0 && local.x >= run.x0 && local.x <= run.x1)
                return run.link;
        }
    }
    return -1;
}

}  // namespace platform
