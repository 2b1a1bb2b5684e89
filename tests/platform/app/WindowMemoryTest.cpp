// Where a remembered window may come back: only where a display still shows its title bar. And without a
// window (headless) the full-screen switch is still kept, stored and saved at once. The window itself is
// tried in WindowTest, under a real X server.
#include "platform/app/WindowMemory.h"

#include <gtest/gtest.h>

#include "platform/services/MemoryPreferenceStore.h"

namespace platform {
namespace {

using Box = WindowMemory::Box;

TEST(WindowMemoryTest, AStoredPlaceIsUsedOnlyWhereADisplayStillShowsItsTitleBar) {
    const std::vector<Box> laptop = {{0, 0, 1920, 1080}};
    const std::vector<Box> docked = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    const struct {
        Box window;
        bool onLaptop, onDocked;
    } cases[] = {
        {{100, 80, 1280, 720}, true, true},
        {{2200, 100, 1280, 720}, false, true},    // on the monitor that has gone
        {{1850, 100, 1280, 720}, false, true},    // only 70 points of it left on the laptop
        {{1700, 100, 1280, 720}, true, true},     // 220 points still there to grab
        {{100, 1070, 1280, 720}, true, true},     // its title bar at the laptop's bottom edge
        {{100, -400, 1280, 720}, false, false},   // the title bar above every display
        {{-1200, 100, 1280, 720}, false, false},  // 80 points of it on the left edge
        {{5000, 4000, 1280, 720}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowMemory::OnADisplay(c.window, laptop), c.onLaptop) << c.window.x << ", " << c.window.y;
        EXPECT_EQ(WindowMemory::OnADisplay(c.window, docked), c.onDocked) << c.window.x << ", " << c.window.y;
    }
    EXPECT_FALSE(WindowMemory::OnADisplay({0, 0, 800, 600}, {})) << "no display at all";
}

TEST(WindowMemoryTest, WithoutAWindowTheFullScreenSwitchIsStoredAndSavedAtOnce) {
    MemoryPreferenceStore prefs;
    {
        WindowMemory memory(prefs, nullptr);
        EXPECT_FALSE(memory.IsFullscreen());
        memory.SetFullscreen(true);
        EXPECT_TRUE(memory.IsFullscreen());
        EXPECT_EQ(prefs.GetInt(WindowMemory::FULLSCREEN_KEY, -1), 1);
        EXPECT_EQ(prefs.SaveCount(), 1);
        memory.Update(100);
        EXPECT_EQ(prefs.SaveCount(), 1) << "nothing else changed";
    }
    WindowMemory next(prefs, nullptr);
    EXPECT_TRUE(next.IsFullscreen()) << "the next run starts where this one was left";
}

}  // namespace
}  // namespace platform
