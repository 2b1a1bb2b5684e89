// A name from outside, made fit to be drawn on one line and put into a file's name: whole characters only,
// valid UTF-8, no line break, no control character, nothing that turns the text around it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/core/NameText.h"

namespace {

using platform::CleanName;

// Whether `text` is well-formed UTF-8, judged apart from the code under test: by the C library's converter.
bool IsUtf8(const std::string& text) {
    // iconv_open takes the target first. Naming the byte order keeps a byte order mark out of the
    // output, which the room reckoned below does not count.
    iconv_t convert = iconv_open("UTF-32LE", "UTF-8");
    // Without a converter the answer is no, so the tests fail rather than pass unchecked.
    if (convert == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = text;
    // A byte of UTF-8 gives at most one four-byte unit, so the room cannot run out and an error
    // from iconv means bad input.
    std::string out(4 * text.size() + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    // Returns -1 for a malformed sequence and also for one cut short at the end. An empty text
    // returns 0 and passes.
    const std::size_t done = iconv(convert, &from, &left, &to, &room);
    iconv_close(convert);
    return done != static_cast<std::size_t>(-1) && left == 0;
}

TEST(NameText, ANameComesOutWholeOnOneLineAndReadingOneWay) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string euro = "\xE2\x82\xAC";      // €, three
    const std::string note = "\xF0\x9F\x8E\xB5";  // 🎵, four
    const std::string rlo = "\xE2\x80\xAE";       // U+202E, right-to-left override
    const std::string fffd = "\xEF\xBF\xBD";      // what a byte that is no character becomes
    struct Case {
        const char* what;
        std::string in;
        // Counts bytes of the result, not characters: 78 letters and a two-byte é fill 80, but 79
        // letters and é would make 81, so the é goes.
        std::size_t maxBytes;
        std::string out;
    };
    // Literals are split where a letter such as B follows a hex escape, which would otherwise take
    // it in as another digit. CR LF becomes one space between words and nothing at the ends,
    // direction marks vanish without a space, and each byte that belongs to no character gets its
    // own U+FFFD, so a surrogate's three bytes give three.
    const Case cases[] = {
        {"a plain name", "Sunset Hills", 80, "Sunset Hills"},
        {"accents and a symbol", "Caf" + e + " " + euro + note, 80, "Caf" + e + " " + euro + note},
        {"cut before a two-byte character that would end past the limit", std::string(79, 'a') + e, 80,
         std::string(79, 'a')},
        {"cut before a three-byte one", std::string(78, 'a') + euro, 80, std::string(78, 'a')},
        {"cut before a four-byte one", std::string(77, 'a') + note + "b", 80, std::string(77, 'a')},
        {"a character that fits to the byte", std::string(78, 'a') + e, 80, std::string(78, 'a') + e},
        {"CR LF between words", "Sunset\r\nHills", 80, "Sunset Hills"},
        {"line breaks and tabs at the ends", "\n\tSunset\n", 80, "Sunset"},
        {"a Unicode line and paragraph separator",
         "A\xE2\x80\xA8"
         "B\xE2\x80\xA9"
         "C",
         80, "A B C"},
        {"a next-line control (C1)",
         "A\xC2\x85"
         "B",
         80, "A B"},
        {"a right-to-left override", "Sunset " + rlo + "slliH", 80, "Sunset slliH"},
        {"the embeddings and the pop",
         "\xE2\x80\xAA"
         "a\xE2\x80\xAB"
         "b\xE2\x80\xAC"
         "c\xE2\x80\xAD",
         80, "abc"},
        {"the isolates U+2066 to U+2069",
         "\xE2\x81\xA6"
         "a\xE2\x81\xA7"
         "b\xE2\x81\xA8"
         "c\xE2\x81\xA9",
         80, "abc"},
        {"the marks",
         "a\xE2\x80\x8E"
         "b\xE2\x80\x8F"
         "c\xD8\x9C",
         80, "abc"},
        {"C0 controls, escape and DEL",
         std::string("a\x01"
                     "b\x1B[31mc\x7F",
                     9) +
             "d",
         80, "ab[31mcd"},
        {"a NUL inside", std::string("a\0b", 3), 80, "ab"},
        {"C1 controls",
         "a\xC2\x80"
         "b\xC2\x9B"
         "c",
         80, "abc"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         80, "a" + fffd + "b"},
        {"a character cut short at the end", "ab\xC3", 80, "ab" + fffd},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         80, "a" + fffd + fffd + "b"},
        {"a surrogate",
         "a\xED\xA0\x80"
         "b",
         80, "a" + fffd + fffd + fffd + "b"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", 80, "a" + fffd + fffd + fffd + fffd},
        {"nothing left", rlo + "\r\n", 80, ""},
        {"no limit to speak of", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = CleanName(c.in, c.maxBytes);
        EXPECT_EQ(out, c.out);
        // Measured on the result because a replacement turns one byte into three: ab with a lone
        // C3 grows from 3 bytes to 5.
        EXPECT_LE(out.size(), c.maxBytes);
        EXPECT_TRUE(IsUtf8(out));
    }
}

TEST(NameText, NoCutOfAnyTextEndsInsideACharacter) {
    // Ends in a lead byte with nothing after it, so the repeated text has a broken character at
    // each join as well as at its end.
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5 b\xE2\x80\xAE\r\nc\xC3";
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += mixed;
    // Going up a byte at a time lands limits inside characters: 4 and 5 fall within the first €,
    // which ends at byte 6.
    for (std::size_t limit = 0; limit <= text.size() + 4; ++limit) {
        SCOPED_TRACE(limit);
        const std::string out = CleanName(text, limit);
        EXPECT_LE(out.size(), limit);
        EXPECT_TRUE(IsUtf8(out));
        // A cut that left a space at the end for a second pass to take off would show here.
        EXPECT_EQ(CleanName(out, limit), out) << "a clean name stays as it is";
    }
}

}  // namespace
