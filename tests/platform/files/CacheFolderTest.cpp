// Where the game keeps what it can make again: the user's cache folder as the system names it.
#include "platform/files/CacheFolder.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"

namespace {

TEST(CacheFolder, IsTheUsersCacheFolderAsTheSystemNamesIt) {
    struct Case {
        const char* xdg;  // XDG_CACHE_HOME
        const char* home;
        const char* folder;  // empty: none
    } cases[] = {
        {"/srv/cache", "/home/pat", "/srv/cache/Tessarine/Quibblo"},
        {"", "/home/pat", "/home/pat/.cache/Tessarine/Quibblo"},
        // A relative XDG_CACHE_HOME counts as not set.
        {"cache", "/home/pat", "/home/pat/.cache/Tessarine/Quibblo"},
        {"", "", ""},
        {"", "home", ""},
    };
    for (const Case& c : cases) {
        const platform::test::ScopedEnv xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(platform::CacheFolder::Default("Tessarine", "Quibblo").string(), c.folder)
            << "XDG_CACHE_HOME=" << c.xdg << " HOME=" << c.home;
    }
}

}  // namespace
