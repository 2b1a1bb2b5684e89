// The menu's share message in the player's language: a Chinese player sends the game's Chinese message as
// it stands, every other language its own, naming the game.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/i18n/Languages.h"
#include "platform/i18n/Translator.h"
#include "platform/scene/Assets.h"
#include "ui/MainMenuPanel.h"

using namespace platform;

namespace {

TEST(ShareMessage, IsTheChineseMessageInChineseAndNamesTheGameInEveryOtherLanguage) {
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", nullptr};
    Translator translator{&assets};
    World world;
    auto* menu = world.CreateGameObject("Menu")->AddComponent<quibblo::MainMenuPanel>();
    EXPECT_EQ(menu->ShareMessage(), quibblo::MainMenuPanel::SHARE_MESSAGE) << "a World with no Translator";
    world.SetService<Translator>(&translator);
    for (const Languages::Info& language : Languages::All()) {
        SCOPED_TRACE(language.tag);
        translator.SetLanguage(language.tag);
        ASSERT_EQ(translator.Language(), language.tag);
        const std::string message = menu->ShareMessage();
        if (std::string(language.tag) == "zh-CN") {
            EXPECT_EQ(message, "嘿！查看鼓点奇遇记...");
        } else {
            EXPECT_NE(message.find("Quibblo"), std::string::npos) << message;
            EXPECT_EQ(message == quibblo::MainMenuPanel::SHARE_TEXT, std::string(language.tag) == "en")
                << message;
        }
    }
}

}  // namespace
