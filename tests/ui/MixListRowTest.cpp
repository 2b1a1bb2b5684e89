// A row of "My mixes" shows what comes from outside (a stage's name, a file's name, a reason that quotes
// the file) on one line that reads one way.
#include "ui/MixListRow.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace {

using namespace platform;

TEST(MixListRow, ShowsItsTitleAndDetailOnOneLineReadingOneWay) {
    World world;
    GameObject* row = world.CreateGameObject("MixRow 1");
    auto* shown = row->AddComponent<quibblo::MixListRow>();
    shown->titleText = world.CreateGameObject("Title", row)->AddComponent<Text>();
    shown->detailText = world.CreateGameObject("Detail", row)->AddComponent<Text>();
    // A file named to look like something else: "mix<RLO>nosj.exe" reads "mixexe.json" in a right-to-left
    // run, and its reason quotes a word with a line break in it.
    shown->Show("mix\u202enosj.exe\xff", "Cannot be played: action 1 does \"da\r\nnce\u2066\"");
    EXPECT_EQ(shown->titleText->GetText(), "mixnosj.exe\uFFFD");
    EXPECT_EQ(shown->detailText->GetText(), "Cannot be played: action 1 does \"da nce\"");
    shown->Show("Sunset Hills", "1 Jun 12:30  \u00b7  1:05");
    EXPECT_EQ(shown->titleText->GetText(), "Sunset Hills");
    EXPECT_EQ(shown->detailText->GetText(), "1 Jun 12:30  \u00b7  1:05");
}

}  // namespace
