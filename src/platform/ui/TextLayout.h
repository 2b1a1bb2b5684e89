#pragma once
// TextLayout: where the characters of a label go. Breaks a string into lines (at '\n', and when wrapping
// at spaces and between Japanese and Chinese characters, never before a closing mark such as 。 or 」),
// aligns the lines in the label's rectangle, and splits each line into runs at link boundaries. Everything is
// in the label's local space, in canvas units, y up; byte offsets index the displayed text (markup removed).
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"

namespace platform {

class Font;

/// Where a label's text sits in its rectangle.
enum class TextAnchor {
    UPPER_LEFT = 0,
    UPPER_CENTER,
    UPPER_RIGHT,
    MIDDLE_LEFT,
    MIDDLE_CENTER,
    MIDDLE_RIGHT,
    LOWER_LEFT,
    LOWER_CENTER,
    LOWER_RIGHT
};

/// A link's characters in the displayed text: [start, end) in bytes.
struct LinkRange {
    int start = 0;
    int end = 0;
};

class TextLayout {
public:
    struct Settings {
        Font* font = nullptr;
        int fontSize = 36;
        float lineSpacing = 1.0f;
        bool wrap = true;
        TextAnchor alignment = TextAnchor::UPPER_LEFT;
        Rect rect;
    };
    /// Characters [start, end) of one line that share a link (or none: link -1), from x0 to x1.
    struct Run {
        int start = 0;
        int end = 0;
        float x0 = 0;
        float x1 = 0;
        int link = -1;
    };
    struct Line {
        float top = 0;
        float bottom = 0;
        int firstRun = 0;
        int runCount = 0;
    };

    /// Lays text out; links must be sorted and must not overlap. Reuses its storage.
    void Build(const Settings& settings, std::string_view text, const std::vector<LinkRange>& links);
    void Clear();

    const std::vector<Line>& Lines() const { return lines; }
    const std::vector<Run>& Runs() const { return runs; }
    /// The link whose characters lie under a local point, or -1.
    int LinkAt(Vector2 local) const;
    /// Whether the lines go past the rectangle they were laid out in: a line wider than it, or the lines
    /// taller (every line's step but the last's, which counts its em) than it. A side of 0 holds anything.
    bool Overflows(const Settings& settings) const;
    /// The widest line's width.
    float Width() const;

private:
    void AddLine(const Settings& settings, std::string_view text, int start, int end,
                 const std::vector<LinkRange>& links);

    std::vector<Line> lines;
    std::vector<Run> runs;
    std::vector<float> lineWidths;
    float lineStep = 0;
};

}  // namespace platform
