/*
 * Draws badge icons as SVG text, each in a coloured and a greyed form. Draw turns an id into a
 * group and a number; the group picks the outline, the pictogram and the colour, and Badge stacks
 * them with the number on top. DrawHorror uses the same Badge with its own glyph and no number.
 * The two forms differ only in the colours passed in, so their shapes match exactly.
 */
#include "IconArt.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <string>

#include "Colour.h"

namespace quibblo::tools {

namespace {

// The badge outline of each group: beats round, effects a burst, melodies a rounded square, voices a
// speech bubble.
std::string BadgePath(int group) {
    switch (group) {
        case 0:
            // The arc ends at 59.9 instead of 60, because an arc back to its own start point draws
            // nothing.
            return "M60,8 A52,52 0 1 1 59.9,8 Z";
        case 1: {
            std::string d;
            // Alternating radii of 56 and 46 over 24 points give twelve spikes. Taking off a
            // quarter turn puts the first one at the top, at 60,4.
            for (int i = 0; i < 24; ++i) {
                const double angle = std::numbers::pi * 2 * i / 24.0 - std::numbers::pi / 2;
                const double r = (i % 2 == 0) ? 56.0 : 46.0;
                d += fmt::format("{}{:.1f},{:.1f} ", i == 0 ? "M" : "L", 60 + r * std::cos(angle),
                                 60 + r * std::sin(angle));
            }
            return d + "Z";
        }
        case 2:
            return "M32,10 H88 A22,22 0 0 1 110,32 V88 A22,22 0 0 1 88,110 H32 A22,22 0 0 1 10,88 V32 A22,22 "
                   "0 0 1 "
                   "32,10 Z";
        // Any group other than 0 to 2 gets this outline, and Pictogram has the same fallback.
        default:
            return "M38,10 H82 A28,28 0 0 1 110,38 V70 A28,28 0 0 1 82,98 H50 L28,114 L32,96 A28,28 0 0 1 "
                   "10,70 V38 "
                   "A28,28 0 0 1 38,10 Z";
    }
}

// The cases must keep the same group order as BadgePath. Drawings stay in the upper part of the
// badge, ending near y 72, to leave room for the number. Two of them use only ink and ignore
// accent.
std::string Pictogram(int group, const std::string& ink, const std::string& accent) {
    switch (group) {
        case 0:  // a drum with its sticks
            return fmt::format(
                "<path d=\"M50,34 L36,18 M70,34 L84,18\" stroke=\"{0}\" stroke-width=\"5\" "
                "stroke-linecap=\"round\"/>"
                "<path d=\"M40,40 V60 A20,7 0 0 0 80,60 V40 Z\" fill=\"{0}\"/>"
                "<ellipse cx=\"60\" cy=\"40\" rx=\"20\" ry=\"7\" fill=\"{1}\" stroke=\"{0}\" "
                "stroke-width=\"3\"/>",
                ink, accent);
        case 1:  // two sparkles
            return fmt::format(
                "<path d=\"M56,20 Q59,43 80,46 Q59,49 56,72 Q53,49 32,46 Q53,43 56,20 Z\" fill=\"{0}\"/>"
                "<path d=\"M82,18 Q83,26 90,27 Q83,28 82,36 Q81,28 74,27 Q81,26 82,18 Z\" fill=\"{0}\"/>",
                ink);
        case 2:  // a note
            return fmt::format(
                "<ellipse cx=\"52\" cy=\"62\" rx=\"11\" ry=\"8\" transform=\"rotate(-20 52 62)\" "
                "fill=\"{0}\"/>"
                "<rect x=\"59\" y=\"22\" width=\"5\" height=\"41\" rx=\"2\" fill=\"{0}\"/>"
                "<path d=\"M63,22 Q80,28 78,48 Q74,38 63,35 Z\" fill=\"{0}\"/>",
                ink);
        default:  // a microphone
            return fmt::format(
                "<rect x=\"50\" y=\"18\" width=\"20\" height=\"32\" rx=\"10\" fill=\"{0}\"/>"
                "<path d=\"M56,26 H64 M56,33 H64\" stroke=\"{1}\" stroke-width=\"2.5\" "
                "stroke-linecap=\"round\"/>"
                "<path d=\"M44,42 A16,16 0 0 0 76,42 M60,58 V66 M50,68 H70\" fill=\"none\" stroke=\"{0}\" "
                "stroke-width=\"4.5\" stroke-linecap=\"round\"/>",
                ink, accent);
    }
}

// Paints shadow, filled outline, inner line, glyph and label in that order. The fill must be a
// parsed Colour because the gradient and the rim are derived from it.
std::string Badge(int group, const Colour& fill, const std::string& glyph, const std::string& label,
                  const std::string& labelInk, const std::string& labelFill) {
    const std::string d = BadgePath(group);
    std::string out = SvgOpen(IconArt::SIZE, IconArt::SIZE);
    out += fmt::format(
        "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
        "stop-color=\"{}\"/>"
        "<stop offset=\"1\" stop-color=\"{}\"/></linearGradient></defs>\n",
        fill.Lighter(0.25).Hex(), fill.Darker(0.08).Hex());
    out += fmt::format("<path d=\"{}\" transform=\"translate(0 4)\" fill=\"#000\" opacity=\"0.22\"/>\n", d);
    out += fmt::format(
        "<path d=\"{}\" fill=\"url(#g)\" stroke=\"{}\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n", d,
        fill.Darker(0.3).Hex());
    // Moving the centre to the origin before scaling shrinks the outline evenly inwards: a radius
    // of 52 becomes 46.8.
    out += fmt::format(
        "<path d=\"{}\" transform=\"translate(60 60) scale(0.9) translate(-60 -60)\" fill=\"none\" "
        "stroke=\"#FFF\" stroke-opacity=\"0.35\" stroke-width=\"2.5\"/>\n",
        d);
    out += glyph + "\n";
    // An empty label leaves out the text, and then labelInk and labelFill are not used.
    if (!label.empty()) {
        // Painting the stroke before the fill keeps the digits at full weight, with the wide
        // outline showing only around them.
        out += fmt::format(
            "<text x=\"60\" y=\"101\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" "
            "font-weight=\"bold\" "
            "font-size=\"28\" fill=\"{}\" stroke=\"{}\" stroke-width=\"5\" stroke-linejoin=\"round\" "
            "paint-order=\"stroke\">{}</text>\n",
            labelFill, labelInk, label);
    }
    return out + "</svg>\n";
}

}  // namespace

std::vector<SvgFile> IconArt::Draw(int id, const LookBook& book) {
    // Ids count from 1, so 1 is taken off before dividing and added back for the number shown. If
    // PER_GROUP were 5, id 7 would be group 1, number 2. The group must have an entry in
    // groupColours.
    const int group = (id - 1) / PER_GROUP;
    const std::string number = std::to_string((id - 1) % PER_GROUP + 1);
    const Colour colour(book.groupColours[static_cast<std::size_t>(group)]);
    const Colour grey = colour.Grey();
    // Padded to two digits, so id 7 gives icon_p07.
    const std::string name = fmt::format("icons/icon_p{:02}", id);
    return {
        {name + ".svg", Badge(group, colour, Pictogram(group, "#FFFFFF", colour.Lighter(0.3).Hex()), number,
                              colour.Darker(0.45).Hex(), "#FFFFFF")},
        {name + "_disabled.svg", Badge(group, grey, Pictogram(group, "#E6E6E6", grey.Lighter(0.3).Hex()),
                                       number, grey.Darker(0.45).Hex(), "#E6E6E6")},
    };
}

std::vector<SvgFile> IconArt::DrawHorror(const LookBook& book) {
    // Takes its two colours as arguments so that both icons share one shape: a half circle of
    // radius 24 for the head and a zigzag hem.
    const auto ghost = [](const std::string& body, const std::string& eyes) {
        return fmt::format(
            "<path d=\"M36,92 V52 A24,24 0 0 1 84,52 V92 L76,84 L68,92 L60,84 L52,92 L44,84 Z\" "
            "fill=\"{0}\"/>"
            "<ellipse cx=\"51\" cy=\"54\" rx=\"6\" ry=\"9\" fill=\"{1}\"/><ellipse cx=\"69\" cy=\"54\" "
            "rx=\"6\" ry=\"9\" "
            "fill=\"{1}\"/><ellipse cx=\"60\" cy=\"74\" rx=\"5\" ry=\"7\" fill=\"{1}\"/>",
            body, eyes);
    };
    const Colour colour(book.horrorColour);
    const Colour grey = colour.Grey();
    return {
        {"icons/icon_horror.svg", Badge(0, colour, ghost("#D8F8D0", "#2B1B3A"), "", "", "")},
        {"icons/icon_horror_disabled.svg", Badge(0, grey, ghost("#E6E6E6", "#6A6A6A"), "", "", "")},
    };
}

}  // namespace quibblo::tools
