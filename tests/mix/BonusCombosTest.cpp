// Combos: a complete combo's bonus starts on the next loop start with its celebration, plays in step,
// falls silent under a solo, ends as soon as one of its performers leaves, and only one plays at a time.
// The first find of a combo is kept under the stage's name and its ribbon says so; in safe mode a combo
// with a horror member never completes.
#include "mix/BonusCombos.h"

#include <gtest/gtest.h>

#include "common/PlayerSettings.h"
#include "mix/MixDesk.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Text.h"
#include "stage/StageFixture.h"

namespace {

using quibblo::BonusCombos;

// Every Run and Ticks here advances by this step, so one loop of 4.8 s is 1152 ticks.
constexpr float DT = 1.0f / 240;
constexpr float LOOP = 60.0f / 200 * 16;  // the fixture's default tempo: 4.8 s

// SetUp hangs a mix desk and the combos on the fixture's stage, and wires a source, a ribbon and a
// listener to them. The tests then drop performers, let loops pass and read the state back.
class BonusCombosTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        world.SetService<platform::PreferenceStore>(&prefs);
        EnableAudio();
        stagetest::StageOptions o;
        o.performerTemplates = 20;
        o.iconIds = {1, 2, 3, 4, 5, 6, 20};
        Build(o);
        desk = stageObject->AddComponent<quibblo::MixDesk>();
        bonus = stageObject->AddComponent<BonusCombos>();
        // The combos share no icon, so both can be complete at once. Pair is listed first, and the
        // test of two complete combos relies on that order.
        bonus->combos = {{"Pair", {1, 2}, &pairLoop}, {"Trio", {3, 4, 5}, &trioLoop}};
        source = world.CreateGameObject("BonusLoop", stageObject)->AddComponent<platform::AudioSource>();
        source->playOnAwake = false;
        bonus->bonusSource = source;
        celebration = world.CreateGameObject("Celebration", stageObject);
        bonus->celebration = celebration;
        bonus->celebrationText = world.CreateGameObject("Label", celebration)->AddComponent<platform::Text>();
        // A null combo means that the bonus ended. It is kept as "end", so the tests can compare
        // the whole sequence of changes.
        bonus->onBonusChanged.Add(
            this, [this](const quibblo::BonusCombo* c) { told.push_back(c ? c->name : "end"); });
        // Two channels of 48000 samples: one second of sound.
        platform::AudioClip::FillStereo(pairLoop, std::vector<float>(2 * 48000, 0.1f));
        platform::AudioClip::FillStereo(trioLoop, std::vector<float>(2 * 48000, 0.2f));
        Run(1, DT);
    }
    // Drops an icon and gives the new performer its two clips before the tick that follows. The
    // drop must succeed, because the result is used at once.
    quibblo::Beatboxer* Drop(int icon, int guy) {
        quibblo::Beatboxer* b = DropOn(Icon(icon), Guy(guy));
        b->loop_1 = &loop1Clip;
        b->loop_2 = &loop2Clip;
        Ticks(1, DT);
        return b;
    }
    // An empty name stands for no bonus.
    std::string Playing() const { return bonus->Playing() ? bonus->Playing()->name : ""; }

    platform::MemoryPreferenceStore prefs;
    platform::AudioClip pairLoop{"Pair", 48000};
    platform::AudioClip trioLoop{"Trio", 48000};
    quibblo::MixDesk* desk = nullptr;
    BonusCombos* bonus = nullptr;
    platform::AudioSource* source = nullptr;
    platform::GameObject* celebration = nullptr;
    std::vector<std::string> told;
};

TEST_F(BonusCombosTest, ACompleteComboPlaysFromTheNextLoopStartUntilOneOfItsPerformersLeaves) {
    Drop(1, 1);  // the clock starts: loop 1 at once
    Run(1, DT);
    quibblo::Beatboxer* second = Drop(2, 2);
    EXPECT_EQ(Playing(), "") << "it waits for the loop start where the second performer comes in";
    EXPECT_FALSE(celebration->ActiveSelf());
    // With the second already run and one tick in each Drop, this ends about 1154 ticks after the
    // first drop, just past the loop start at 1152.
    Run(LOOP - 1, DT);
    EXPECT_EQ(Playing(), "Pair");
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->clip, &pairLoop);
    EXPECT_FALSE(source->mute);
    EXPECT_TRUE(celebration->ActiveSelf());
    EXPECT_EQ(bonus->celebrationText->GetText(), "Bonus! Pair");
    // The extra 0.1 s puts the check after the ribbon's end, not on it.
    Run(BonusCombos::CELEBRATION_SECONDS + 0.1f, DT);
    EXPECT_FALSE(celebration->ActiveSelf()) << "the celebration is short";
    EXPECT_TRUE(source->IsPlaying()) << "the bonus loop plays on";

    // The soloed performer belongs to the combo itself, and the bonus is muted all the same.
    desk->Solo(second);
    Ticks(1, DT);
    EXPECT_TRUE(source->mute) << "a solo silences the bonus with the others";
    desk->Solo(nullptr);
    Ticks(1, DT);
    EXPECT_FALSE(source->mute);

    second->StopPerforming();
    Ticks(1, DT);
    EXPECT_EQ(Playing(), "");
    EXPECT_TRUE(source->mute) << "the bonus ramps down at once";
    Run(0.1f, DT);
    EXPECT_FALSE(source->IsPlaying());
    // The solo left no entry: muting a bonus does not end it.
    EXPECT_EQ(told, (std::vector<std::string>{"Pair", "end"}));
}

TEST_F(BonusCombosTest, OneBonusAtATimeAndTheNextCompleteComboFollowsOnALoopStart) {
    // The five drops take one tick each, so both combos are complete well before the first loop
    // start.
    quibblo::Beatboxer* first = Drop(1, 1);
    Drop(2, 2);
    Drop(3, 3);
    Drop(4, 4);
    Drop(5, 5);
    Run(LOOP, DT);
    EXPECT_EQ(Playing(), "Pair") << "the first complete combo of the list";
    // This breaks the pair only; 3, 4 and 5 go on performing.
    first->StopPerforming();
    Run(0.5f, DT);
    EXPECT_EQ(Playing(), "") << "the trio waits for a loop start";
    // From half a second into the second loop, one loop's time crosses exactly one loop start.
    Run(LOOP, DT);
    EXPECT_EQ(Playing(), "Trio");
    EXPECT_EQ(source->clip, &trioLoop);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(told, (std::vector<std::string>{"Pair", "end", "Trio"}));
}

TEST_F(BonusCombosTest, TheFirstFindIsKeptUnderTheStagesNameAndOnlyItsRibbonSaysNewCombo) {
    // With the name left at its default, as in the first test, even a first completion reads
    // "Bonus!".
    bonus->stageName = "Sunset Hills";
    Drop(1, 1);
    quibblo::Beatboxer* second = Drop(2, 2);
    Run(LOOP, DT);
    ASSERT_EQ(Playing(), "Pair");
    EXPECT_EQ(bonus->celebrationText->GetText(), "New combo! Pair");
    EXPECT_EQ(prefs.GetInt("FoundCombo/Sunset Hills/Pair", 0), 1);
    EXPECT_EQ(prefs.GetInt("FoundCombo/Sunset Hills/Trio", 0), 0) << "only the combo that was made";
    EXPECT_EQ(prefs.SaveCount(), 1) << "written the moment it is found";

    second->StopPerforming();
    Run(0.5f, DT);
    // The icon goes to another character this time: a combo is made by its icons, whichever
    // characters they land on.
    Drop(2, 3);
    Run(LOOP, DT);
    ASSERT_EQ(Playing(), "Pair") << "made again";
    EXPECT_EQ(bonus->celebrationText->GetText(), "Bonus! Pair") << "a combo found before is a bonus";
    EXPECT_EQ(prefs.SaveCount(), 1) << "nothing new to keep";
}

TEST_F(BonusCombosTest, ACombosFindOnOneStageIsNotAFindOnAnother) {
    prefs.SetInt("FoundCombo/Disco City/Pair", 1);
    bonus->stageName = "Sunset Hills";
    Drop(1, 1);
    Drop(2, 2);
    Run(LOOP, DT);
    EXPECT_EQ(bonus->celebrationText->GetText(), "New combo! Pair");
    EXPECT_TRUE(quibblo::PlayerSettings::IsComboFound(world, "Sunset Hills", "Pair"));
}

// The first case proves that the combo can complete, so the silence of the second comes from safe
// mode. The third keeps safe mode on and changes the stage, which shows that the ID alone does not
// make a horror performer.
TEST_F(BonusCombosTest, InSafeModeAComboWithAHorrorMemberNeverCompletes) {
    // Stage 2's performer 20 is its horror performer; on stage 1 the same ID is an ordinary one.
    const struct {
        int stage;
        bool safe;
        const char* playing;
    } cases[] = {{2, false, "Ghostly"}, {2, true, ""}, {1, true, "Ghostly"}};
    for (const auto& c : cases) {
        prefs.SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, c.safe ? 1 : 0);
        bonus->stage = c.stage;
        // The list is replaced only while no bonus plays: the performers of the case before have
        // left by now.
        bonus->combos = {{"Ghostly", {1, 20}, &pairLoop}};
        quibblo::Beatboxer* first = Drop(1, 1);
        quibblo::Beatboxer* ghost = Drop(20, 2);
        Run(LOOP, DT);
        EXPECT_EQ(Playing(), c.playing) << "stage " << c.stage << (c.safe ? ", safe mode" : "");
        first->StopPerforming();
        ghost->StopPerforming();
        // This second lets the bonus end before the next case uses the same icons and characters
        // again.
        Run(1, DT);
    }
}

}  // namespace
