/*
 * Finds labels that do not show their text properly, one label at a time in Check and over a whole
 * World in CheckAll. Check asks the label about its font, glyphs and overflow; CheckAll gathers
 * the labels and the pressable controls, runs Check on each label with text, then compares where
 * its characters are drawn with the rectangle of each control that ShownTogether pairs it with.
 * Boxes are compared in world space, since the two may have different parents.
 */
#include "platform/i18n/TextFitCheck.h"

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/media/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform {

namespace {

struct Box {
    float x0, y0, x1, y1;
    // Boxes must overlap by more than `slack` on both axes. With a slack of 2, spans 0 to 10 and 8
    // to 20 only touch, while 0 to 10 and 7 to 20 overlap.
    bool Overlaps(const Box& o, float slack) const {
        return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
    }
};

Box WorldBox(const RectTransform& t, Rect local) {
    const Affine2D m = t.LocalToWorld();
    const Vector2 a = m.Apply(Vector2{local.x, local.y});
    const Vector2 b = m.Apply(Vector2{local.x + local.width, local.y + local.height});
    // Sorted, because a mirroring scale swaps the corners and Overlaps needs x0 <= x1 and y0 <=
    // y1.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Where a label's characters are drawn, in the World's space.
Box InkBox(const Text& label) {
    const TextLayout& layout = label.GetLayout();
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const TextLayout::Line& line : layout.Lines())
        for (int r = 0; r < line.runCount; ++r) {
            const TextLayout::Run& run = layout.Runs()[static_cast<std::size_t>(line.firstRun + r)];
            x0 = std::min(x0, run.x0);
            x1 = std::max(x1, run.x1);
            // The em of the line's glyphs, not its whole line skip: what the eye sees as the text.
            y1 = std::max(y1, line.top);
            // y grows upward: a line with its top at 100, drawn at size 30, spans 70 to 100. The
            // drawn size counts, not the one asked for, as the label may have shrunk.
            y0 = std::min(y0, line.top - static_cast<float>(label.DrawnFontSize()));
        }
    return WorldBox(label.GetTransform(), Rect{x0, y0, x1 - x0, y1 - y0});
}

// The nearest canvas, which may be on `g` itself; null when there is none. Something on a nested
// canvas therefore does not share the outer one.
const GameObject* CanvasOf(const GameObject* g) {
    for (; g; g = g->GetParent())
        if (g->GetComponent<Canvas>())
            return g;
    return nullptr;
}

// Checks `b` and its parents below `shared`, but not `shared` itself: whether a common panel is
// open does not matter, so a closed panel's contents are still compared with each other.
bool UnderShared(const GameObject* b, const GameObject* shared) {
    for (const GameObject* g = b; g && g != shared; g = g->GetParent())
        if (!g->ActiveSelf())
            return false;
    return true;
}

// Whether a and b are shown together: on the same canvas, every object from each up to the one they share
// active (a panel's two pages, one hidden, are not).
bool ShownTogether(const GameObject* a, const GameObject* b) {
    if (CanvasOf(a) != CanvasOf(b))
        return false;
    for (const GameObject* up = a; up; up = up->GetParent()) {
        bool shared = false;
        for (const GameObject* down = b; down; down = down->GetParent())
            shared = shared || down == up;
        // Asked before the activity test below, so that the common parent's own state is ignored.
        // For Panel/Page1/Title and Panel/Page2/Ok the walk passes Title and Page1, which must be
        // active, and meets at Panel; UnderShared then tests Ok and Page2.
        if (shared)  // one inside the other (a button's own label) is no overlap
            return up != a && up != b && UnderShared(b, up);
        if (!up->ActiveSelf())
            return false;
    }
    // No common parent: objects under different roots are not compared.
    return false;
}

}  // namespace

std::vector<TextFitCheck::Problem> TextFitCheck::Check(const Text& label) {
    std::vector<Problem> problems;
    const std::string& shown = label.DisplayText();
    if (shown.empty())
        return problems;
    const Rect box = label.GetTransform().GetRect();
    auto add = [&](std::string what) {
        problems.push_back(
            {label.GetGameObject().GetPath(), {box.width, box.height}, shown, std::move(what)});
    };
    Font* font = label.ResolveFont();
    // The glyph test below goes through the font, so nothing more can be said about this label.
    if (!font) {
        add("has no font");
        return problems;
    }
    // Zero means that no character is missing. Only the first missing one is reported, however
    // many there are.
    if (const char32_t missing = font->FirstMissing(shown))
        add(fmt::format("has no glyph for U+{0:04X} in {1}", static_cast<std::uint32_t>(missing),
                        font->FullPath()));
    // The wording tells whether shrinking was possible. A label of size 30 with a minimum of 22
    // that still overflows at 22 reports its floor; one with minimum 0, still drawn at 30, reports
    // that it may not shrink.
    if (label.Overflows())
        add(label.DrawnFontSize() < label.fontSize || label.minFontSize > 0
                ? fmt::format("overflows its box at size {0} (its floor)", label.DrawnFontSize())
                : fmt::format("overflows its box at size {0} (it may not shrink)", label.DrawnFontSize()));
    return problems;
}

std::vector<TextFitCheck::Problem> TextFitCheck::CheckAll(World& world, int* counted) {
    std::vector<Problem> problems;
    std::vector<Text*> labels;
    for (std::size_t i = 0; i < world.RootCount(); ++i)
        world.GetRoot(i)->GetComponentsInChildren(labels);
    // What a player presses: a label drawn over one of them is covered, or covers it.
    std::vector<const GameObject*> controls;
    for (std::size_t i = 0; i < world.RootCount(); ++i) {
        std::vector<Button*> buttons;
        std::vector<Toggle*> toggles;
        std::vector<Slider*> sliders;
        world.GetRoot(i)->GetComponentsInChildren(buttons);
        world.GetRoot(i)->GetComponentsInChildren(toggles);
        world.GetRoot(i)->GetComponentsInChildren(sliders);
        for (const Button* c : buttons)
            controls.push_back(&c->GetGameObject());
        for (const Toggle* c : toggles)
            controls.push_back(&c->GetGameObject());
        for (const Slider* c : sliders)
            controls.push_back(&c->GetGameObject());
    }
    int laidOut = 0;
    for (const Text* label : labels) {
        if (label->DisplayText().empty())
            continue;
        // Counted before the checks, so labels with problems are included.
        ++laidOut;
        for (Problem& p : Check(*label))
            problems.push_back(std::move(p));
        const GameObject& g = label->GetGameObject();
        const Box ink = InkBox(*label);
        for (const GameObject* control : controls) {
            if (!ShownTogether(&g, control))
                continue;
            // The control's whole rectangle is set against the label's ink, not its box: a wide
            // box with a short text may reach over a button without harm. A label over several
            // controls gives one problem for each.
            const Box under = WorldBox(control->GetTransform(), control->GetTransform().GetRect());
            if (ink.Overlaps(under, 2.0f)) {
                const Rect box = label->GetTransform().GetRect();
                problems.push_back({g.GetPath(),
                                    {box.width, box.height},
                                    label->DisplayText(),
                                    "is drawn over " + control->GetPath()});
            }
        }
    }
    if (counted)
        *counted = laidOut;
    return problems;
}

}  // namespace platform
