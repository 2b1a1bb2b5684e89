/*
 * Turns the text of a look book into a LookBook and stops at the first bad line. Parse goes line
 * by line: it cuts off the comment, splits the rest into words and lets the first word choose the
 * branch that checks and stores them. Group, horror and ink lines overwrite the defaults a
 * LookBook starts with, while character lines append to looks in file order.
 */
#include "LookBook.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace quibblo::tools {

namespace {

constexpr std::array<std::string_view, 5> BODIES{"bean", "round", "box", "pear", "tall"};
constexpr std::array<std::string_view, 5> EYES{"round", "big", "oval", "small", "wide"};
// The count must match the names: a larger one would leave empty entries at the end, and OneOf
// would then accept an accessory with no kind.
constexpr std::array<std::string_view, 18> ACCESSORIES{
    "cap",  "beanie",   "tophat", "crown",   "party",  "bow",    "headphones", "sunglasses", "roundglasses",
    "mask", "headband", "flower", "antenna", "mohawk", "bowtie", "scarf",      "horns",      "stitches"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, const std::string& word) {
    return std::find(names.begin(), names.end(), word) != names.end();
}

// Takes six or eight hex digits after the '#', in either case, so #1FA187 passes and #FFF does
// not. The length is tested first so that word[0] exists when it is read.
bool IsColour(const std::string& word) {
    return (word.size() == 7 || word.size() == 9) && word[0] == '#' &&
           std::all_of(word.begin() + 1, word.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

LookBook LookBook::Parse(std::string_view text, const std::string& fileName) {
    LookBook book;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(fileName + ":" + std::to_string(number) + ": " + why);
        };
        // Colours are written #rrggbb, so a comment is a '#' followed by a blank or the end of the line.
        for (std::size_t i = 0; i < line.size(); ++i) {
            // In "ink #3B2A24 # outlines" the first '#' is followed by 3 and stays; the second is
            // followed by a blank and cuts the line.
            if (line[i] == '#' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
                line.resize(i);
                break;
            }
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        if (w[0] == "group") {
            if (w.size() != 3 || w[1].size() != 1 || w[1][0] < '1' || w[1][0] > '4' || !IsColour(w[2])) {
                fail("'group' reads: group 1..4 #rrggbb");
            }
            // Group 3 lands at index '3' - '1' = 2; the range check above keeps the index inside
            // the four default colours.
            book.groupColours[static_cast<std::size_t>(w[1][0] - '1')] = w[2];
        } else if (w[0] == "horror") {
            if (w.size() != 2 || !IsColour(w[1])) {
                fail("'horror' reads: horror #rrggbb");
            }
            book.horrorColour = w[1];
        } else if (w[0] == "ink") {
            if (w.size() != 2 || !IsColour(w[1])) {
                fail("'ink' reads: ink #rrggbb");
            }
            book.ink = w[1];
        } else if (w[0] == "character") {
            if (w.size() != 7) {
                fail("'character' reads: character NAME BODY #colour #belly EYES ACCESSORIES");
            }
            // Filled by position in the order Look declares its members. The first five are all
            // strings, so reordering them there would mix them up without a compile error.
            Look look{w[1], w[2], w[3], w[4], w[5], {}};
            if (!OneOf(BODIES, look.body)) {
                fail("unknown body '" + look.body + "'");
            }
            if (!IsColour(look.colour) || !IsColour(look.belly)) {
                fail("colours are written #rrggbb");
            }
            if (!OneOf(EYES, look.eyes)) {
                fail("unknown eyes '" + look.eyes + "'");
            }
            if (w[6] != "none") {
                std::istringstream items(w[6]);
                for (std::string item; std::getline(items, item, '+');) {
                    const auto colon = item.find(':');
                    // "cap:#FF0000+scarf" gives a cap in #FF0000 and a scarf in the default
                    // #3B3B58: without a colon, find returns npos and substr takes the whole item.
                    Accessory a{item.substr(0, colon),
                                colon == std::string::npos ? "#3B3B58" : item.substr(colon + 1)};
                    if (!OneOf(ACCESSORIES, a.kind)) {
                        fail("unknown accessory '" + a.kind + "'");
                    }
                    if (!IsColour(a.colour)) {
                        fail("accessory colours are written kind:#rrggbb");
                    }
                    look.accessories.push_back(a);
                }
            }
            for (const Look& other : book.looks) {
                if (other.name == look.name) {
                    fail("'" + look.name + "' is drawn twice");
                }
            }
            book.looks.push_back(look);
        } else {
            fail("unknown keyword '" + w[0] + "'");
        }
    }
    return book;
}

}  // namespace quibblo::tools
