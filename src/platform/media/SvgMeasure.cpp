/*
 * Scans SVG text once, before anything draws it, and refuses what is malformed, forbidden or too
 * costly. Scanner::Run alternates between Text and Markup; StartTag records the elements as nodes
 * and passes their attributes to Attribute, which sends styles, embedded pictures and url()
 * references on to their own checks. Layers are totalled along the way, but elements drawn through
 * references can be counted only once every id is known, so Count runs last. A check that fails
 * writes the error and returns false, and that false travels straight up to Scan.
 */
#include "platform/media/SvgMeasure.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/NameText.h"

namespace platform {

namespace {

// How deep references may lead into one another while the drawn elements are counted.
constexpr int MAX_REFERENCE_CHAIN = 256;

// XML's four white space characters; std::isspace would also take form feeds and vertical tabs.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a UTF-8
// byte can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the same characters, so it lasts no longer than they do.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name without its namespace prefix ("xlink:href" is "href"): a feature is refused in every namespace.
std::string_view Local(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// XML's character references and its five entities, as the parser will read them; false for anything else.
bool DecodeReferences(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        const std::size_t end = in.find(';', i);
        // A bare & with no ; close behind it is refused. The longest code point written plainly,
        // &#x10FFFF; has its ; nine characters after the &.
        if (end == std::string_view::npos || end - i > 12)
            return false;
        const std::string_view name = in.substr(i + 1, end - i - 1);
        static constexpr std::array<std::pair<std::string_view, char>, 5> NAMED = {
            {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}}};
        auto named = std::find_if(NAMED.begin(), NAMED.end(), [&](const auto& n) { return n.first == name; });
        if (named != NAMED.end()) {
            out += named->second;
        } else if (name.size() >= 2 && name[0] == '#') {
            // XML takes a lower-case x alone as the mark of a hexadecimal reference. For &#x41;
            // the digits are 41, read in base 16 as 65, the letter A.
            const bool hex = name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long c = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // Refuses a reference with no digits, with something left over after them, to
            // character zero, or past the last Unicode code point.
            if (digits.empty() || *stop != '\0' || c == 0 || c > 0x10FFFF)
                return false;
            AppendUtf8(out, static_cast<char32_t>(c));
        } else {
            return false;
        }
        // Leaves i on the semicolon, which the loop's own step then passes.
        i = end;
    }
    return true;
}

// The caller makes sure that four bytes are there from `at` on. Each goes through unsigned char,
// as a negative char would spread its sign over the higher bits. The bytes 0, 0, 1, 0 give 256.
std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
           static_cast<unsigned char>(b[at + 3]);
}

std::uint32_t BigEndian16(const std::string& b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) | static_cast<unsigned char>(b[at + 1]);
}

// Appends to `out`, so the caller clears it first. Takes the ordinary alphabet and the URL one (-
// and _), skips white space and does not insist on padding. Four digits make three bytes: TWFu has
// the values 19, 22, 5 and 46, which together are the 24 bits of Man.
bool DecodeBase64(std::string_view in, std::string& out) {
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (char c : in) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == '=')
            ++padding;
        else if (!IsSpace(c))
            return false;
        // What is left without a value here is padding or white space.
        if (v < 0)
            continue;
        // Padding ends the data: a digit after an = is refused.
        if (padding > 0)
            return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16);
            out += static_cast<char>(bits >> 8);
            out += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // One digit left over carries six bits, too few for a byte.
    if (count == 1)
        return false;
    // Two digits carry 12 bits, one byte and four spare bits: TQ gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, the letter M.
    if (count == 2)
        out += static_cast<char>(bits >> 4);
    // Three digits carry 18 bits, two bytes and two spare bits, hence the shifts by 10 and by 2.
    if (count == 3) {
        out += static_cast<char>(bits >> 10);
        out += static_cast<char>(bits >> 2);
    }
    return true;
}

// Appends to `out`: a %41 becomes the letter A, other characters pass as they are. A % without two
// hexadecimal digits after it fails the whole text.
bool DecodePercent(std::string_view in, std::string& out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        out += static_cast<char>(std::strtoul(std::string(in.substr(i + 1, 2)).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

// The size a PNG's or a JPEG's header gives; the format's name, or empty when it is neither (or damaged).
std::string PictureSize(const std::string& b, std::uint32_t& w, std::uint32_t& h) {
    static constexpr std::string_view PNG = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the first chunk's length (4) and its name IHDR (4), then
    // width and height (4 each), at offsets 16 and 20.
    if (b.size() >= 24 && std::string_view(b).substr(0, 8) == PNG && b.compare(12, 4, "IHDR") == 0) {
        w = BigEndian32(b, 16);
        h = BigEndian32(b, 20);
        return "png";
    }
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return "";
    // A JPEG's segments up to its frame header (SOFn), which holds the size.
    std::size_t at = 2;
    // Four bytes are needed for a step: the 0xFF, the marker and the two bytes of the segment's
    // length.
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF)
            return "";
        const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
        // A marker may be preceded by any number of 0xFF fill bytes; this steps over one.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them, so they are passed before a length
        // is used.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::uint32_t length = BigEndian16(b, at + 2);
        // The three values left out of the range are a Huffman table, a reserved marker and an
        // arithmetic coding table, none of which holds a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After marker and length come one byte of precision, then height at offset 5 and
            // width at offset 7, so nine bytes have to be present.
            if (at + 9 > b.size())
                return "";
            h = BigEndian16(b, at + 5);
            w = BigEndian16(b, at + 7);
            return "jpeg";
        }
        // At the end of the picture or the start of its scan no frame header has been met. A
        // length counts its own two bytes, so a smaller one is damage.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return "";
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // one at 20.
        at += 2 + length;
    }
    return "";
}

// One element met, kept until the end so that references can be followed.
struct Node {
    int line = 0;
    std::string name;
    // Indices into Scanner::nodes rather than pointers, which would go stale when that vector
    // grows.
    std::vector<int> children;
    std::vector<std::string> refs;  // ids it draws
};

// The state of one scan. It keeps references to the text, the result and the error, so it must not
// outlive the call that made it. Text outside style elements is not examined, as it neither refers
// to anything nor opens a layer.
class Scanner {
public:
    Scanner(std::string_view text, SvgMeasure& out, std::string& error) : s(text), out(out), error(error) {}

    bool Run();

private:
    // Counts on from where the last call stopped, so a whole scan passes over the text once for
    // its line numbers. It cannot go back: a position before linePos gets the line already
    // reached.
    int LineAt(std::size_t p) {
        for (; linePos < p && linePos < s.size(); ++linePos)
            line += s[linePos] == '\n';
        return line;
    }
    // Returns false in every case, so that a check can write its error and give up in one return
    // statement.
    bool Fail(int atLine, std::string_view element, std::string_view why) {
        error = element.empty() ? fmt::format("line {0}: {1}", atLine, why)
                                : fmt::format("line {0}, <{1}>: {2}", atLine, element, why);
        return false;
    }
    // Names the line of pos, which stays at the start of a piece of markup until that piece has
    // been read whole; an unclosed comment is thus reported where it begins.
    bool Malformed(std::string_view why) {
        return Fail(LineAt(pos), "", "is not an XML document that can be read (" + std::string(why) + ")");
    }
    bool Markup();
    bool StartTag();
    bool EndTag();
    bool Text(std::string_view raw);
    /// Checks one attribute of the element `node` (or a declaration of its style), noting a layer.
    bool Attribute(int node, std::string_view name, const std::string& value, bool& layer);
    bool Style(int node, const std::string& css, bool& layer);
    bool StyleSheet(int node, const std::string& css);
    bool Image(int node, const std::string& href);
    bool References(int node, std::string_view value);
    bool Count();
    int Expanded(int node, int chain);

    std::string_view s;
    SvgMeasure& out;
    std::string& error;
    std::size_t pos = 0;
    std::size_t linePos = 0;
    int line = 1;
    std::vector<Node> nodes;
    std::unordered_map<std::string, std::vector<int>> ids;  // an id given twice counts both
    std::vector<int> open;                                  // the elements open, outermost first
    std::vector<int> layersOpen;                            // the layer depth of each
    // Stays -1 while no sheet does so; with several such sheets it holds the last.
    int sheetLayersAt = -1;  // a style sheet's element that sets what makes layers
    // The deepest nesting met, the root being 1, whether or not the elements make layers.
    int deepest = 0;
    bool rootSeen = false;
    std::vector<int> memo;  // Expanded's: -1 not yet, -2 under way
    // The decoded bytes of an embedded picture, a member so that its memory is used again for the
    // next one.
    std::string scratch;
};

bool Scanner::Run() {
    // The UTF-8 byte order mark is skipped, or it would count as text outside the drawing.
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    while (pos < s.size()) {
        const std::size_t lt = s.find('<', pos);
        // Text is checked while pos is still at its start, so that its errors give the right line.
        // It may be empty, between two tags that touch.
        if (!Text(s.substr(pos, (lt == std::string_view::npos ? s.size() : lt) - pos)))
            return false;
        if (lt == std::string_view::npos)
            break;
        pos = lt;
        if (!Markup())
            return false;
    }
    // Of several elements left open, the innermost is the one named.
    if (!open.empty())
        return Fail(nodes[static_cast<std::size_t>(open.back())].line,
                    nodes[static_cast<std::size_t>(open.back())].name, "is not closed");
    if (!rootSeen)
        return Malformed("it holds no element");
    // Selectors are not matched against elements here, so the worst is assumed: every element on
    // the deepest path makes a layer. This waits for the end because a sheet may stand before the
    // elements it applies to.
    if (sheetLayersAt >= 0 && deepest > SvgMeasure::MAX_LAYER_DEPTH)
        return Fail(
            nodes[static_cast<std::size_t>(sheetLayersAt)].line, "style",
            fmt::format("sets opacity, masks, clipping or blending by selector on a drawing nested {0} "
                        "deep: set them on the elements (at most {1} layers inside one another)",
                        deepest, SvgMeasure::MAX_LAYER_DEPTH));
    return Count();
}

bool Scanner::Text(std::string_view raw) {
    // Outside the root element white space alone may stand.
    if (open.empty()) {
        if (!Trim(raw).empty())
            return Malformed("text outside the drawing");
        return true;
    }
    const Node& node = nodes[static_cast<std::size_t>(open.back())];
    if (Local(node.name) != "style")
        return true;
    std::string decoded;
    if (!DecodeReferences(raw, decoded))
        return Fail(LineAt(pos), node.name, "holds an entity that is not XML's own");
    return StyleSheet(open.back(), decoded);
}

bool Scanner::Markup() {
    const std::string_view rest = s.substr(pos);
    if (rest.substr(0, 4) == "<!--") {
        // The search starts past the opening four characters, so that their own dashes cannot
        // serve as the closing ones.
        const std::size_t end = s.find("-->", pos + 4);
        if (end == std::string_view::npos)
            return Malformed("a comment is not closed");
        pos = end + 3;
        return true;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        const std::size_t end = s.find("]]>", pos + 9);
        if (end == std::string_view::npos)
            return Malformed("a CDATA section is not closed");
        if (open.empty())
            return Malformed("text outside the drawing");
        const int node = open.back();
        // The characters go to the check as they stand: XML reads no references inside CDATA,
        // unlike in the plain text of a style.
        if (Local(nodes[static_cast<std::size_t>(node)].name) == "style" &&
            !StyleSheet(node, std::string(s.substr(pos + 9, end - pos - 9))))
            return false;
        pos = end + 3;
        return true;
    }
    if (rest.substr(0, 2) == "<?") {
        const std::size_t end = s.find("?>", pos + 2);
        if (end == std::string_view::npos)
            return Malformed("a processing instruction is not closed");
        // Other processing instructions, the XML declaration among them, are skipped.
        if (Lower(rest.substr(2, 14)) == "xml-stylesheet")
            return Fail(LineAt(pos), "", "a style sheet from another file is not allowed");
        pos = end + 2;
        return true;
    }
    if (rest.substr(0, 2) == "<!") {
        if (Lower(rest.substr(2, 7)) != "doctype" || rootSeen)
            return Malformed("a declaration where none may be");
        // Declarations inside a DOCTYPE (entities) would add text this scan never sees.
        char quote = 0;
        // Starts just past the nine characters of <!DOCTYPE. Inside quotes a [ or a > is part of
        // an identifier and neither opens declarations nor ends the DOCTYPE; a quote is closed by
        // its own kind alone.
        for (std::size_t i = pos + 9; i < s.size(); ++i) {
            const char c = s[i];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                return Fail(LineAt(pos), "", "a DOCTYPE with declarations (entities) is not allowed");
            } else if (c == '>') {
                pos = i + 1;
                return true;
            }
        }
        return Malformed("the DOCTYPE is not closed");
    }
    if (rest.substr(0, 2) == "</")
        return EndTag();
    return StartTag();
}

bool Scanner::EndTag() {
    const std::size_t end = s.find('>', pos);
    if (end == std::string_view::npos)
        return Malformed("it ends inside a tag");
    // Compared with its namespace prefix and in its exact case, as XML has it; white space before
    // the > is allowed.
    const std::string_view name = Trim(s.substr(pos + 2, end - pos - 2));
    if (open.empty() || nodes[static_cast<std::size_t>(open.back())].name != name)
        return Malformed("</" + std::string(name) + "> closes no open element");
    // open and layersOpen grow and shrink together, so that their last entries describe the same
    // element.
    open.pop_back();
    layersOpen.pop_back();
    pos = end + 1;
    return true;
}

// Reads a whole tag with the local position p and moves pos past it only at the end. The node is
// stored before its attributes are read, because the attribute checks look it up by index and add
// references to it.
bool Scanner::StartTag() {
    std::size_t p = pos + 1;
    const std::size_t nameStart = p;
    while (p < s.size() && !IsSpace(s[p]) && s[p] != '/' && s[p] != '>' && s[p] != '<')
        ++p;
    if (p == nameStart || p >= s.size())
        return Malformed("a tag has no name");
    if (open.empty() && rootSeen)
        return Malformed("a second element after the drawing");
    rootSeen = true;
    const int index = static_cast<int>(nodes.size());
    // Tested before the node is added, so nodes holds at most MAX_ELEMENTS entries however long
    // the text is.
    if (index >= SvgMeasure::MAX_ELEMENTS)
        return Fail(
            LineAt(pos), s.substr(nameStart, p - nameStart),
            fmt::format("more than {0} elements: a picture holds at most {0}", SvgMeasure::MAX_ELEMENTS));
    Node node;
    node.line = LineAt(pos);
    node.name = std::string(s.substr(nameStart, p - nameStart));
    nodes.push_back(std::move(node));
    // The parent is the innermost open element. This one is opened later, once its tag has been
    // read, so it cannot become its own child.
    if (!open.empty())
        nodes[static_cast<std::size_t>(open.back())].children.push_back(index);
    const std::string_view local = Local(nodes.back().name);
    const int line = nodes.back().line;
    const std::string name = nodes.back().name;
    // Names such as feGaussianBlur are the steps of a filter. The capital after fe is required, so
    // that an ordinary word beginning with those letters is not taken for one.
    if (local == "filter" || (local.size() > 2 && local.substr(0, 2) == "fe" &&
                              std::isupper(static_cast<unsigned char>(local[2]))))
        return Fail(line, name, "a filter: pictures may not use filters (their cost has no bound)");
    if (local == "pattern" || local == "marker")
        return Fail(line, name,
                    "pictures may not use patterns or markers (drawn again for every tile or vertex)");
    if (local == "include")
        return Fail(line, name, "an inclusion of other text is not allowed");
    // The element itself is not in open yet, hence the 1: the root has depth 1.
    if (static_cast<int>(open.size()) + 1 > SvgMeasure::MAX_DEPTH)
        return Fail(line, name, fmt::format("nested more than {0} deep", SvgMeasure::MAX_DEPTH));

    bool layer = false;
    bool selfClosed = false;
    for (;;) {
        while (p < s.size() && IsSpace(s[p]))
            ++p;
        if (p >= s.size())
            return Malformed("it ends inside a tag");
        if (s[p] == '>') {
            ++p;
            break;
        }
        if (s[p] == '/') {
            if (p + 1 >= s.size() || s[p + 1] != '>')
                return Malformed("a stray / in a tag");
            p += 2;
            selfClosed = true;
            break;
        }
        const std::size_t attrStart = p;
        while (p < s.size() && !IsSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/' && s[p] != '<')
            ++p;
        const std::string_view attr = s.substr(attrStart, p - attrStart);
        while (p < s.size() && IsSpace(s[p]))
            ++p;
        if (attr.empty() || p >= s.size() || s[p] != '=')
            return Malformed("an attribute without a value");
        ++p;
        while (p < s.size() && IsSpace(s[p]))
            ++p;
        if (p >= s.size() || (s[p] != '"' && s[p] != '\''))
            return Malformed("an attribute's value is not quoted");
        const char quote = s[p++];
        // The value runs to the next quote of the same kind, so it may hold the other kind.
        const std::size_t valueEnd = s.find(quote, p);
        if (valueEnd == std::string_view::npos)
            return Malformed("it ends inside an attribute");
        const std::string_view raw = s.substr(p, valueEnd - p);
        if (raw.find('<') != std::string_view::npos)
            return Malformed("a < inside an attribute");
        std::string value;
        // Decoded before it is checked, so that the checks see what the XML parser will:
        // &#102;ilter in a style is the word filter, 102 being the letter f.
        if (!DecodeReferences(raw, value))
            return Fail(line, name, "holds an entity that is not XML's own");
        p = valueEnd + 1;
        if (!Attribute(index, attr, value, layer))
            return false;
    }
    pos = p;
    // Layers inside one another along this path: a group with opacity inside a masked group has 1
    // + 1 = 2. An element that makes none passes its parent's number on.
    const int layers = (layersOpen.empty() ? 0 : layersOpen.back()) + (layer ? 1 : 0);
    if (layers > SvgMeasure::MAX_LAYER_DEPTH)
        return Fail(
            line, name,
            fmt::format("more than {0} layers (opacity, masks, clipping, blending) inside one another",
                        SvgMeasure::MAX_LAYER_DEPTH));
    // A total over the whole drawing, unlike layers: siblings add to it although they are not
    // inside one another.
    out.layers += layer ? 1 : 0;
    if (out.layers > SvgMeasure::MAX_LAYERS)
        return Fail(
            line, name,
            fmt::format("more than {0} layers (opacity, masks, clipping, blending): each is drawn "
                        "apart at the picture's size (set fill-opacity rather than opacity on a shape)",
                        SvgMeasure::MAX_LAYERS));
    out.layerDepth = std::max(out.layerDepth, layers);
    deepest = std::max(deepest, static_cast<int>(open.size()) + 1);
    // A self-closed element has no end tag to take it off again, so it is not put on the stack.
    if (!selfClosed) {
        open.push_back(index);
        layersOpen.push_back(layers);
    }
    return true;
}

// Called for real attributes and, by Style, for the declarations of a style attribute, so both
// meet the same rules. `layer` is switched on here but not off: an element counts as one layer
// however many of its attributes ask for one.
bool Scanner::Attribute(int node, std::string_view name, const std::string& value, bool& layer) {
    const Node& n = nodes[static_cast<std::size_t>(node)];
    const std::string_view local = Local(name);
    const std::string_view element = Local(n.name);
    if (local == "style")
        return Style(node, value, layer);
    const std::string v = Lower(Trim(value));
    if (local == "filter" && v != "none")
        return Fail(n.line, n.name, "a filter: pictures may not use filters (their cost has no bound)");
    if (local == "marker-start" || local == "marker-mid" || local == "marker-end")
        return Fail(n.line, n.name,
                    "pictures may not use patterns or markers (drawn again for every tile or vertex)");
    if (local == "opacity") {
        char* stop = nullptr;
        const double o = std::strtod(v.c_str(), &stop);
        // Only a plain number of 1 or more avoids a layer. 0.5 makes one, and so does whatever
        // strtod does not read to its end, such as 50%, or an empty value, which reads as 0.
        layer = layer || !(stop && *stop == '\0' && o >= 1.0);
    } else if ((local == "mask" || local == "clip-path") && v != "none") {
        layer = true;
    } else if (local == "mix-blend-mode" && v != "normal") {
        layer = true;
    } else if (local == "isolation" && v == "isolate") {
        layer = true;
    }
    if (local == "base")
        return Fail(n.line, n.name, "sets a base address (xml:base): a picture draws only its own text");
    if (local == "href") {
        // Pictures have rules of their own, and their address is not searched for url() parts.
        if (element == "image")
            return Image(node, value);
        const std::string_view target = Trim(value);
        if (Lower(target.substr(0, 5)) == "data:")
            return Fail(n.line, n.name, "refers to another drawing held in a data: address");
        // A #id here is something the element draws or builds on, as with use or a gradient. A
        // link, the element a, merely points to its target and so adds nothing to the count.
        if (element != "a" && !target.empty() && target.front() == '#')
            nodes[static_cast<std::size_t>(node)].refs.emplace_back(target.substr(1));
    } else if (local == "id") {
        ids[std::string(Trim(value))].push_back(node);
    }
    // The remaining values are all searched, since fill, stroke, mask and others can name an id
    // through url().
    return References(node, value);
}

// The ids that url(#id) parts of a value name; false when one names a drawing in a data: address (the
// SVG library would load it, unmeasured).
bool Scanner::References(int node, std::string_view value) {
    for (std::size_t at = 0; (at = value.find("url(", at)) != std::string_view::npos;) {
        const std::size_t close = value.find(')', at);
        // Takes what stands between the brackets, or the rest of the value when the closing one is
        // absent.
        std::string_view inside = Trim(
            value.substr(at + 4, close == std::string_view::npos ? std::string_view::npos : close - at - 4));
        // Drops the quotes by cutting one character from either end: '#a' becomes #a.
        if (!inside.empty() && (inside.front() == '"' || inside.front() == '\'')) {
            inside.remove_prefix(1);
            if (!inside.empty())
                inside.remove_suffix(1);
        }
        inside = Trim(inside);
        if (!inside.empty() && inside.front() == '#')
            nodes[static_cast<std::size_t>(node)].refs.emplace_back(inside.substr(1));
        if (Lower(inside.substr(0, 5)) == "data:") {
            const Node& n = nodes[static_cast<std::size_t>(node)];
            return Fail(n.line, n.name, "refers to another drawing held in a data: address");
        }
        // Moves past this url( alone, so that the next search finds a later one in the same value.
        at += 4;
    }
    return true;
}

// A style attribute: its declarations, one by one, as the attributes they stand for.
bool Scanner::Style(int node, const std::string& css, bool& layer) {
    // First the style as a whole is checked for what cannot be seen declaration by declaration,
    // such as an escape.
    if (!StyleSheet(node, css))
        return false;
    std::string_view rest = css;
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        // Without a semicolon the count is npos and the rest is taken whole: "opacity:.5;
        // fill:red" gives two declarations, the second ended by the end of the text.
        const std::string_view declaration = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string value(Trim(declaration.substr(colon + 1)));
        // The mark has to go before values are compared: "none !important" would not equal "none".
        // Lower keeps the length, so the position found fits the original value too.
        if (const std::size_t important = Lower(value).find("!important"); important != std::string::npos)
            value = std::string(Trim(std::string_view(value).substr(0, important)));
        const std::string property = Lower(Trim(declaration.substr(0, colon)));
        // These are attributes and not CSS properties. Passed on, they would be treated as real
        // ones: an id would be registered, and a style would be read as a style again.
        if (property == "style" || property == "href" || property == "id")
            continue;
        if (!Attribute(node, property, value, layer))
            return false;
    }
    return true;
}

// What a style sheet (or a style attribute) may not do, wherever it is: load another, hide a property's
// name behind an escape, set a filter. One that sets what makes layers is held to the drawing's depth.
bool Scanner::StyleSheet(int node, const std::string& css) {
    const Node& n = nodes[static_cast<std::size_t>(node)];
    const std::string lower = Lower(css);
    // CSS reads a backslash and a hexadecimal code as a character, which would let a name get past
    // the searches below.
    if (lower.find('\\') != std::string::npos)
        return Fail(n.line, n.name, "a style with an escape (\\) is not allowed");
    if (lower.find("@import") != std::string::npos)
        return Fail(n.line, n.name, "a style sheet from another file is not allowed");
    static constexpr std::array<std::string_view, 8> NAMES = {
        "filter", "marker", "marker-start", "marker-mid", "marker-end", "opacity", "mask", "clip-path"};
    static constexpr std::array<std::string_view, 2> MORE = {"mix-blend-mode", "isolation"};
    // Looks for the property as a whole word followed by a colon, with white space allowed
    // between. In fill-opacity:.5 the word opacity follows a hyphen and does not count. For the
    // same reason marker does not match marker-start:, which has its own entry in NAMES.
    auto sets = [&](std::string_view property) {
        for (std::size_t at = 0; (at = lower.find(property, at)) != std::string::npos;
             at += property.size()) {
            const bool startsWord = at == 0 || !(std::isalnum(static_cast<unsigned char>(lower[at - 1])) ||
                                                 lower[at - 1] == '-' || lower[at - 1] == '_');
            std::size_t after = at + property.size();
            while (after < lower.size() && IsSpace(lower[after]))
                ++after;
            if (startsWord && after < lower.size() && lower[after] == ':')
                return true;
        }
        return false;
    };
    const bool sheet = Local(n.name) == "style";
    for (std::string_view property : NAMES) {
        if (!sets(property))
            continue;
        // A sheet may not name a filter at all. A style attribute with none somewhere in it passes
        // here, and Attribute then judges the filter's own value.
        if (property == "filter" && (sheet || lower.find("none") == std::string::npos))
            return Fail(n.line, n.name, "a filter: pictures may not use filters (their cost has no bound)");
        if (property.substr(0, 6) == "marker")
            return Fail(n.line, n.name,
                        "pictures may not use patterns or markers (drawn again for every tile or vertex)");
        // For a style attribute, Attribute notes the layer on the element itself; a sheet's
        // targets are unknown, so Run settles it by depth.
        if (sheet)
            sheetLayersAt = node;
    }
    for (std::string_view property : MORE)
        if (sheet && sets(property))
            sheetLayersAt = node;
    // Ids that a sheet names are recorded on the style element. A style attribute's ids are
    // collected by Attribute, one declaration at a time, and would be counted twice if taken here
    // too.
    return !sheet || References(node, css);
}

bool Scanner::Image(int node, const std::string& href) {
    const Node& n = nodes[static_cast<std::size_t>(node)];
    const std::string_view link = Trim(href);
    // A picture held elsewhere does not fail the drawing: it leaves a note, with at most 80
    // characters of the address.
    if (Lower(link.substr(0, 5)) != "data:") {
        out.notes.push_back(
            fmt::format("line {0}, <{1}>: \"{2}\" is not drawn: a picture draws only what its "
                        "own text holds (embed a PNG or a JPEG as a data: address)",
                        n.line, n.name, std::string(link.substr(0, 80))));
        return true;
    }
    const std::size_t comma = link.find(',');
    if (comma == std::string_view::npos)
        return Fail(n.line, n.name,
                    "an embedded picture that cannot be read (its data: address has no comma)");
    // For data:image/png;base64,... the header is image/png;base64 and the type image/png. The
    // encoding is recognised by the last seven characters, so parameters may stand between the
    // two.
    const std::string header = Lower(link.substr(5, comma - 5));
    const std::string type(Trim(std::string_view(header).substr(0, header.find(';'))));
    const bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
    // Both decoders append, so the bytes of the picture before have to go.
    scratch.clear();
    if (!(base64 ? DecodeBase64(link.substr(comma + 1), scratch)
                 : DecodePercent(link.substr(comma + 1), scratch)))
        return Fail(n.line, n.name, "an embedded picture that cannot be read (its data is damaged)");
    std::uint32_t w = 0, h = 0;
    const std::string format = PictureSize(scratch, w, h);
    // The stated type has to agree with what the bytes are: a PNG labelled image/jpeg is refused.
    const bool typeFits = (format == "png" && type == "image/png") ||
                          (format == "jpeg" && (type == "image/jpeg" || type == "image/jpg"));
    if (format.empty() || !typeFits)
        return Fail(n.line, n.name,
                    "an embedded picture must be a PNG or a JPEG, and say so (image/png, image/jpeg)");
    if (w == 0 || h == 0 || w > SvgMeasure::MAX_IMAGE_SIDE || h > SvgMeasure::MAX_IMAGE_SIDE)
        return Fail(
            n.line, n.name,
            fmt::format(
                "embeds a picture of {0}x{1} pixels: an embedded picture has at most {2} pixels a side", w, h,
                SvgMeasure::MAX_IMAGE_SIDE));
    // Four bytes a pixel: 100 x 50 adds 20000. The 64-bit factor comes first so that the product
    // is not worked out in 32 bits. The sum runs over all the embedded pictures of the drawing.
    out.imageBytes += std::uint64_t{w} * h * 4;
    if (out.imageBytes > SvgMeasure::MAX_IMAGE_BYTES)
        return Fail(n.line, n.name,
                    fmt::format("its embedded pictures decode to more than {0} MB",
                                SvgMeasure::MAX_IMAGE_BYTES >> 20));
    return true;
}

// Elements drawn from `node` with every reference followed, at most MAX_ELEMENTS + 1 (a count past the
// limit stops there); -1 when references lead round to themselves or too deep.
int Scanner::Expanded(int node, int chain) {
    // This reference stays good through the recursion, because Count sizes memo beforehand and
    // nothing resizes it here.
    int& known = memo[static_cast<std::size_t>(node)];
    if (known >= 0)
        return known;
    // Meeting a node that is still under way means that the path has come back to it.
    if (known == -2 || chain > MAX_REFERENCE_CHAIN)
        return -1;
    known = -2;
    // One for the node itself. With a child that counts 3 and a reference to a group that counts
    // 5, the total is 1 + 3 + 5 = 9.
    long total = 1;
    const Node& n = nodes[static_cast<std::size_t>(node)];
    auto add = [&](int part) {
        const int count = Expanded(part, chain + 1);
        if (count < 0)
            return false;
        // The cap keeps the sum small where references multiply: ten groups, each using the next
        // twice, already draw the last one 1024 times.
        total = std::min<long>(total + count, SvgMeasure::MAX_ELEMENTS + 1);
        return true;
    };
    for (int child : n.children)
        if (!add(child))
            return -1;
    // An id named twice is added twice, as it is drawn twice. One that no element has adds
    // nothing.
    for (const std::string& ref : n.refs) {
        auto targets = ids.find(ref);
        if (targets == ids.end())
            continue;
        for (int target : targets->second)
            if (!add(target))
                return -1;
    }
    memo[static_cast<std::size_t>(node)] = static_cast<int>(total);
    return static_cast<int>(total);
}

bool Scanner::Count() {
    memo.assign(nodes.size(), -1);
    // Children come after their parents: counted last first, the children are known when a parent is.
    for (std::size_t i = nodes.size(); i-- > 0;)
        if (Expanded(static_cast<int>(i), 0) < 0)
            return Fail(nodes[i].line, nodes[i].name, "its references lead round to themselves, or too deep");
    // The root is the first node stored; Run has made sure that there is one.
    out.elements = memo[0];
    if (out.elements <= SvgMeasure::MAX_ELEMENTS)
        return true;
    // The innermost element whose references make the count pass the limit is the one to name.
    int at = 0;
    // Goes down from the root into the first child that is itself over the limit, and stops at an
    // element whose children are all within it.
    for (bool deeper = true; deeper;) {
        deeper = false;
        const Node& n = nodes[static_cast<std::size_t>(at)];
        for (int child : n.children)
            if (memo[static_cast<std::size_t>(child)] > SvgMeasure::MAX_ELEMENTS) {
                at = child;
                deeper = true;
                break;
            }
    }
    const Node& n = nodes[static_cast<std::size_t>(at)];
    return Fail(
        n.line, n.name,
        fmt::format("with what it refers to, more than {0} elements are drawn: a picture draws at most {0}",
                    SvgMeasure::MAX_ELEMENTS));
}

}  // namespace

// Starts from a fresh result, so nothing is left from an earlier scan. When the scan fails, `out`
// holds the counts reached so far and `error` the reason.
bool SvgMeasure::Scan(std::string_view text, SvgMeasure& out, std::string& error) {
    out = SvgMeasure();
    Scanner scanner(text, out, error);
    return scanner.Run();
}

}  // namespace platform
