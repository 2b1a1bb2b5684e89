// Making a song in another run of the program: its progress comes in as it renders, a song that cannot be
// written fails with the run's own reason, and a render ended half-way leaves nothing behind.
#include "mix/MixExporter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quibblo::MixExporter;
using State = MixExporter::State;

// A minute of two performers on stage 1.
const char* MINUTE = R"({"game": "Quibblo", "version": 1, "stage": 1, "stageName": "Sunset Hills", "seed": 5,
  "tickRate": 240, "lead": 240, "created": "2025-06-01T12:30:05Z", "actions": [
  {"tick": 10, "do": "drop", "icon": 1, "guy": 1}, {"tick": 10, "do": "drop", "icon": 16, "guy": 2},
  {"tick": 14400, "do": "end"}]})";

class MixExporterTest : public ::testing::Test {
protected:
    MixExporterTest() { exporter.program = QUIBBLO_BINARY; }
    platform::test::TempFolder dir{"exporter"};
    fs::path mix = dir.Write("mix.json", MINUTE);
    MixExporter exporter;
};

TEST_F(MixExporterTest, FollowsTheRenderToItsSong) {
    ASSERT_TRUE(exporter.Start(mix, dir / "song.wav", QUIBBLO_BUILD_DIR "/assets")) << exporter.Error();
    EXPECT_EQ(exporter.GetState(), State::RENDERING);
    double seen = 0;
    bool between = false;
    while (exporter.GetState() == State::RENDERING) {
        exporter.Update();
        between = between || (exporter.Progress() > 0 && exporter.Progress() < 1);
        EXPECT_GE(exporter.Progress(), seen) << "progress never goes back";
        seen = exporter.Progress();
    }
    EXPECT_EQ(exporter.GetState(), State::DONE) << exporter.Error();
    EXPECT_TRUE(between) << "the progress came in as it rendered";
    EXPECT_DOUBLE_EQ(exporter.Progress(), 1.0);
    EXPECT_TRUE(fs::is_regular_file(dir / "song.wav"));
}

TEST_F(MixExporterTest, FailsWithTheReasonOrEndsHalfWayLeavingNothing) {
    ASSERT_TRUE(exporter.Start(mix, dir / "no" / "such" / "song.wav", QUIBBLO_BUILD_DIR "/assets"));
    exporter.Update(true);
    EXPECT_EQ(exporter.GetState(), State::FAILED);
    EXPECT_NE(exporter.Error().find("Cannot export to " + (dir / "no" / "such" / "song.wav").string()),
              std::string::npos)
        << exporter.Error();

    ASSERT_TRUE(exporter.Start(mix, dir / "song.wav", QUIBBLO_BUILD_DIR "/assets"));
    while (exporter.GetState() == State::RENDERING && exporter.Progress() <= 0)
        exporter.Update();
    exporter.Cancel();
    EXPECT_EQ(exporter.GetState(), State::IDLE);
    EXPECT_FALSE(fs::exists(dir / "song.wav"));
    EXPECT_TRUE(platform::test::TemporariesOf(dir / "song.wav").empty());

    exporter.program = (dir / "not-a-program").string();
    EXPECT_FALSE(exporter.Start(mix, dir / "song.wav", ""));
    EXPECT_EQ(exporter.GetState(), State::FAILED);
    EXPECT_NE(exporter.Error().find("cannot start"), std::string::npos) << exporter.Error();
}

}  // namespace
