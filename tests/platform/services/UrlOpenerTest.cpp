// Opening URLs: which addresses are handed to the platform, the line each writes, and the desktop's
// stand-in for the Android store's addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/DesktopUrlOpener.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlOpener.h"

namespace platform {
namespace {

struct UrlCase {
    const char* url;
    bool opened;
};

TEST(UrlOpener, OpensOnlyWebMailAndStoreAddressesWithoutControlCharacters) {
    const UrlCase cases[] = {
        {"https://quibblo.example/privacy", true},
        {"http://quibblo.example", true},
        {"HTTPS://QUIBBLO.EXAMPLE", true},
        {"mailto:hello@quibblo.example", true},
        {"market://details?id=com.Tessarine.Quibblo", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"quibblo.example/no-scheme", false},
        {"", false},
        {"https://quibblo.example/\nforged log line", false},
        {"https://quibblo.example/\x1b[31m", false},
        {"https://quibblo.example/\x7f", false},
        {"https://quibblo.example/a b", true},  // a space is no control character; no shell sees it
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingUrlOpener opener;
        LogCapture log;
        opener.Open(c.url);
        ASSERT_EQ(log.lines.size(), 1u);
        if (c.opened) {
            EXPECT_EQ(opener.Urls(), (std::vector<std::string>{c.url}));
            EXPECT_EQ(log.lines[0].level, LogLevel::INFO);
            EXPECT_EQ(log.lines[0].text, std::string("Open URL: ") + c.url);
        } else {
            EXPECT_TRUE(opener.Urls().empty());
            EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
            EXPECT_EQ(log.lines[0].text.find_first_of("\n\x1b\x7f"), std::string::npos)
                << "the warning shows control characters escaped";
        }
    }
}

TEST(DesktopUrlOpener, OpensAStoreAddressAsTheStoresWebPageForTheSameApp) {
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("market://details?id=com.Tessarine.Quibblo"),
              "https://play.google.com/store/apps/details?id=com.Tessarine.Quibblo");
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("MARKET://details?id=x"),
              "https://play.google.com/store/apps/details?id=x");
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("https://quibblo.example"), "https://quibblo.example");
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("mailto:market://x"), "mailto:market://x");
}

TEST(DesktopUrlOpener, HeadlessWritesTheLineAndHandsNothingOver) {
    DesktopUrlOpener opener;
    opener.SetHeadless(true);
    LogCapture log;
    opener.Open("market://details?id=com.Tessarine.Quibblo");
    EXPECT_EQ(log.Texts(LogLevel::INFO),
              (std::vector<std::string>{"Open URL: market://details?id=com.Tessarine.Quibblo"}));
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << "nothing was asked of the system";
}

}  // namespace
}  // namespace platform
