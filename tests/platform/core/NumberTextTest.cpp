// Numbers from text: the standard reader and the stand-in the web build uses take the same texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/NumberText.h"

using namespace platform;

namespace {

// Runs one table of texts through ParseDouble and ParseDoubleByStrtod and expects the same verdict
// and value from both. A reader returns whether it took the whole text and writes the number
// through its second argument only on success. Further tests cover a view that ends in the middle
// of a longer string, and the spelled-out infinity and NaN.
struct Case {
    const char* text;
    bool ok;
    double value;
};

constexpr Case CASES[] = {
    {"0", true, 0.0},     {"1.5", true, 1.5},    {"-0.25", true, -0.25}, {".5", true, 0.5},
    {"5.", true, 5.0},    {"2e3", true, 2000.0}, {"1E-2", true, 0.01},   {"", false, 0},
    {"-", false, 0},      {"+1", false, 0},      {" 1", false, 0},       {"1 ", false, 0},
    {"--1", false, 0},    {"-+1", false, 0},     {"0x10", false, 0},     {"-0x1", false, 0},
    {"1.5s", false, 0},   {"1,5", false, 0},     {"e3", false, 0},       {"1e400", false, 0},
    {"-1e400", false, 0},
};

TEST(NumberTextTest, BothReadersTakeExactlyTheSameTexts) {
    for (const Case& c : CASES) {
        for (auto* reader : {&ParseDouble, &ParseDoubleByStrtod}) {
            // No case in the table has this value, so finding it afterwards proves that a refused
            // text wrote nothing.
            double out = -99.0;
            EXPECT_EQ(reader(c.text, out), c.ok) << '"' << c.text << '"';
            EXPECT_EQ(out, c.ok ? c.value : -99.0) << '"' << c.text << "\": a refused text leaves out alone";
        }
    }
}

TEST(NumberTextTest, ReadsOnlyTheViewNotWhatFollowsIt) {
    const std::string text = "12.5junk";
    for (auto* reader : {&ParseDouble, &ParseDoubleByStrtod}) {
        double out = 0.0;
        // The view covers "12.5" and has no terminator at its end, while strtod reads on until the
        // text stops being a number or ends. The reader must therefore keep to the view's length.
        EXPECT_TRUE(reader(std::string_view(text).substr(0, 4), out));
        EXPECT_EQ(out, 12.5);
    }
}

TEST(NumberTextTest, InfinityAndNanAreNumbersForTheCallerToRefuse) {
    for (auto* reader : {&ParseDouble, &ParseDoubleByStrtod}) {
        double out = 0.0;
        // Spelled-out infinity is taken, unlike 1e400 in the table, which is refused because it
        // overflows a double.
        EXPECT_TRUE(reader("inf", out));
        EXPECT_TRUE(std::isinf(out));
        EXPECT_TRUE(reader("nan", out));
        EXPECT_TRUE(std::isnan(out));
    }
}

}  // namespace
