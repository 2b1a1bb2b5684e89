// Opening URLs: which addresses are handed to the platform, the line each writes, and the desktop's
// stand-in for the Android store's addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/DesktopUrlOpener.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlOpener.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// Checks which addresses and files the opener passes on, what it logs for each, and how the
// desktop opener rewrites a store address. A recording opener keeps the URLs it is handed and a
// log capture keeps the lines, so each case is checked on both sides. The desktop tests use the
// bare translation or headless mode, which keeps the system's real browser out of the run.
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
        // The opener and the capture are new for each case, so the counts below belong to this one
        // address.
        RecordingUrlOpener opener;
        LogCapture log;
        opener.Open(c.url);
        ASSERT_EQ(log.lines.size(), 1u);
        if (c.opened) {
            // The URL is passed on exactly as given: capitals in the scheme and the space stay as
            // they are.
            EXPECT_EQ(opener.Urls(), (std::vector<std::string>{c.url}));
            EXPECT_EQ(log.lines[0].level, LogLevel::INFO);
            EXPECT_EQ(log.lines[0].text, std::string("Open URL: ") + c.url);
        } else {
            EXPECT_TRUE(opener.Urls().empty());
            EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
            // A raw newline would let the address start a log line of its own, and an escape byte
            // could steer a terminal.
            EXPECT_EQ(log.lines[0].text.find_first_of("\n\x1b\x7f"), std::string::npos)
                << "the warning shows control characters escaped";
        }
    }
}

// A song the game wrote is opened as a file: URL with its odd characters escaped; nothing else is.
TEST(UrlOpener, OpensOnlyAFileThatIsThereByItsFullPath) {
    test::TempFolder dir("openfile");
    // The name is chosen for its spaces, hash and brackets. Unescaped, the hash would start a URL
    // fragment and cut the path off after "Sunset Hills ".
    const std::filesystem::path song = dir.Write("Quibblo - Sunset Hills #1 (2).wav", "RIFF");
    struct {
        std::filesystem::path path;
        bool opened;
    } cases[] = {
        {song, true},
        {"Quibblo - Sunset Hills #1 (2).wav", false},  // not a full path
        {dir / "missing.wav", false},
        {dir.Path(), false},  // a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        RecordingUrlOpener opener;
        LogCapture log;
        opener.OpenFile(c.path);
        ASSERT_EQ(log.lines.size(), 1u);
        // The log shows the plain path for people to read, while the platform gets the escaped
        // URL.
        if (c.opened) {
            EXPECT_EQ(log.lines[0].text, "Open file: " + c.path.string());
            EXPECT_EQ(opener.Urls(), (std::vector<std::string>{UrlOpener::FileUrl(c.path)}));
        } else {
            EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
            EXPECT_TRUE(opener.Urls().empty());
        }
    }
    // Space becomes %20, # %23, the brackets %28 and %29, and ? %3F. Slashes, hyphens and the dot
    // stay, so the path keeps its shape.
    EXPECT_EQ(UrlOpener::FileUrl("/music/Quibblo - A#1 (2)?.wav"),
              "file:///music/Quibblo%20-%20A%231%20%282%29%3F.wav");
}

TEST(DesktopUrlOpener, OpensAStoreAddressAsTheStoresWebPageForTheSameApp) {
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("market://details?id=com.Tessarine.Quibblo"),
              "https://play.google.com/store/apps/details?id=com.Tessarine.Quibblo");
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("MARKET://details?id=x"),
              "https://play.google.com/store/apps/details?id=x");
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("https://quibblo.example"), "https://quibblo.example");
    // The store scheme counts at the start alone; further inside an address it is ordinary text.
    EXPECT_EQ(DesktopUrlOpener::ToDesktopAddress("mailto:market://x"), "mailto:market://x");
}

TEST(DesktopUrlOpener, HeadlessWritesTheLineAndHandsNothingOver) {
    DesktopUrlOpener opener;
    // This has to come before Open, or the address would go to the system.
    opener.SetHeadless(true);
    LogCapture log;
    opener.Open("market://details?id=com.Tessarine.Quibblo");
    // The line holds the address as the game asked for it, not the web page it stands for on the
    // desktop.
    EXPECT_EQ(log.Texts(LogLevel::INFO),
              (std::vector<std::string>{"Open URL: market://details?id=com.Tessarine.Quibblo"}));
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << "nothing was asked of the system";
}

}  // namespace
}  // namespace platform
