/*
 * Filters text one code point at a time: bytes are decoded strictly, the character is kept,
 * replaced or dropped, and what remains is encoded afresh, so no input byte is copied unchecked.
 * One decoder serves both public readers, and each turns its failure marker into U+FFFD. No state
 * is kept between calls.
 */
#include "platform/core/NameText.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
// Above U+10FFFF, so no decoded character can equal it, and a genuine U+FFFD in the text stays
// distinct from a failure.
constexpr char32_t INVALID = 0xFFFFFFFF;

// The character that starts at `at`, and its length in `length`; INVALID (length 1) when the bytes there
// are no well-formed UTF-8: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a code point past U+10FFFF.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t need = 0;
    char32_t c = 0;
    char32_t least = 0;
    // 0xC0 and 0xC1 are missing because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return INVALID;
    }
    // Checks the index of the last byte before any is read: E2 82 alone gives 0 + 2 >= 2, so it is
    // rejected.
    if (at + need >= text.size())
        return INVALID;
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80)
            return INVALID;
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return INVALID;
    // Set only on success; a failure leaves 1, so the caller retries at the very next byte.
    length = need + 1;
    return c;
}

bool BreaksTheLine(char32_t c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool LeftOut(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool bidirectional = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                               (c >= 0x2066 && c <= 0x2069);
    return control || bidirectional;
}

std::size_t EncodedLength(char32_t c) {
    // The bounds must match those in AppendUtf8, or the byte limit in CleanName would be
    // miscounted.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

std::string CleanName(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (std::size_t at = 0, length = 1; at < text.size(); at += length) {
        char32_t c = Decode(text, at, length);
        if (c == INVALID)
            c = REPLACEMENT;
        // Must precede LeftOut, which also matches tabs and line feeds and would join the words
        // around them.
        if (BreaksTheLine(c)) {
            if (out.empty() || out.back() == ' ')
                continue;
            c = ' ';
        } else if (LeftOut(c)) {
            continue;
        }
        // Stops instead of skipping, so no shorter character further on slips in after the cut.
        if (out.size() + EncodedLength(c) > maxBytes)
            break;
        AppendUtf8(out, c);
    }
    // The cut itself can leave a space last, so trimming waits until here.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
    const char32_t c = Decode(text, at, length);
    return c == INVALID ? REPLACEMENT : c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace platform
