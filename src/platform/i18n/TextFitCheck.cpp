#include "platform/i18n/TextFitCheck.h"

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/media/Font.h"
#include "platform/ui/Text.h"

namespace platform {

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
    if (!font) {
        add("has no font");
        return problems;
    }
    if (const char32_t missing = font->FirstMissing(shown))
        add(fmt::format("has no glyph for U+{0:04X} in {1}", static_cast<std::uint32_t>(missing),
                        font->FullPath()));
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
    int laidOut = 0;
    for (const Text* label : labels) {
        if (label->DisplayText().empty())
            continue;
        ++laidOut;
        for (Problem& p : Check(*label))
            problems.push_back(std::move(p));
    }
    if (counted)
        *counted = laidOut;
    return problems;
}

}  // namespace platform
