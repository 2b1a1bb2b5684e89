// Where the program finds its assets: the option and the game's variable win; otherwise a build folder's
// assets beside the program, then an installed prefix's share/quibblo, then (nothing found) the place
// beside the program, which the errors that follow name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/AssetFolder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::AssetFolder;

TEST(AssetFolderTest, ChoosesTheFirstPlaceThatHoldsAssets) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made under the prefix before choosing
        std::vector<std::string> files;
        std::string given;
        const char* environment;
        std::string expected;  // relative to the prefix, unless it is the option's or the variable's
        const char* installed = "../share/quibblo";  // the game's installed place, from bin
    };
    const Case cases[] = {
        {"a build folder", {"bin/assets"}, {}, "", nullptr, "bin/assets"},
        {"an installed prefix", {"share/quibblo"}, {}, "", nullptr, "share/quibblo"},
        {"beside the program before the prefix",
         {"bin/assets", "share/quibblo"},
         {},
         "",
         nullptr,
         "bin/assets"},
        {"nothing found: beside the program", {}, {}, "", nullptr, "bin/assets"},
        {"a file named assets is no folder", {"share/quibblo"}, {"bin/assets"}, "", nullptr, "share/quibblo"},
        {"the variable over both",
         {"bin/assets", "share/quibblo"},
         {},
         "",
         "/elsewhere/assets",
         "/elsewhere/assets"},
        {"an empty variable is unset", {"share/quibblo"}, {}, "", "", "share/quibblo"},
        {"the option over the variable", {"bin/assets"}, {}, "/given", "/elsewhere/assets", "/given"},
        {"a game with no installed place", {"share/quibblo"}, {}, "", nullptr, "bin/assets", ""},
    };
    for (const Case& c : cases) {
        platform::test::TempFolder prefix("asset-folder");
        fs::create_directories(prefix / "bin");
        for (const std::string& folder : c.folders)
            fs::create_directories(prefix / folder);
        for (const std::string& file : c.files)
            prefix.Write(file, "not a folder");
        const fs::path expected = c.expected.front() == '/' ? fs::path(c.expected) : prefix / c.expected;
        EXPECT_EQ(AssetFolder::Choose(c.given, c.environment, prefix / "bin", c.installed), expected)
            << c.name;
    }
}

// The folder of the program that runs, not of the working folder or of what argv[0] says.
TEST(AssetFolderTest, TheProgramFolderIsWhereTheRunningProgramLies) {
    EXPECT_EQ(AssetFolder::ProgramFolder("elsewhere/quibblo"),
              fs::canonical(fs::path(QUIBBLO_BUILD_DIR) / "tests"));
}

}  // namespace
