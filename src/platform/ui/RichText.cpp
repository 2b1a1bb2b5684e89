/*
 * Strips link tags from a label's source and remembers where each link lies, so that a screen
 * point can be traced to a link's id. ParseMarkup fills the plain text, the ranges and linkIds in
 * one pass; entry i of the ranges and of linkIds describe the same link. Ranges count bytes of the
 * stripped text, not of the source.
 */
#include "platform/ui/RichText.h"

#include "platform/scene/Reflector.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(RichText);

namespace {
// Reads an opening tag <link="ID"> (also <link='ID'> and <link=ID>) at source[at]; returns the length
// of the tag, 0 when there is none.
std::size_t ReadLinkOpen(const std::string& source, std::size_t at, std::string& id) {
    static constexpr std::string_view OPEN = "<link=";
    if (source.compare(at, OPEN.size(), OPEN) != 0)
        return 0;
    std::size_t i = at + OPEN.size();
    if (i >= source.size())
        return 0;
    char quote = source[i];
    if (quote == '"' || quote == '\'') {
        std::size_t close = source.find(quote, i + 1);
        // The closing quote must be followed at once by the bracket. For a one-letter quoted id at
        // 0, the quotes sit at 6 and 8, so the id has 8 - 6 - 1 = 1 character and the tag 8 + 2 -
        // 0 = 10.
        if (close == std::string::npos || close + 1 >= source.size() || source[close + 1] != '>')
            return 0;
        id.assign(source, i + 1, close - i - 1);
        return close + 2 - at;
    }
    std::size_t close = source.find('>', i);
    if (close == std::string::npos)
        return 0;
    id.assign(source, i, close - i);
    return close + 1 - at;
}
}  // namespace

RichText::RichText() = default;

void RichText::ParseMarkup(const std::string& source, std::string& out,
                           std::vector<LinkRange>& outLinks) const {
    static constexpr std::string_view CLOSE = "</link>";
    out.clear();
    outLinks.clear();
    linkIds.clear();
    bool inLink = false;
    std::string id;
    for (std::size_t i = 0; i < source.size();) {
        if (source[i] == '<') {
            // A malformed tag returns 0 and falls through, so its characters stay in the text.
            if (std::size_t n = ReadLinkOpen(source, i, id)) {
                if (inLink)
                    outLinks.back().end = static_cast<int>(out.size());  // an unclosed link ends here
                // The range starts empty and its end, which is exclusive, is set later: opened
                // after 2 characters of output and closed after 5 more, it goes from {2, 2} to {2,
                // 7}.
                outLinks.push_back({static_cast<int>(out.size()), static_cast<int>(out.size())});
                linkIds.push_back(id);
                inLink = true;
                i += n;
                continue;
            }
            // A closing tag with no open link is dropped from the text as well.
            if (source.compare(i, CLOSE.size(), CLOSE) == 0) {
                if (inLink)
                    outLinks.back().end = static_cast<int>(out.size());
                inLink = false;
                i += CLOSE.size();
                continue;
            }
        }
        out.push_back(source[i]);
        ++i;
    }
    if (inLink)
        outLinks.back().end = static_cast<int>(out.size());
}

int RichText::FindIntersectingLink(Vector2 screenPoint, const Camera* camera) const {
    const TextLayout& layout = GetLayout();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(GetTransform(), screenPoint, camera, local))
        return -1;
    return layout.LinkAt(local);
}

int RichText::LinkCount() const {
    // Called for its effect, not its result: linkIds is filled by parsing, so that must come
    // before the count.
    Links();
    return static_cast<int>(linkIds.size());
}

// An index out of range, such as the -1 of FindIntersectingLink, gives the empty string. Copy the
// result to keep it, since the next parse clears linkIds.
const std::string& RichText::GetLinkId(int i) const {
    static const std::string none;
    Links();
    return i >= 0 && i < static_cast<int>(linkIds.size()) ? linkIds[i] : none;
}

Color RichText::RunColor(int link) const {
    // A negative link stands for text outside links.
    if (link < 0)
        return DrawnColor();
    // Links fade with the label.
    return Color{linkColor.r, linkColor.g, linkColor.b, linkColor.a * color.a} * tint;
}

void RichText::Reflect(Reflector& r) {
    Text::Reflect(r);
    r.Field("linkColor", linkColor);
}

}  // namespace platform
