#pragma once
// RichText: a label whose text marks links as <link="ID">shown text</link>. It draws the links in
// their own colour and answers which link lies under a screen point.
#include <string>
#include <vector>

#include "platform/ui/Text.h"

namespace platform {

class Camera;

class RichText : public Text {
public:
    PLATFORM_COMPONENT(RichText)

    RichText();

    Color linkColor{0.1f, 0.35f, 0.9f, 1.0f};

    /// The index of the link whose characters lie under screenPoint (pixels, bottom-left origin, y up),
    /// or -1. camera null uses the label's canvas mapping.
    int FindIntersectingLink(Vector2 screenPoint, const Camera* camera) const;
    int LinkCount() const;
    /// The id of link i ("" when there is no such link).
    const std::string& GetLinkId(int i) const;

    Color RunColor(int link) const override;
    void Reflect(Reflector& r) override;

protected:
    void ParseMarkup(const std::string& source, std::string& display,
                     std::vector<LinkRange>& links) const override;

private:
    mutable std::vector<std::string> linkIds;
};

}  // namespace platform
