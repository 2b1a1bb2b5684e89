/*
 * Copies the texts out of the captured lines in the order they arrived, so a result stays valid
 * after Clear.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace platform {

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.level == level)
            out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    // The whole text must match: "saved" is not found in "game saved".
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace platform
