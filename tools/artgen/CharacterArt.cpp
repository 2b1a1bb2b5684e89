/*
 * Builds the SVG layers of one character from named body and eye shapes plus a list of
 * accessories. Draw looks both shapes up first, then hands the same two references to the layer
 * functions that need them, so parts drawn in separate files still line up when stacked. Each
 * layer function assembles markup as text and passes it to Layer, which adds the canvas and the
 * closing tag; accessory fragments are joined before one such wrap. No state is kept between
 * calls. SVG paints in document order, so the order in which strings are appended decides what
 * covers what.
 */
#include "CharacterArt.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string>

#include "Colour.h"

namespace quibblo::tools {

namespace {

// The shared body shapes. Widths are half-widths of the body at the named height, measured once from
// the outline, so that hats, hands and headphones sit on any body.
struct BodyShape {
    std::string_view name;
    std::string_view path;
    double top;       // highest point of the head
    double eyeHalf;   // half-width at the eye line
    double handHalf;  // half-width where the hands are
    double hatY;      // where a hat's rim sits
    double hatHalf;   // half-width at the hat's rim
};

// The numbers must be kept in step with the path beside them. For "tall" the head is an arc of
// radius 52 around y 92, so top is 92 - 52 = 40 and eyeHalf is 52. At hatY 64 the outline is about
// 43.8 wide on each side, and hatHalf is 42, just inside it.
constexpr std::array<BodyShape, 5> BODY_SHAPES{{
    {"bean", "M35,125 A65,65 0 0 1 165,125 L165,215 A65,65 0 0 1 35,215 Z", 60, 65, 65, 84, 47},
    {"round", "M22,185 A78,95 0 1 1 178,185 A78,95 0 1 1 22,185 Z", 90, 60, 75, 110, 46},
    {"box",
     "M64,75 H136 A34,34 0 0 1 170,109 V246 A34,34 0 0 1 136,280 H64 A34,34 0 0 1 30,246 V109 "
     "A34,34 0 0 1 64,75 Z",
     75, 70, 70, 96, 64},
    {"pear",
     "M100,62 C150,62 158,120 166,200 C174,262 150,282 100,282 C50,282 26,262 34,200 C42,120 50,62 100,62 Z",
     62, 55, 66, 84, 38},
    {"tall", "M48,92 A52,52 0 0 1 152,92 V228 A52,52 0 0 1 48,228 Z", 40, 52, 52, 64, 42},
}};

struct EyeShape {
    std::string_view name;
    double rx;
    double ry;
    double spread;  // distance of each eye from the middle
};

// The spread must exceed rx or the eyes would overlap: "big" leaves 30 - 21 = 9 on each side of
// the middle. The outer edge reaches at most 35 + 16 = 51, which still fits the narrowest eyeHalf
// of 52.
constexpr std::array<EyeShape, 5> EYE_SHAPES{{
    {"round", 16, 16, 28},
    {"big", 21, 22, 30},
    {"oval", 12, 18, 26},
    {"small", 11, 11, 26},
    {"wide", 16, 16, 35},
}};

// A linear search with an exact, case-sensitive match. The reference points into a constant table,
// so it stays valid for the whole run. An unknown name throws, because there is no default body to
// fall back on.
const BodyShape& FindBody(const std::string& name) {
    for (const auto& b : BODY_SHAPES) {
        if (b.name == name) {
            return b;
        }
    }
    throw std::runtime_error("unknown body " + name);
}

// Works like FindBody: the result refers to the constant table, and an unknown name throws.
const EyeShape& FindEyes(const std::string& name) {
    for (const auto& e : EYE_SHAPES) {
        if (e.name == name) {
            return e;
        }
    }
    throw std::runtime_error("unknown eyes " + name);
}

// Half of WIDTH 200, so 100. Many drawings below write 100 directly instead of MID, so a change of
// WIDTH means moving those literals as well.
constexpr double MID = CharacterArt::WIDTH / 2;
constexpr double EYE_Y = CharacterArt::EYE_Y;
constexpr double MOUTH_Y = CharacterArt::MOUTH_Y;

// Wraps finished markup in the shared canvas size, which is what lets the layers be stacked
// without offsets. An empty body still gives a full-size, blank picture. Callers must have closed
// their own groups, since only the outer svg element is closed here.
std::string Layer(const std::string& body) {
    return SvgOpen(CharacterArt::WIDTH, CharacterArt::HEIGHT) + body + "</svg>\n";
}

// Paints from back to front: ground shadow, feet and hands, body shadow, body fill, clipped
// shading, outline, cheeks. Feet and hands come before the fill so that the body hides their inner
// halves.
std::string BodyLayer(const Look& look, const BodyShape& s, const EyeShape& e) {
    const Colour c(look.colour);
    const std::string outline = c.Darker(0.32).Hex();
    std::string out;
    // The clip path repeats the body outline, so shading can be drawn with plain ellipses larger
    // than the body and still end at its edge.
    out += fmt::format("<defs><clipPath id=\"body\"><path d=\"{}\"/></clipPath></defs>\n", s.path);
    out += "<ellipse cx=\"100\" cy=\"284\" rx=\"74\" ry=\"10\" fill=\"#000\" opacity=\"0.16\"/>\n";
    out += fmt::format("<g fill=\"{}\" stroke=\"{}\" stroke-width=\"3\">", c.Darker(0.22).Hex(), outline);
    out +=
        "<ellipse cx=\"74\" cy=\"279\" rx=\"21\" ry=\"10\"/><ellipse cx=\"126\" cy=\"279\" rx=\"21\" "
        "ry=\"10\"/>";
    // The hand is centred one unit outside the body's side: with handHalf 65 the left one is at
    // 100 - 65 - 1 = 34. Argument {0} is used twice so that the hand turns about its own centre.
    out +=
        fmt::format("<ellipse cx=\"{0}\" cy=\"212\" rx=\"11\" ry=\"18\" transform=\"rotate(14 {0} 212)\"/>",
                    MID - s.handHalf - 1);
    out +=
        fmt::format("<ellipse cx=\"{0}\" cy=\"212\" rx=\"11\" ry=\"18\" transform=\"rotate(-14 {0} 212)\"/>",
                    MID + s.handHalf + 1);
    out += "</g>\n";
    out +=
        fmt::format("<path d=\"{}\" transform=\"translate(5 6)\" fill=\"#000\" opacity=\"0.10\"/>\n", s.path);
    out += fmt::format("<path d=\"{}\" fill=\"{}\"/>\n", s.path, c.Hex());
    out += "<g clip-path=\"url(#body)\">";
    // Shade on the right side. With handHalf 65 the ellipse is centred at 184.5 with radius 61.75,
    // so it starts near x 123 and runs past the canvas; the clip cuts it at the body.
    out += fmt::format(
        "<ellipse cx=\"{:.1f}\" cy=\"200\" rx=\"{:.1f}\" ry=\"170\" fill=\"{}\" opacity=\"0.30\"/>",
        MID + s.handHalf * 1.3, s.handHalf * 0.95, c.Darker(0.35).Hex());
    out += fmt::format("<ellipse cx=\"100\" cy=\"240\" rx=\"{:.1f}\" ry=\"36\" fill=\"{}\"/>",
                       s.handHalf * 0.62, look.belly);
    // A gloss spot on the upper left, placed from the head's top so that it follows bodies of
    // different height. For "bean" it is at 100 - 65 * 0.6 = 61 and 60 + 42 = 102.
    out += fmt::format(
        "<ellipse cx=\"{0:.1f}\" cy=\"{1:.1f}\" rx=\"15\" ry=\"26\" fill=\"#FFF\" opacity=\"0.28\" "
        "transform=\"rotate(-25 {0:.1f} {1:.1f})\"/>",
        MID - s.eyeHalf * 0.6, s.top + 42);
    out += "</g>\n";
    // The outline follows the clipped group, otherwise the shading would paint over the inner half
    // of the stroke.
    out += fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"3\"/>\n", s.path, outline);
    out += fmt::format(
        "<g fill=\"#FF6F6F\" opacity=\"0.35\"><ellipse cx=\"{:.1f}\" cy=\"164\" rx=\"10\" ry=\"6\"/>"
        "<ellipse cx=\"{:.1f}\" cy=\"164\" rx=\"10\" ry=\"6\"/></g>\n",
        MID - e.spread - 10, MID + e.spread + 10);
    return Layer(out);
}

// Draws only the whites and their rims. Pupils have a layer of their own and can move over these
// without redrawing them.
std::string EyesLayer(const LookBook& book, const EyeShape& e) {
    std::string out = fmt::format("<g fill=\"#FFF\" stroke=\"{}\" stroke-width=\"3\">", book.ink);
    // The factor -1 or 1 mirrors the eye about the middle: a spread of 28 gives centres at 72 and
    // 128.
    for (int side : {-1, 1}) {
        out += fmt::format("<ellipse cx=\"{:.1f}\" cy=\"{}\" rx=\"{}\" ry=\"{}\"/>", MID + side * e.spread,
                           EYE_Y, e.rx, e.ry);
    }
    return Layer(out + "</g>\n");
}

std::string PupilsLayer(const LookBook& book, const EyeShape& e) {
    // The smaller radius sets the size, so a pupil fits a narrow eye too: "oval" with 12 by 18
    // gives 12 * 0.56 = 6.72.
    const double r = std::min(e.rx, e.ry) * 0.56;
    std::string out;
    for (int side : {-1, 1}) {
        const double x = MID + side * e.spread;
        out += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\" fill=\"{}\"/>", x, EYE_Y + 2, r,
                           book.ink);
        // The glint is shifted up and left in both eyes, as from one light, instead of being
        // mirrored. Its centre lies about 0.53 r from the pupil's centre and its radius is 0.36 r,
        // so it stays inside the pupil.
        out += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\" fill=\"#FFF\"/>", x - r * 0.35,
                           EYE_Y + 2 - r * 0.4, r * 0.36);
    }
    return Layer(out + "\n");
}

// Draws lids in the body colour over the place of the open eyes, then a lash line. Position and
// size come from the same EyeShape as EyesLayer, so the two match.
std::string ClosedEyesLayer(const Look& look, const LookBook& book, const EyeShape& e) {
    const Colour c(look.colour);
    std::string out;
    for (int side : {-1, 1}) {
        const double x = MID + side * e.spread;
        // The open eye's stroke of 3 reaches 1.5 beyond its radius. Growing the lid by 1.5 makes
        // its fill alone cover that rim, so no white shows even if the open eye stays visible
        // beneath.
        out += fmt::format(
            "<ellipse cx=\"{:.1f}\" cy=\"{}\" rx=\"{}\" ry=\"{}\" fill=\"{}\" stroke=\"{}\" "
            "stroke-width=\"3\"/>",
            x, EYE_Y, e.rx + 1.5, e.ry + 1.5, c.Hex(), c.Darker(0.32).Hex());
        // A quadratic curve passes halfway to its control point. For ry 16 the control point is
        // 9.6 below the eye line, so the lash sags 4.8.
        out += fmt::format(
            "<path d=\"M{:.1f},{:.1f} Q{:.1f},{:.1f} {:.1f},{:.1f}\" fill=\"none\" stroke=\"{}\" "
            "stroke-width=\"3.5\" stroke-linecap=\"round\"/>",
            x - e.rx * 0.85, EYE_Y, x, EYE_Y + e.ry * 0.6, x + e.rx * 0.85, EYE_Y, book.ink);
    }
    return Layer(out + "\n");
}

// With MOUTH_Y 182 the ends are at y 179 and the control point at 191, so the smile's lowest point
// is halfway, at 185.
std::string MouthClosedLayer(const LookBook& book) {
    return Layer(
        fmt::format("<path d=\"M86,{0} Q100,{1} 114,{0}\" fill=\"none\" stroke=\"{2}\" stroke-width=\"4\" "
                    "stroke-linecap=\"round\"/>\n",
                    MOUTH_Y - 3, MOUTH_Y + 9, book.ink));
}

std::string MouthOpenLayer(const LookBook& book) {
    std::string out;
    // The clip ellipse must keep the same centre and radii as the dark mouth and its outline
    // below, or tongue and teeth would stick out or stop short of the rim.
    out += fmt::format(
        "<defs><clipPath id=\"m\"><ellipse cx=\"100\" cy=\"{0}\" rx=\"14\" ry=\"12\"/></clipPath></defs>",
        MOUTH_Y + 2);
    out += fmt::format("<ellipse cx=\"100\" cy=\"{}\" rx=\"14\" ry=\"12\" fill=\"#5B1A22\"/>", MOUTH_Y + 2);
    out += "<g clip-path=\"url(#m)\">";
    // The mouth spans y 172 to 196. The tongue spans 188 to 198 and the teeth 171 to 177, so both
    // rely on the clip to take the mouth's curve.
    out += fmt::format("<ellipse cx=\"100\" cy=\"{}\" rx=\"9\" ry=\"5\" fill=\"#F07A8A\"/>", MOUTH_Y + 11);
    out += fmt::format("<rect x=\"90\" y=\"{}\" width=\"20\" height=\"6\" rx=\"2\" fill=\"#FFF\"/>",
                       MOUTH_Y - 11);
    out += "</g>";
    // The rim is drawn again outside the clip and last, which covers the cut edges of tongue and
    // teeth.
    out += fmt::format(
        "<ellipse cx=\"100\" cy=\"{}\" rx=\"14\" ry=\"12\" fill=\"none\" stroke=\"{}\" "
        "stroke-width=\"3\"/>\n",
        MOUTH_Y + 2, book.ink);
    return Layer(out);
}

// A glow made of strokes without fill, so the inside of the body is left clear. A stroke is
// centred on its path: the faint one of 18 reaches 9 outside the outline, and the bright one of 8,
// drawn over it, reaches 4.
std::string HighlightLayer(const BodyShape& s) {
    std::string out;
    out += "<ellipse cx=\"100\" cy=\"284\" rx=\"86\" ry=\"14\" fill=\"#FFE27A\" opacity=\"0.55\"/>\n";
    out += fmt::format(
        "<path d=\"{}\" fill=\"none\" stroke=\"#FFE27A\" stroke-width=\"18\" opacity=\"0.45\" "
        "stroke-linejoin=\"round\"/>\n",
        s.path);
    out += fmt::format(
        "<path d=\"{}\" fill=\"none\" stroke=\"#FFF3B0\" stroke-width=\"8\" stroke-linejoin=\"round\"/>\n",
        s.path);
    return Layer(out);
}

// Returns a fragment without a canvas; Draw joins the fragments and wraps them once. Hats scale
// with hatHalf and sit at hatY, eyewear follows the EyeShape, and a few items hang from the head's
// top or the hands. Most formats use numbered placeholders because values repeat, so inserting an
// argument in the middle shifts the numbers after it.
std::string DrawAccessory(const Accessory& a, const BodyShape& s, const EyeShape& e, const LookBook& book) {
    const Colour c(a.colour);
    const std::string fill = c.Hex();
    const std::string dark = c.Darker(0.3).Hex();
    const std::string light = c.Lighter(0.45).Hex();
    const double h = s.hatHalf;
    const double y = s.hatY;
    if (a.kind == "cap") {
        // The brim comes first so that the dome covers its inner end. It is centred right of the
        // middle: with h 47 it lies at 135.25 and is 39.95 wide on each side, so the cap points to
        // the right.
        return fmt::format(
            "<ellipse cx=\"{0:.1f}\" cy=\"{1:.1f}\" rx=\"{2:.1f}\" ry=\"7\" fill=\"{4}\"/>"
            "<path d=\"M{3:.1f},{1:.1f} A{5:.1f},{6:.1f} 0 0 1 {7:.1f},{1:.1f} Z\" fill=\"{8}\" "
            "stroke=\"{4}\" "
            "stroke-width=\"3\"/>"
            "<path d=\"M100,{9:.1f} V{1:.1f}\" stroke=\"{4}\" stroke-width=\"2\" opacity=\"0.5\"/>"
            "<circle cx=\"100\" cy=\"{9:.1f}\" r=\"4.5\" fill=\"{4}\"/>\n",
            100 + h * 0.75, y + 1, h * 0.85, 100 - h, dark, h, h * 0.85, 100 + h, fill, y - h * 0.85);
    }
    if (a.kind == "beanie") {
        // The dome's chord is 2h with horizontal radius h, which makes it exactly half an ellipse.
        // The cuff is 4 wider on each side and covers the dome's lower edge. The ball is drawn
        // last, centred 7 above the dome's top.
        return fmt::format(
            "<path d=\"M{0:.1f},{1:.1f} A{2:.1f},{3:.1f} 0 0 1 {4:.1f},{1:.1f} Z\" fill=\"{5}\" "
            "stroke=\"{6}\" "
            "stroke-width=\"3\"/>"
            "<rect x=\"{7:.1f}\" y=\"{8:.1f}\" width=\"{9:.1f}\" height=\"15\" rx=\"7\" fill=\"{6}\"/>"
            "<circle cx=\"100\" cy=\"{10:.1f}\" r=\"11\" fill=\"{11}\" stroke=\"{6}\" stroke-width=\"3\"/>\n",
            100 - h, y, h, h * 1.05, 100 + h, fill, dark, 100 - h - 4, y - 9, 2 * h + 8, y - h * 1.05 - 7,
            light);
    }
    if (a.kind == "tophat") {
        // The rim ellipse is painted last and hides the bottoms of tube and band. The tube starts
        // 62 above the rim; on the "tall" body, with hatY 64, that is y 2, just inside the canvas.
        return fmt::format(
            "<rect x=\"{0:.1f}\" y=\"{1:.1f}\" width=\"{2:.1f}\" height=\"64\" rx=\"5\" fill=\"{3}\" "
            "stroke=\"{4}\" "
            "stroke-width=\"3\"/>"
            "<rect x=\"{0:.1f}\" y=\"{5:.1f}\" width=\"{2:.1f}\" height=\"11\" fill=\"#E94F4F\"/>"
            "<ellipse cx=\"100\" cy=\"{6:.1f}\" rx=\"{7:.1f}\" ry=\"9\" fill=\"{3}\" stroke=\"{4}\" "
            "stroke-width=\"3\"/>\n",
            100 - h * 0.68, y - 62, h * 1.36, fill, dark, y - 18, y, h + 16);
    }
    if (a.kind == "crown") {
        const double l = 100 - h * 0.8;
        const double w = h * 1.6;
        std::string points;
        // Nine points give five peaks on the even steps and four valleys on the odd ones. With h
        // 47 they run from x 62.4 to 137.6, 9.4 apart. The trailing space in each entry separates
        // it from the closing corner.
        for (int i = 0; i <= 8; ++i) {
            points += fmt::format("{:.1f},{:.1f} ", l + w * i / 8.0, (i % 2 == 0) ? y - 36 : y - 16);
        }
        return fmt::format(
            "<polygon points=\"{0:.1f},{1:.1f} {2}{3:.1f},{1:.1f}\" fill=\"{4}\" stroke=\"{5}\" "
            "stroke-width=\"3\" "
            "stroke-linejoin=\"round\"/>"
            "<circle cx=\"100\" cy=\"{6:.1f}\" r=\"5\" fill=\"#E94F6F\"/><circle cx=\"{7:.1f}\" "
            "cy=\"{6:.1f}\" r=\"4\" "
            "fill=\"#4FB3E9\"/><circle cx=\"{8:.1f}\" cy=\"{6:.1f}\" r=\"4\" fill=\"#4FB3E9\"/>\n",
            l, y + 2, points, l + w, fill, dark, y - 8, 100 - h * 0.45, 100 + h * 0.45);
    }
    if (a.kind == "party") {
        // The cone stands on y + 2 and leans 10 degrees about the middle of its base. The stripe
        // widths follow the taper: at y - 22 the cone is 0.6h * 52 / 76, about 0.41h, on each
        // side, so 0.4h just fits. A change of cone height needs new stripe factors.
        return fmt::format(
            "<g transform=\"rotate(-10 100 {0:.1f})\"><path d=\"M{1:.1f},{0:.1f} L100,{2:.1f} "
            "L{3:.1f},{0:.1f} Z\" "
            "fill=\"{4}\" stroke=\"{5}\" stroke-width=\"3\" stroke-linejoin=\"round\"/>"
            "<path d=\"M{6:.1f},{7:.1f} L{8:.1f},{7:.1f} M{9:.1f},{10:.1f} L{11:.1f},{10:.1f}\" "
            "stroke=\"{12}\" "
            "stroke-width=\"5\" stroke-linecap=\"round\"/>"
            "<circle cx=\"100\" cy=\"{2:.1f}\" r=\"8\" fill=\"{12}\" stroke=\"{5}\" "
            "stroke-width=\"2\"/></g>\n",
            y + 2, 100 - h * 0.6, y - 74, 100 + h * 0.6, fill, dark, 100 - h * 0.4, y - 22, 100 + h * 0.4,
            100 - h * 0.22, y - 46, 100 + h * 0.22, light);
    }
    if (a.kind == "bow") {
        const double x = 100 + h * 0.7;
        // Both loops are placed 13 from the knot and turned about their own centres. The knot is
        // drawn last to cover where they meet.
        return fmt::format(
            "<g stroke=\"{3}\" stroke-width=\"3\" fill=\"{2}\"><ellipse cx=\"{4:.1f}\" cy=\"{1:.1f}\" "
            "rx=\"15\" ry=\"9\" "
            "transform=\"rotate(-30 {4:.1f} {1:.1f})\"/><ellipse cx=\"{5:.1f}\" cy=\"{1:.1f}\" rx=\"15\" "
            "ry=\"9\" "
            "transform=\"rotate(30 {5:.1f} {1:.1f})\"/><circle cx=\"{0:.1f}\" cy=\"{1:.1f}\" r=\"6\"/></g>\n",
            x, y, fill, dark, x - 13, x + 13);
    }
    if (a.kind == "headphones") {
        const double l = MID - s.eyeHalf - 3;
        const double r = MID + s.eyeHalf + 3;
        // The band's control points are 34 above the head, but a cubic like this rises only three
        // quarters of the way to them. For "bean" it goes from y 127 towards 26 and peaks near 51,
        // clear of the head's top at 60. The cups are drawn afterwards and hide the band's ends.
        return fmt::format(
            "<path d=\"M{0:.1f},{2:.1f} C{0:.1f},{3:.1f} {1:.1f},{3:.1f} {1:.1f},{2:.1f}\" fill=\"none\" "
            "stroke=\"{5}\" "
            "stroke-width=\"9\" stroke-linecap=\"round\"/>"
            "<rect x=\"{6:.1f}\" y=\"{7:.1f}\" width=\"24\" height=\"46\" rx=\"11\" fill=\"{4}\" "
            "stroke=\"{5}\" "
            "stroke-width=\"3\"/><rect x=\"{8:.1f}\" y=\"{7:.1f}\" width=\"24\" height=\"46\" rx=\"11\" "
            "fill=\"{4}\" "
            "stroke=\"{5}\" stroke-width=\"3\"/>"
            "<rect x=\"{9:.1f}\" y=\"{10:.1f}\" width=\"8\" height=\"30\" rx=\"4\" fill=\"{11}\"/>"
            "<rect x=\"{12:.1f}\" y=\"{10:.1f}\" width=\"8\" height=\"30\" rx=\"4\" fill=\"{11}\"/>\n",
            l, r, EYE_Y + 2, s.top - 34, fill, dark, l - 12, EYE_Y - 18, r - 12, l - 4, EYE_Y - 10, light,
            r - 4);
    }
    if (a.kind == "sunglasses") {
        std::string out = fmt::format("<g fill=\"{}\" stroke=\"{}\" stroke-width=\"3\">", fill, book.ink);
        for (int side : {-1, 1}) {
            // Each lens is centred on its eye and 7 wider on both sides. "big" needs 21 + 7 = 28
            // of its spread of 30, so the lenses stay 4 apart; a new eye shape must keep spread
            // above rx + 7 for the bridge to have room.
            out +=
                fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" rx=\"9\"/>",
                            MID + side * e.spread - e.rx - 7, EYE_Y - e.ry - 2, 2 * e.rx + 14, 2 * e.ry + 6);
        }
        // This string begins by closing the lens group. The bridge joins the inner lens edges,
        // which for "round" are x 95 and 105.
        out += fmt::format(
            "</g><path d=\"M{:.1f},{:.1f} Q100,{:.1f} {:.1f},{:.1f}\" fill=\"none\" stroke=\"{}\" "
            "stroke-width=\"4\"/>",
            MID - e.spread + e.rx + 7, EYE_Y - 4, EYE_Y - 10, MID + e.spread - e.rx - 7, EYE_Y - 4, book.ink);
        for (int side : {-1, 1}) {
            const double x = MID + side * e.spread;
            out += fmt::format(
                "<path d=\"M{:.1f},{:.1f} L{:.1f},{:.1f}\" stroke=\"#FFF\" stroke-width=\"4\" "
                "stroke-linecap=\"round\" opacity=\"0.55\"/>",
                x - e.rx * 0.6, EYE_Y + 2, x - e.rx * 0.1, EYE_Y - e.ry + 4);
        }
        return out + "\n";
    }
    if (a.kind == "roundglasses") {
        // The larger radius sets the circle, so tall eyes are enclosed too: "oval" gives 18 + 7 =
        // 25. That must stay below the spread, here 26, or the rims would cross.
        const double r = std::max(e.rx, e.ry) + 7;
        std::string out =
            fmt::format("<g fill=\"#FFF\" fill-opacity=\"0.15\" stroke=\"{}\" stroke-width=\"4.5\">", fill);
        for (int side : {-1, 1}) {
            out += fmt::format("<circle cx=\"{:.1f}\" cy=\"{}\" r=\"{:.1f}\"/>", MID + side * e.spread, EYE_Y,
                               r);
        }
        out += fmt::format(
            "</g><path d=\"M{:.1f},{:.1f} Q100,{:.1f} {:.1f},{:.1f}\" fill=\"none\" stroke=\"{}\" "
            "stroke-width=\"4\"/>\n",
            MID - e.spread + r, EYE_Y - 2, EYE_Y - 9, MID + e.spread - r, EYE_Y - 2, fill);
        return out;
    }
    if (a.kind == "mask") {
        // The mask reaches 16 past the outer eye edges. For "round" that makes l = 40 and w = 120.
        const double l = MID - e.spread - e.rx - 16;
        const double w = 2 * (e.spread + e.rx + 16);
        // Straight sides are the full size less two corner radii of 14, hence the 28. Height is 2
        // * ry + 18, so even ry 11 leaves a side of 40 - 28 = 12; a much flatter eye would turn it
        // negative.
        std::string d = fmt::format(
            "M{:.1f},{:.1f} h{:.1f} a14,14 0 0 1 14,14 v{:.1f} a14,14 0 0 1 -14,14 h{:.1f} "
            "a14,14 0 0 1 -14,-14 v{:.1f} a14,14 0 0 1 14,-14 Z",
            l + 14, EYE_Y - e.ry - 9, w - 28, 2 * e.ry + 18 - 28, -(w - 28), -(2 * e.ry + 18 - 28));
        for (int side : {-1, 1}) {
            const double x = MID + side * e.spread;
            // Each eye hole is two half ellipses, since an arc that ends where it starts draws
            // nothing. The holes join the same path as the mask, and the evenodd rule below is
            // what cuts them out.
            d += fmt::format(" M{:.1f},{} a{:.1f},{:.1f} 0 1 0 {:.1f},0 a{:.1f},{:.1f} 0 1 0 {:.1f},0 Z",
                             x - e.rx - 3, EYE_Y, e.rx + 3, e.ry + 3, 2 * (e.rx + 3), e.rx + 3, e.ry + 3,
                             -2 * (e.rx + 3));
        }
        return fmt::format(
            "<path d=\"{}\" fill=\"{}\" fill-rule=\"evenodd\" stroke=\"{}\" stroke-width=\"3\"/>"
            "<path d=\"M{:.1f},{} l-16,-8 l2,18 Z\" fill=\"{}\" stroke=\"{}\" stroke-width=\"2\"/>\n",
            d, fill, dark, l + 2, EYE_Y, fill, dark);
    }
    if (a.kind == "headband") {
        // The band lies 45 percent of the way from the head's top to the eye line, so it stays
        // above the eyes on any body. For "bean" that is 60 + 65 * 0.45 = 89.25.
        const double band = s.top + (EYE_Y - s.top) * 0.45;
        return fmt::format(
            "<rect x=\"{0:.1f}\" y=\"{1:.1f}\" width=\"{2:.1f}\" height=\"13\" rx=\"6\" fill=\"{3}\" "
            "stroke=\"{4}\" "
            "stroke-width=\"2.5\"/><path d=\"M{5:.1f},{6:.1f} l18,-12 l4,16 Z M{5:.1f},{6:.1f} l20,8 l-8,12 "
            "Z\" "
            "fill=\"{3}\" stroke=\"{4}\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>\n",
            100 - h - 4, band, 2 * h + 8, fill, dark, 100 + h + 2, band + 6);
    }
    if (a.kind == "flower") {
        const double x = 100 + h * 0.45;
        const double fy = y - 12;
        std::string out = fmt::format("<g fill=\"{}\" stroke=\"{}\" stroke-width=\"2\">", fill, dark);
        for (int i = 0; i < 5; ++i) {
            const double angle = i * 72.0;
            // Transforms apply from right to left: the petal is first moved 9 up, then turned
            // about the flower's centre. Swapping them would move every petal straight up instead
            // of outwards. Five steps of 72 degrees close the circle.
            out += fmt::format(
                "<ellipse cx=\"{0:.1f}\" cy=\"{1:.1f}\" rx=\"6\" ry=\"10\" transform=\"rotate({2} {0:.1f} "
                "{3:.1f}) translate(0 -9)\"/>",
                x, fy, angle, fy);
        }
        return out + fmt::format(
                         "</g><circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"6\" fill=\"#FFD23F\" stroke=\"{}\" "
                         "stroke-width=\"2\"/>\n",
                         x, fy, dark);
    }
    if (a.kind == "antenna") {
        // The root starts 4 below the head's top so that no gap shows between stalk and body.
        return fmt::format(
            "<path d=\"M100,{0:.1f} Q92,{1:.1f} 104,{2:.1f}\" fill=\"none\" stroke=\"{3}\" "
            "stroke-width=\"4\" stroke-linecap=\"round\"/><circle cx=\"104\" cy=\"{2:.1f}\" r=\"9\" "
            "fill=\"{4}\" stroke=\"{5}\" stroke-width=\"3\"/>\n",
            s.top + 4, s.top - 14, s.top - 32, book.ink, fill, dark);
    }
    if (a.kind == "mohawk") {
        std::string points;
        for (int i = 0; i <= 6; ++i) {
            const double x = 78 + 44.0 * i / 6.0;
            const double base = s.top + 10;
            // Odd steps are spikes, tallest in the middle: with base 70 they reach y 46, 40 and
            // 46. The polygon closes itself along the base, which lies 10 inside the head.
            points += fmt::format("{:.1f},{:.1f} ", x, (i % 2 == 0) ? base : base - 30 + std::abs(i - 3) * 3);
        }
        return fmt::format(
            "<polygon points=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"3\" "
            "stroke-linejoin=\"round\"/>\n",
            points, fill, dark);
    }
    if (a.kind == "bowtie") {
        // Fixed coordinates suit every body, because the hands are also at y 212 whatever the
        // shape.
        return fmt::format(
            "<path d=\"M100,212 L80,200 L80,224 Z M100,212 L120,200 L120,224 Z\" fill=\"{0}\" "
            "stroke=\"{1}\" stroke-width=\"3\" stroke-linejoin=\"round\"/><circle cx=\"100\" cy=\"212\" "
            "r=\"6\" fill=\"{0}\" stroke=\"{1}\" stroke-width=\"3\"/>\n",
            fill, dark);
    }
    if (a.kind == "scarf") {
        // The scarf spans the body at hand height, less 2 on each side to stay within the outline:
        // with 65 it runs from x 37 to 163.
        const double w = s.handHalf;
        return fmt::format(
            "<path d=\"M{0:.1f},200 Q100,218 {1:.1f},200 L{1:.1f},214 Q100,234 {0:.1f},214 Z\" fill=\"{2}\" "
            "stroke=\"{3}\" stroke-width=\"3\" stroke-linejoin=\"round\"/>"
            "<path d=\"M{4:.1f},214 l-4,36 l16,2 l2,-34 Z\" fill=\"{2}\" stroke=\"{3}\" stroke-width=\"3\" "
            "stroke-linejoin=\"round\"/><path d=\"M{5:.1f},208 Q100,224 {6:.1f},208\" fill=\"none\" "
            "stroke=\"{7}\" "
            "stroke-width=\"3\"/>\n",
            100 - w + 2, 100 + w - 2, fill, dark, 100 - w * 0.45, 100 - w + 10, 100 + w - 10, light);
    }
    if (a.kind == "horns") {
        // The right horn mirrors the left: x values come in pairs with opposite signs while both
        // share the y values, so edit them in pairs.
        return fmt::format(
            "<g fill=\"{0}\" stroke=\"{1}\" stroke-width=\"3\" stroke-linejoin=\"round\">"
            "<path d=\"M{2:.1f},{4:.1f} Q{5:.1f},{6:.1f} {7:.1f},{8:.1f} Q{9:.1f},{10:.1f} {11:.1f},{12:.1f} "
            "Z\"/>"
            "<path d=\"M{3:.1f},{4:.1f} Q{13:.1f},{6:.1f} {14:.1f},{8:.1f} Q{15:.1f},{10:.1f} "
            "{16:.1f},{12:.1f} Z\"/>"
            "</g>\n",
            fill, dark, 100 - h * 0.75, 100 + h * 0.75, y + 4, 100 - h * 1.25, y - 10, 100 - h * 1.05, y - 44,
            100 - h * 0.7, y - 18, 100 - h * 0.3, y + 2, 100 + h * 1.25, 100 + h * 1.05, 100 + h * 0.7,
            100 + h * 0.3);
    }
    if (a.kind == "stitches") {
        // The scar runs above the eye on the right of the picture, and the three short strokes
        // cross it. Their start points follow its slope of 20 down over 36 across, so they must
        // move with it.
        return fmt::format(
            "<path d=\"M{0:.1f},{1:.1f} L{2:.1f},{3:.1f}\" stroke=\"{4}\" stroke-width=\"3\" "
            "stroke-linecap=\"round\"/>"
            "<path d=\"M{5:.1f},{6:.1f} l6,10 M{7:.1f},{8:.1f} l6,10 M{9:.1f},{10:.1f} l6,10\" "
            "stroke=\"{4}\" "
            "stroke-width=\"2.5\" stroke-linecap=\"round\"/>\n",
            100 + e.spread - 14, EYE_Y - e.ry - 22, 100 + e.spread + 22, EYE_Y - e.ry - 2, fill,
            100 + e.spread - 10, EYE_Y - e.ry - 25, 100 + e.spread + 2, EYE_Y - e.ry - 19,
            100 + e.spread + 14, EYE_Y - e.ry - 12);
    }
    // An unknown kind stops the whole character rather than leaving the item out unnoticed.
    throw std::runtime_error("no drawing for accessory " + a.kind);
}

}  // namespace

std::vector<SvgFile> CharacterArt::Draw(const Look& look, const LookBook& book) {
    const BodyShape& shape = FindBody(look.body);
    const EyeShape& eyes = FindEyes(look.eyes);
    const std::string dir = "characters/" + look.name + "/";
    std::string accessories;
    // Accessories share one file and keep the order of the list, so a later one is painted over an
    // earlier one.
    for (const Accessory& a : look.accessories) {
        accessories += DrawAccessory(a, shape, eyes, book);
    }
    // The accessory layer is written even when the list is empty, so each character has the same
    // base set of files.
    std::vector<SvgFile> files{
        {dir + "body.svg", BodyLayer(look, shape, eyes)},
        {dir + "eyes.svg", EyesLayer(book, eyes)},
        {dir + "eyes_closed.svg", ClosedEyesLayer(look, book, eyes)},
        {dir + "pupils.svg", PupilsLayer(book, eyes)},
        {dir + "mouth_closed.svg", MouthClosedLayer(book)},
        {dir + "mouth_open.svg", MouthOpenLayer(book)},
        {dir + "accessory.svg", Layer(accessories)},
    };
    if (look.name == "idle") {
        files.push_back({dir + "highlight.svg", HighlightLayer(shape)});
    }
    return files;
}

}  // namespace quibblo::tools
