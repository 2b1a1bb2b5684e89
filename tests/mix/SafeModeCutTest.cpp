// What safe mode leaves out of a kept mix: the horror icon's and the horror performer's drops, the horror
// performer a horror stage opens with, and what the mix does to a performer left out until it is sent
// away; a character freed so is an ordinary one again. Icon 20 is the horror performer on stage 2 only.
#include "mix/SafeModeCut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quibblo {
namespace {

using Kind = MixAction::Kind;

// Takes the character before the icon, the reverse of the order MixAction is filled in, so A(10,
// Kind::DROP, 2, 1) puts icon 1 on character 2. Actions that need no icon or no character, such as
// END, leave them at 0.
MixAction A(std::int64_t tick, Kind kind, int guy = 0, int icon = 0) {
    return MixAction{tick, kind, icon, guy};
}

// A horrorGuy of 0 means the stage opens with no horror performer. The start is left as MixFile
// makes it, for a test to fill in.
MixFile Mix(int stage, std::vector<MixAction> actions, int horrorGuy = 0) {
    MixFile mix;
    mix.stage = stage;
    mix.horrorGuy = horrorGuy;
    mix.actions = std::move(actions);
    return mix;
}

TEST(SafeModeCut, LeavesOutTheHorrorAndWhatIsDoneToItAndKeepsTheRest) {
    const struct {
        const char* what;
        MixFile mix;
        // The actions expected to remain, in their first order and with their ticks unchanged.
        // UNSOLO names no character, so it stays even where the SOLO before it was left out.
        std::vector<MixAction> kept;
        // What Describe() must say, empty when nothing is left out. Times come from ticks at 240 a
        // second, so tick 960 reads 0:04 and 2880 reads 0:12.
        std::string said;
    } cases[] = {
        {"the ghost dropped, muted, soloed and sent away; its character taken again",
         Mix(2,
             {A(0, Kind::DROP, 4, 20), A(10, Kind::DROP, 2, 1), A(960, Kind::MUTE, 4),
              A(1200, Kind::UNMUTE, 4), A(1440, Kind::SOLO, 4), A(1500, Kind::UNSOLO), A(2880, Kind::STOP, 4),
              A(3000, Kind::DROP, 4, 6), A(3100, Kind::MUTE, 4), A(4800, Kind::END)}),
         {A(10, Kind::DROP, 2, 1), A(1500, Kind::UNSOLO), A(3000, Kind::DROP, 4, 6), A(3100, Kind::MUTE, 4),
          A(4800, Kind::END)},
         "drop of the horror performer on character 4 at 0:00, mute on character 4 at 0:04, unmute on "
         "character 4 "
         "at 0:05, solo on character 4 at 0:06, stop on character 4 at 0:12"},
        {"a horror stage's mix: its performer until it is stopped",
         Mix(2,
             {A(0, Kind::DROP, 1, 3), A(480, Kind::MUTE, 5), A(960, Kind::STOP, 5), A(1200, Kind::DROP, 5, 2),
              A(2400, Kind::END)},
             5),
         {A(0, Kind::DROP, 1, 3), A(1200, Kind::DROP, 5, 2), A(2400, Kind::END)},
         "the horror performer it opens with on character 5, mute on character 5 at 0:02, stop on character "
         "5 at "
         "0:04"},
        {"the horror icon, written into a mix by hand: it places nothing to leave out after it",
         Mix(1,
             {A(0, Kind::DROP, 3, 999), A(10, Kind::DROP, 3, 1), A(480, Kind::STOP, 3), A(960, Kind::END)}),
         {A(10, Kind::DROP, 3, 1), A(480, Kind::STOP, 3), A(960, Kind::END)},
         "drop of the horror icon on character 3 at 0:00"},
        {"icon 20 of stage 1 is an ordinary performer",
         Mix(1, {A(0, Kind::DROP, 4, 20), A(480, Kind::STOP, 4), A(960, Kind::END)}),
         {A(0, Kind::DROP, 4, 20), A(480, Kind::STOP, 4), A(960, Kind::END)},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SafeModeCut cut = SafeModeCut::Of(c.mix);
        EXPECT_EQ(cut.mix.actions, c.kept);
        // Cleared even where the mix came in with 5, or the stage would still open with the horror
        // performer.
        EXPECT_EQ(cut.mix.horrorGuy, 0);
        EXPECT_EQ(cut.Describe(), c.said);
        EXPECT_EQ(cut.LeftNothingOut(), c.said.empty());
        // HasHorror judges the uncut mix, and must agree with what the cut then finds.
        EXPECT_EQ(SafeModeCut::HasHorror(c.mix), !c.said.empty()) << "the list's mark";
        // No action is lost or counted twice. The performer a stage opens with is described but is
        // no action: in the second case 2 left out and 3 kept make the 5, though three things are
        // said.
        EXPECT_EQ(cut.leftOut.size() + cut.mix.actions.size(), c.mix.actions.size());
    }
}

TEST(SafeModeCut, LeavesOutAHorrorPerformerSingingAtTheStartAndWhatIsDoneToIt) {
    // The stop at 300 frees character 5, so the drop of icon 3 at 400 stays, while the mute at 100
    // goes. Character 2 is untouched throughout.
    MixFile mix = Mix(2, {A(100, Kind::MUTE, 5), A(200, Kind::MUTE, 2), A(300, Kind::STOP, 5),
                          A(400, Kind::DROP, 5, 3), A(960, Kind::END)});
    mix.start.loopTick = 700;
    // Icon 20 on stage 2 makes character 5 the horror performer here, with horrorGuy still 0.
    mix.start.performers = {{5, 20, 1, false}, {2, 1, 2, false}};
    mix.start.solo = 5;
    mix.start.bonus = 1;
    ASSERT_TRUE(SafeModeCut::HasHorror(mix));
    const SafeModeCut cut = SafeModeCut::Of(mix);
    EXPECT_EQ(cut.mix.start.performers, (std::vector<MixPerformer>{{2, 1, 2, false}}));
    EXPECT_EQ(cut.mix.start.solo, 0) << "its solo would silence the rest";
    // The bonus goes as well, though character 2 sings on.
    EXPECT_EQ(cut.mix.start.bonus, 0);
    EXPECT_EQ(cut.mix.actions,
              (std::vector<MixAction>{A(200, Kind::MUTE, 2), A(400, Kind::DROP, 5, 3), A(960, Kind::END)}));
    EXPECT_FALSE(cut.LeftNothingOut());
    EXPECT_EQ(
        cut.Describe(),
        "the horror performer singing on character 5 at its start, mute on character 5 at 0:00, stop on "
        "character 5 at 0:01");
}

}  // namespace
}  // namespace quibblo
