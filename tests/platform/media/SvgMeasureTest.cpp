// What an SVG costs, read from its text before anything draws it: the drawings that would take gigabytes
// or minutes are refused with the line and the element named, however they hide it (a reference, an
// escape, a style sheet, an entity); our own pack's art and the drawings within the limits pass, their
// embedded pictures measured from their headers.
#include <gtest/gtest.h>

#include <string>

#include "platform/media/SvgMeasure.h"
#include "support/Files.h"

namespace {

using platform::SvgMeasure;

std::string Svg(const std::string& body, const std::string& head = "") {
    return head +
           R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(width="1920" height="1080">)" +
           "\n" + body + "\n</svg>";
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Three bytes become four letters of six bits each: 0x89, 'P', 'N' make 0x89504E, which splits
// into 34, 21, 1, 14 and gives "iVBO". The casts to unsigned char matter, as a byte such as 0x89
// could otherwise be sign-extended and spoil the higher bits, or index outside the alphabet.
std::string Base64(const std::string& bytes) {
    static const char* ABC = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size() because size() is unsigned: size() - 2 would wrap round for an
    // empty or one-byte string.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {ABC[v >> 18], ABC[(v >> 12) & 63], ABC[(v >> 6) & 63], ABC[v & 63]};
    }
    // One byte left over fills two letters and two '='; two bytes fill three letters and one '='.
    // With nothing left over, neither branch runs and no padding is added.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {ABC[v >> 18], ABC[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {ABC[v >> 18], ABC[(v >> 12) & 63], ABC[(v >> 6) & 63], '='};
    }
    return out;
}

// Highest byte first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00 00 75 30. The
// string is built from a list of characters, so its zero bytes are kept.
std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The start of a PNG as the scan reads it: the signature and the header chunk (its CRC is not read).
std::string PngHead(std::uint32_t w, std::uint32_t h) {
    // The lengths 8 and 5 are given because a plain literal would end at its first zero byte. The
    // 13 is the size of the header's data: four bytes of width, four of height and the five that
    // follow. No pixel data comes after, so a picture of any claimed size costs the test only a
    // few bytes.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + "IHDR" + BigEndian(w) + BigEndian(h) +
           std::string("\x08\x06\0\0\0", 5) + BigEndian(0);
}

// The start of a JPEG: a JFIF segment, then the frame header with the size.
std::string JpegHead(std::uint16_t w, std::uint16_t h) {
    // No zero byte occurs in this first piece, so it needs no explicit length; the pieces with
    // zeros below do.
    std::string j = "\xFF\xD8\xFF\xE0";
    j += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    j += "\xFF\xC0";
    // The segment's length, 0x11 or 17, counts its own two bytes: these 3, the 4 of the size and
    // the 10 after them. Changing one piece means changing this number too.
    j += std::string("\x00\x11\x08", 3);
    // JPEG puts the height before the width, the other way round from PNG: 5000x10 is written 00
    // 0A 13 88.
    j += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8), static_cast<char>(w)};
    j += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return j;
}

// The element is always 100 by 100 in the drawing, so whatever is refused or counted comes from
// the picture's own header. Type and bytes are not compared, which lets a case label a PNG as a
// JPEG.
std::string Embedded(const std::string& type, const std::string& bytes) {
    return R"(<image width="100" height="100" xlink:href="data:)" + type + ";base64," + Base64(bytes) +
           R"("/>)";
}

TEST(SvgMeasureTest, WhatCostsWithoutBoundIsRefusedNamingTheLineAndTheElement) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // its start
    };
    const std::string rect = R"(<rect width="1900" height="1000" fill="#336699" fill-opacity="0.02"/>)";
    const std::string laughs =
        R"(<defs><g id="a0">)" + rect + "</g>\n" +
        R"(<g id="a1"><use href="#a0"/><use href="#a0"/><use href="#a0"/><use href="#a0"/></g>)" +
        R"(<g id="a2"><use href="#a1"/><use href="#a1"/><use href="#a1"/><use href="#a1"/></g>)" +
        R"(<g id="a3"><use href="#a2"/><use href="#a2"/><use href="#a2"/><use href="#a2"/></g>)" +
        R"(<g id="a4"><use href="#a3"/><use href="#a3"/><use href="#a3"/><use href="#a3"/></g>)" +
        R"(<g id="a5"><use href="#a4"/><use href="#a4"/><use href="#a4"/><use href="#a4"/></g>)" +
        R"(<g id="a6"><use href="#a5"/><use href="#a5"/><use href="#a5"/><use href="#a5"/></g>)" +
        "</defs>\n<use href=\"#a6\"/><use href=\"#a6\"/>";
    // Some cases sit just past a limit. A 4096x4096 picture decodes to 64 MB at four bytes a
    // pixel, so four fill the 256 MB exactly and the fifth goes over. Nine nested groups pass the
    // 8 layers by one, and 1001 shapes pass the 1000 by one. With the id given twice, the five
    // uses must be charged for the large group: that makes 12014 elements, whereas charging for
    // the empty one would make only 2014 and let the drawing through.
    const Case cases[] = {
        {"turbulence with a huge numOctaves",
         Svg("<filter id=\"t\">\n<feTurbulence baseFrequency=\"0.01\" numOctaves=\"1000000000\"/></filter>\n"
             "<rect width=\"1920\" height=\"1080\" filter=\"url(#t)\"/>"),
         "line 2, <filter>: a filter"},
        {"thousands of blurred shapes, the filter set by attribute",
         Svg(Repeat(R"svg(<circle r="40" cx="300" cy="300" filter="blur(20px)"/>)svg"
                    "\n",
                    3000)),
         "line 2, <circle>: a filter"},
        {"a filter in a style", Svg("<g>\n<circle r=\"40\" style=\"fill: red; filter : blur(9px)\"/></g>"),
         "line 3, <circle>: a filter"},
        {"a filter in a style sheet", Svg("<style>\ncircle { filter: blur(9px) }</style><circle r=\"4\"/>"),
         "line 2, <style>: a filter"},
        {"a filter behind a character reference",
         Svg(R"svg(<circle r="4" style="&#102;ilter:blur(9px)"/>)svg"), "line 2, <circle>: a filter"},
        {"a filter behind a style escape", Svg(R"(<style>circle { f\69lter: blur(9px) }</style>)"),
         "line 2, <style>: a style with an escape"},
        {"a filter in another namespace",
         Svg(R"(<s:feGaussianBlur xmlns:s="http://www.w3.org/2000/svg" stdDeviation="9"/>)"),
         "line 2, <s:feGaussianBlur>: a filter"},
        {"a hundred thousand translucent rectangles", Svg(Repeat(rect + "\n", 100000)),
         "line 10001, <rect>: more than 10000 elements"},
        {"references that multiply", Svg(laughs), "line 3, <g>: with what it refers to, more than 10000"},
        {"a reference to itself", Svg(R"(<g id="me"><use href="#me"/></g>)"),
         "line 2, <use>: its references lead round to themselves"},
        {"a 30000x30000 PNG in a data URI",
         Svg("<g>\n" + Embedded("image/png", PngHead(30000, 30000)) + "</g>"),
         "line 3, <image>: embeds a picture of 30000x30000 pixels"},
        {"a JPEG wider than the limit", Svg(Embedded("image/jpeg", JpegHead(5000, 10))),
         "line 2, <image>: embeds a picture of 5000x10 pixels"},
        {"embedded pictures that add up", Svg(Repeat(Embedded("image/png", PngHead(4096, 4096)), 5)),
         "line 2, <image>: its embedded pictures decode to more than 256 MB"},
        {"an embedded SVG", Svg(Embedded("image/svg+xml", "<svg/>")),
         "line 2, <image>: an embedded picture must be"},
        {"a PNG that says it is a JPEG", Svg(Embedded("image/jpeg", PngHead(10, 10))),
         "line 2, <image>: an embedded picture must be"},
        {"entities", Svg("<text>&lol;</text>", "<!DOCTYPE svg [<!ENTITY lol \"lol\">]>\n"),
         "line 1: a DOCTYPE with declarations (entities) is not allowed"},
        {"an inclusion", Svg(R"(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" href="data:,x"/>)"),
         "line 2, <xi:include>: an inclusion"},
        {"another style sheet",
         Svg("", "<?xml-stylesheet href=\"data:text/css,circle{filter:blur(9px)}\"?>\n"),
         "line 1: a style sheet from another file"},
        {"an imported style sheet", Svg("<style>@import url(data:text/css,x);</style>"),
         "line 2, <style>: a style sheet from another file"},
        {"a pattern", Svg(R"(<pattern id="p" width="0.1" height="0.1"/>)"),
         "line 2, <pattern>: pictures may not"},
        {"a marker", Svg(R"svg(<path d="M0 0 L10 10" style="marker-mid: url(#m)"/>)svg"),
         "line 2, <path>: pictures may not"},
        {"nine layers inside one another", Svg(Repeat("<g opacity=\"0.9\">", 9) + Repeat("</g>", 9)),
         "line 2, <g>: more than 8 layers"},
        {"a thousand and one translucent shapes",
         Svg(Repeat(R"(<rect width="9" height="9" opacity="0.5"/>)", 1001)),
         "line 2, <rect>: more than 1000 layers"},
        {"a style sheet's opacity on a deep drawing",
         Svg("<style>g { opacity: 0.5 }</style>" + Repeat("<g>", 9) + Repeat("</g>", 9)),
         "line 2, <style>: sets opacity, masks, clipping or blending by selector"},
        {"a drawing in a data: address", Svg(R"svg(<use href="data:image/svg+xml;base64,PHN2Zy8+#a"/>)svg"),
         "line 2, <use>: refers to another drawing held in a data: address"},
        {"a paint in a data: address", Svg(R"svg(<rect width="9" height="9" fill="url( 'DATA:x#g')"/>)svg"),
         "line 2, <rect>: refers to another drawing held in a data: address"},
        {"a base address", Svg(R"svg(<g xml:base="file:///etc/"><image href="passwd"/></g>)svg"),
         "line 2, <g>: sets a base address"},
        {"an id given twice, the second one large",
         Svg(R"svg(<defs><g id="a"/><g id="a">)svg" + Repeat("<rect/>", 2000) + "</g></defs>\n" +
             Repeat(R"svg(<use href="#a"/>)svg", 5)),
         "line 1, <svg>: with what it refers to"},
        {"an unclosed element", "<svg width='1' height='1'>\n<g>", "line 2, <g>: is not closed"},
        {"not XML", "<svg width='1' height='1'><rect width=1/></svg>", "line 1: is not an XML document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SvgMeasure measure;
        std::string error;
        EXPECT_FALSE(SvgMeasure::Scan(c.text, measure, error));
        // Only the start of the message is compared, so the wording after it may change without
        // touching the table.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(SvgMeasureTest, DrawingsWithinTheLimitsPassMeasured) {
    // Our own pack's backgrounds, as an author would draw them.
    for (const char* file : {"bg1.svg", "bg2.svg"}) {
        SCOPED_TRACE(file);
        SvgMeasure measure;
        std::string error;
        // Read from the source tree, so editing these backgrounds can make this test fail.
        const std::string text = platform::test::ReadFile(std::string(QUIBBLO_SOURCE_DIR) +
                                                          "/assets/packs/coral-cove/backgrounds/" + file);
        ASSERT_TRUE(SvgMeasure::Scan(text, measure, error)) << error;
        // Lower bounds rather than exact counts leave room to change the art, as long as it keeps
        // more than 20 elements and at least one layer. The empty notes show that nothing in it
        // was left out of the drawing.
        EXPECT_GT(measure.elements, 20);
        EXPECT_GE(measure.layerDepth, 1);
        EXPECT_TRUE(measure.notes.empty());
    }

    // Embedded pictures counted at four bytes a pixel; references counted as the elements they draw; a
    // picture named by path said to be left out; fill-opacity, stop-opacity and "none" make no layer.
    SvgMeasure measure;
    std::string error;
    const std::string text =
        Svg(Embedded("image/png", PngHead(100, 50)) + Embedded("image/jpg", JpegHead(20, 10)) +
            R"(<defs><g id="row">)" + Repeat(R"(<rect width="5" height="5" fill-opacity="0.5"/>)", 10) +
            "</g></defs>" + Repeat(R"(<use xlink:href="#row" filter="none" clip-path="none"/>)", 100) +
            R"(<image href="characters/secret.png" width="4" height="4"/>)" +
            R"(<g opacity="1" style="opacity: 0.5"><rect width="1" height="1"/></g>)");
    ASSERT_TRUE(SvgMeasure::Scan(text, measure, error)) << error;
    // 100 * 50 * 4 is 20000 and 20 * 10 * 4 is 800. The sizes can only come from the headers, as
    // no pixel data follows them.
    EXPECT_EQ(measure.imageBytes, 100u * 50 * 4 + 20 * 10 * 4);
    // The root, two embedded pictures, defs, the row and its 10 rectangles, 100 uses of 11 elements each,
    // the picture by path, the group and its rectangle.
    EXPECT_EQ(measure.elements, 1 + 2 + 1 + 11 + 100 * (1 + 11) + 1 + 2);
    // The one layer is the last group's: its style sets 0.5 and wins over the attribute's 1, as
    // CSS has it. Taking the attribute instead would give no layer at all.
    EXPECT_EQ(measure.layers, 1);
    ASSERT_EQ(measure.notes.size(), 1u);
    EXPECT_EQ(measure.notes[0].rfind("line 2, <image>: \"characters/secret.png\" is not drawn", 0), 0u)
        << measure.notes[0];

    // Ten thousand elements are allowed; the one after is not.
    EXPECT_TRUE(SvgMeasure::Scan(Svg(Repeat("<rect/>", SvgMeasure::MAX_ELEMENTS - 1)), measure, error))
        << error;
    // The root counts too: MAX_ELEMENTS - 1 rectangles fill the limit exactly, and MAX_ELEMENTS of
    // them make one too many.
    EXPECT_FALSE(SvgMeasure::Scan(Svg(Repeat("<rect/>", SvgMeasure::MAX_ELEMENTS)), measure, error));
}

}  // namespace
