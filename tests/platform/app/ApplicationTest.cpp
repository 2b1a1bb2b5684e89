// The back action: the game's handler when it set one, quitting otherwise.
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Application, TheBackActionQuitsUnlessTheGameTakesIt) {
    Application app;
    int backs = 0;
    app.SetBackHandler([&backs] { ++backs; });
    app.Back();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(app.QuitRequested());
    app.SetBackHandler(nullptr);
    app.Back();
    EXPECT_TRUE(app.QuitRequested());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A panel over the menu closes on Escape before the game leaves or quits; the one opened last first.
TEST(Application, BackTakersAnswerFirstTheLastOneAddedFirst) {
    Application app;
    std::vector<std::string> asked;
    int settingsOpen = 1, creditsOpen = 1, backs = 0;
    int settingsOwner = 0, creditsOwner = 0;
    app.SetBackHandler([&backs] { ++backs; });
    auto closer = [&](const char* name, int& open) {
        return [&asked, name, &open] {
            asked.push_back(name);
            return open-- > 0;
        };
    };
    app.AddBackTaker(&settingsOwner, closer("settings", settingsOpen));
    app.AddBackTaker(&creditsOwner, closer("credits", creditsOpen));
    app.Back();
    EXPECT_EQ(asked, (std::vector<std::string>{"credits"}));
    app.Back();  // credits declines now: settings takes it
    EXPECT_EQ(asked, (std::vector<std::string>{"credits", "credits", "settings"}));
    EXPECT_EQ(backs, 0);
    app.RemoveBackTaker(&creditsOwner);
    app.Back();  // settings declines: the game's handler
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(asked.back(), "settings");

    // A taker that removes itself while it answers.
    Application other;
    int owner = 0, calls = 0;
    other.AddBackTaker(&owner, [&] {
        ++calls;
        other.RemoveBackTaker(&owner);
        return true;
    });
    other.Back();
    other.Back();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(other.QuitRequested());
}

}  // namespace
}  // namespace platform
