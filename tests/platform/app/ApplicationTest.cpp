// The back action: the game's handler when it set one, quitting otherwise.
#include "platform/app/Application.h"

#include <gtest/gtest.h>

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
