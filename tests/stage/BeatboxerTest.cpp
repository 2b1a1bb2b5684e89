// Performers: playing in time with the rhythm clock, stopping by tap, swipe or stop-all, and giving
// the character and the icon back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "common/PlayerSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "stage/SwipeDetection.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;
using quibblo::Beatboxer;
using quibblo::IdleGuy;
using quibblo::LoopIcon;

namespace {

// Puts a built stage in front of each test and steps it by hand in fixed ticks. The order matters:
// the two ticks in SetUp() come after Build() and before the first drop, since the icons take
// their home positions in the second one.
class BeatboxerTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        Build();
        world.Tick(DT);  // the row is created
        world.Tick(DT);  // the icons capture their home
    }
    /// Drops and lets the performer start (its start runs in the next tick).
    Beatboxer* Perform(int iconId, int guyId) {
        // The drop and the performer's start are separate steps. A test that needs the state
        // between them, or has to set fields before the start reads them, calls DropOn() itself
        // and ticks later.
        Beatboxer* b = DropOn(Icon(iconId), Guy(guyId));
        world.Tick(DT);
        return b;
    }
    // Twenty ticks make a second. The waits below are counted in this step, so a 4.8 s loop is 96
    // ticks, and changing it would break the expected tick numbers.
    static constexpr float DT = 0.05f;
};

// The loops each performer starts, recorded tick by tick from its audio sources.
class BeatboxerInTimeTest : public BeatboxerTest {
protected:
    void SetUp() override {
        EnableAudio();
        BeatboxerTest::SetUp();
        // Notes the tick in which the rhythm clock begins each loop. These are the reference that
        // the performers' own starts are compared with, so both lists use world.TickCount().
        conductor->onStartPlayLoop.Add(this, std::function<void()>([this] {
                                           loopStarts.push_back(static_cast<int>(world.TickCount()));
                                       }));
    }
    struct Start {
        int tick;
        int loop;
        // Lets EXPECT_EQ compare whole vectors of starts, so that a missing, extra or misplaced
        // start fails as well as a wrong loop number.
        bool operator==(const Start&) const = default;
    };
    // The clips are assigned after the drop and before any tick, so the performer's start already
    // finds them. No tick is run here: the caller must Step() for the performer to begin.
    Beatboxer* DropWithClips(int iconId, int guyId) {
        Beatboxer* b = DropOn(Icon(iconId), Guy(guyId));
        b->loop_1 = &loop1Clip;
        b->loop_2 = &loop2Clip;
        watched.push_back(b);
        return b;
    }
    // A loop started when its source went from silent to playing, or was started again this tick.
    void Step() {
        // The sources are looked at after the tick, so a start is recorded under the number of the
        // tick that has just run, the same number the rhythm clock's listener noted during it.
        world.Tick(DT);
        Observe();
    }
    void Observe() {
        // Detects starts by the change from silent to playing. A clip must therefore have ended
        // before its source's next start for that start to be recorded, which is why the usual
        // clips are much shorter than a loop.
        for (Beatboxer* b : watched) {
            for (int k = 0; k < 2; ++k) {
                AudioSource* s = (k == 0 ? b->audioSource_1 : b->audioSource_2).Get();
                // A performer may lack one of its sources; a null one counts as silent, so it
                // yields no starts.
                bool playing = s && s->IsPlaying();
                // A pair seen for the first time is created as false, so a source that is already
                // playing at its first look is recorded as a start.
                bool& was = wasPlaying[{b, k}];
                if (playing && !was)
                    starts[b].push_back({static_cast<int>(world.TickCount()), k + 1});
                was = playing;
            }
        }
    }
    void Steps(float seconds) {
        // Adding a half before the cut to int rounds to the nearest tick, so that a float quotient
        // just under a whole number does not lose one: 14.4 s gives 288 ticks and 0.25 s gives 5.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5f); i < n; ++i)
            Step();
    }
    std::vector<Beatboxer*> watched;
    // Keyed by performer and source index, 0 or 1; the loop number in Start is that index plus
    // one.
    std::map<std::pair<Beatboxer*, int>, bool> wasPlaying;
    std::map<Beatboxer*, std::vector<Start>> starts;
    std::vector<int> loopStarts;
};

// Counting ticks from the first drop: the loops start at 1, 97, 193 and 289. The second performer
// is dropped at 21, after one tick and then 20 more, and the run ends at 309. So the first
// performer gets four starts and the second gets three, the first of them at 97.
TEST_F(BeatboxerInTimeTest, PerformersJoiningLaterWaitForTheNextLoopAndAlternateTheirTwoLoops) {
    // The clips last half a second, loops 4.8 s: a source plays right after each start it gets, and is
    // silent again long before the next one.
    Beatboxer* first = DropWithClips(1, 2);
    const int firstDrop = static_cast<int>(world.TickCount());
    Step();
    ASSERT_EQ(loopStarts.size(), 1u);
    EXPECT_EQ(loopStarts[0], firstDrop + 1)
        << "a silent stage starts at once, within the first performer's start";
    Steps(1.0f);
    Beatboxer* second = DropWithClips(2, 5);
    const int secondDrop = static_cast<int>(world.TickCount());
    Steps(4.8f * 3);

    // An assertion rather than an expectation, because the comparisons below index the list up to
    // 3.
    ASSERT_GE(loopStarts.size(), 4u);
    // 4.8 s at 0.05 s a tick is 96 ticks, for the first loop as for the others.
    for (std::size_t i = 1; i < loopStarts.size(); ++i)
        EXPECT_EQ(loopStarts[i] - loopStarts[i - 1], 96) << "loop " << i;
    const auto& a = starts[first];
    const auto& b = starts[second];
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(a, (std::vector<Start>{
                     {loopStarts[0], 1}, {loopStarts[1], 2}, {loopStarts[2], 1}, {loopStarts[3], 2}}));
    EXPECT_EQ(b, (std::vector<Start>{{loopStarts[1], 1}, {loopStarts[2], 2}, {loopStarts[3], 1}}))
        << "the second performer's first loop starts on the first one's second";
    // With the drop at tick 21 and the start at tick 97 this is 76 ticks, or 3.8 s.
    const float silent = static_cast<float>(b[0].tick - secondDrop) * DT;
    EXPECT_NEAR(silent, 3.8f, 2 * DT) << "dropped 1 s into a 4.8 s loop, it waits out the rest of it";
}

TEST_F(BeatboxerInTimeTest, AClipThatIsNotOneLoopOfTheStageIsNamedOnce) {
    test::TempFolder dir{"audio"};
    const std::string path = (dir / "Long_Loop.wav").string();
    // A second long, on a stage whose loop lasts 16 beats at 200 a minute: 4.8 s.
    ASSERT_TRUE(
        test::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000, test::Sine(220, 48000)));
    const AudioClip* clip = engine->Clips().Get(path);
    // Opened after the clip has been loaded, so the list compared below holds what the performers
    // cause and not what loading may have written.
    LogCapture log;
    // Two performers get the same clip one after the other, and the expected list still has a
    // single line: the warning goes with the clip, not with each performer that uses it.
    for (int guy : {1, 2}) {
        Beatboxer* b = DropOn(Icon(guy), Guy(guy));
        b->loop_1 = clip;
        b->loop_2 = &loop2Clip;
        // Ten ticks each, 20 in all, end well inside the first 96-tick loop, so the second loop
        // has not begun when the log is read.
        Steps(0.5);
    }
    const std::string warning =
        "AudioClip => \"" + path + "\" is 1.000 s long, a loop of its stage 4.800 s; it is not one loop long";
    EXPECT_EQ(log.Texts(LogLevel::WARNING), std::vector<std::string>{warning});
}

TEST_F(BeatboxerInTimeTest, LoopOneFadesOutOverAFifthOfASecondWhenLoopTwoBegins) {
    Beatboxer* b = DropWithClips(1, 2);
    AudioClip longClip{"Long", 48000};
    // Two channels of six seconds at 48000 frames a second. A clip that ended before the 4.8 s
    // loop did would leave source 1 silent at the change, with no fade to observe.
    AudioClip::FillStereo(longClip, std::vector<float>(2 * 48000 * 6, 0.1f));  // longer than a loop
    b->loop_1 = &longClip;
    Step();
    AudioSource* s1 = b->audioSource_1.Get();
    EXPECT_EQ(s1->volume, 1.0f);
    // Stops in the very tick in which the second loop begins, when the fade has just started and
    // the volume lies strictly between 0 and 1. It relies on the rhythm clock running on.
    while (loopStarts.size() < 2)
        Step();
    EXPECT_TRUE(s1->IsPlaying()) << "loop 1 plays on while it fades";
    EXPECT_LT(s1->volume, 1.0f);
    EXPECT_GT(s1->volume, 0.0f);
    // Five ticks, one more than the four that a fade of 0.2 s takes, so the volume must have
    // arrived at exactly 0.
    Steps(0.25f);
    EXPECT_EQ(s1->volume, 0.0f);
    EXPECT_EQ(b->audioSource_2->volume, 1.0f);
}

// A stage whose performers have lost their first audio source.
class BeatboxerOneSourceTest : public BeatboxerInTimeTest {
protected:
    // Repeats the steps of the parent's SetUp() instead of calling it, because the option has to
    // reach Build() and the parent builds the stage without options.
    void SetUp() override {
        EnableAudio();
        stagetest::StageOptions o;
        o.onlySource = 2;
        Build(o);
        world.Tick(DT);
        world.Tick(DT);
        conductor->onStartPlayLoop.Add(this, std::function<void()>([this] {
                                           loopStarts.push_back(static_cast<int>(world.TickCount()));
                                       }));
    }
};

TEST_F(BeatboxerOneSourceTest, ItReportsTheMissingSourceOnceAndPlaysLoopTwoOnEvenLoopsOnly) {
    Beatboxer* b = DropWithClips(1, 4);
    // Checked before any tick has followed the drop, so the error has to be written during the
    // drop itself. The count at the end shows that four loops add no second one.
    EXPECT_EQ(log.Texts(LogLevel::ERROR), (std::vector<std::string>{"Missed AudioSource..."}));
    // 14.6 s is 292 ticks. The fourth loop starts 289 ticks after the drop, so the extra 0.2 s
    // leaves room for its start to be seen.
    Steps(4.8f * 3 + 0.2f);
    ASSERT_EQ(loopStarts.size(), 4u);
    // Loops 1 and 3 belong to the lost source and stay silent; the remaining source keeps its own
    // turns instead of filling in for it.
    EXPECT_EQ(starts[b], (std::vector<Start>{{loopStarts[1], 2}, {loopStarts[3], 2}}));
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
}

TEST_F(BeatboxerTest, TappingTwiceStopsOnceEndsTheMixBeforeTheTapReturnsAndThenOnlyLogs) {
    Beatboxer* b = Perform(1, 3);
    b->animator = AddAnimator(b->GetGameObject());
    int notices = 0;
    bool rhythmStoppedFirst = false;
    stage->onStopAllLoops.Add(this, std::function<void()>([&] {
                                  ++notices;
                                  // Read inside the notice, not after it: this shows that the
                                  // rhythm clock has already stopped when listeners are told that
                                  // the mix has ended.
                                  rhythmStoppedFirst = !conductor->isPlaying;
                              }));
    ASSERT_TRUE(conductor->isPlaying);
    const std::size_t mark = Info().size();
    PointerEventData tap = At({500, 300});
    // The handlers are called directly and no tick runs between them, so everything checked below
    // must happen within the calls. It also keeps the stopped performer alive for the second tap,
    // since its destruction is set for a second later.
    b->OnPointerDown(tap);
    b->OnPointerUp(tap);
    // Press and release at one point are not read as a swipe by the performer, so it is the click
    // that stops it, and "Click on 3" precedes the stop lines.
    b->OnPointerClick(tap);
    EXPECT_EQ(notices, 1) << "the last performer's stop is the end of the mix";
    EXPECT_TRUE(b->animator->IsTriggerSet("idle"));
    EXPECT_TRUE(rhythmStoppedFirst);
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    b->OnPointerDown(tap);
    b->OnPointerUp(tap);
    b->OnPointerClick(tap);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{
                                   "Click on 3",
                                   "Beatboxer() =>  StopPerforming()",
                                   "Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
                                   "Click on 3",
                               }));
}

// Press-to-release movements: how the performer and the stand-alone swipe detector read them.
// The performer's motion follows its loop as it is heard: with a heard delay of 0.1 s (the player's
// calibration; no engine here) each loop's trigger reaches the animator two ticks after the loop starts,
// and a stop in between leaves the late trigger out.
TEST_F(BeatboxerTest, WithAHeardDelayTheLoopTriggersReachTheAnimatorAsTheLoopIsHeard) {
    world.CreateGameObject("PlayerSettings")
        ->AddComponent<quibblo::PlayerSettings>()
        ->SetAudioLatencyOffset(0.1f);
    Beatboxer* b = DropOn(Icon(1), Guy(3));
    b->animator = AddAnimator(b->GetGameObject());
    world.Tick(DT);  // it starts, and the rhythm with its first loop
    ASSERT_TRUE(conductor->isPlaying);
    EXPECT_FALSE(b->animator->IsTriggerSet("loop1"));
    world.Tick(DT);
    EXPECT_FALSE(b->animator->IsTriggerSet("loop1"));
    world.Tick(DT);
    EXPECT_TRUE(b->animator->IsTriggerSet("loop1")) << "0.1 s after the loop started";
    // The second loop starts 4.8 s after the first; the performer is stopped before it is heard.
    while (b->isFirsLoopPlayed)
        world.Tick(DT);
    b->StopPerforming();
    // Four ticks, twice the heard delay: a trigger that had survived the stop would have reached
    // the animator by now.
    Run(0.2f, DT);
    EXPECT_FALSE(b->animator->IsTriggerSet("loop2"));
    EXPECT_TRUE(b->animator->IsTriggerSet("idle"));
}

// The points have y pointing up, so going from y 100 to 70 is down. Moving by (-60, 20) is left,
// as 60 is more than 20. On a tie the vertical direction wins: (10, -10) is down and (-10, 10) is
// up. A movement of nothing is a tie too, which the detector reports as down while the performer
// ignores it.
TEST_F(BeatboxerTest, SwipesAreClassifiedByTheirLargerMovementAndOnlyDownStopsAPerformer) {
    struct Case {
        Vector2 from, to;
        const char* performerLine;  // empty: nothing logged
        bool stops;
        const char* detectorLine;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}, "", false, "Swipe down"},  // a tap
        {{100, 100}, {70, 90}, "Swipe left", false, "Swipe left"},
        {{100, 100}, {110, 70}, "Swipe down", true, "Swipe down"},
        {{100, 100}, {110, 130}, "Swipe up", false, "Swipe up"},
        {{100, 100}, {300, 120}, "Swipe right", false, "Swipe right"},
        {{100, 100}, {40, 120}, "Swipe left", false, "Swipe left"},
        {{100, 100}, {120, 300}, "Swipe up", false, "Swipe up"},
        {{100, 100}, {110, 90}, "Swipe down", true, "Swipe down"},  // as far across as down
        {{100, 100}, {90, 110}, "Swipe up", false, "Swipe up"},
        {{100, 100}, {101, 40}, "Swipe down", true, "Swipe down"},  // no minimum distance
    };
    auto* detector = world.CreateGameObject("SwipeDetection")->AddComponent<quibblo::SwipeDetection>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")");
        // A performer of its own for every movement, not tied to the stage.
        GameObject* copy = performerTemplates[0]->Instantiate(world, container, nullptr);
        auto* b = copy->GetComponent<Beatboxer>();
        // The performer's start runs in this tick and makes it active; before that it would ignore
        // a stop.
        world.Tick(DT);
        ASSERT_TRUE(b->active);
        std::size_t mark = Info().size();
        PointerEventData press = At(c.from);
        PointerEventData release = At(c.to);
        b->OnPointerDown(press);
        b->OnPointerUp(release);
        std::vector<std::string> expected;
        // Tests the first character, so an empty string adds no line to the expected ones.
        if (*c.performerLine)
            expected.push_back(c.performerLine);
        if (c.stops) {
            expected.push_back("Beatboxer() =>  StopPerforming()");
            expected.push_back("Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);");
        }
        EXPECT_EQ(InfoSince(mark), expected);
        EXPECT_EQ(b->active, !c.stops);

        // Marked anew, so the detector's line is compared apart from what the performer wrote for
        // the same movement.
        mark = Info().size();
        detector->HandleSwipe(c.from, c.to);
        EXPECT_EQ(InfoSince(mark), std::vector<std::string>{c.detectorLine});
        world.Destroy(copy);
    }
}

// The list is walked from its last index to its first, so taking a stopped performer off does not
// shift those still to come. The lines "StopAllLoops 1" and "StopAllLoops 0" carry that index,
// while the number in brackets is the count at the beginning.
TEST_F(BeatboxerTest, StopAllStopsTheLastCreatedFirstAndEndsTheMixOnceAfterTheSecondStop) {
    Beatboxer* first = Perform(1, 2);
    Beatboxer* second = Perform(2, 5);
    std::vector<std::string> stops;
    for (Beatboxer* b : {first, second})
        b->onStopPerforming.Add(this, std::function<void(Beatboxer*)>([&](Beatboxer* who) {
                                    stops.push_back(who->GetGameObject().GetName());
                                }));
    std::vector<std::size_t> noticeAt;  // how many info lines had been written when the notice came
    bool rhythmStopped = false;
    stage->onStopAllLoops.Add(this, std::function<void()>([&] {
                                  noticeAt.push_back(Info().size());
                                  rhythmStopped = !conductor->isPlaying;
                              }));
    const std::size_t mark = Info().size();
    stopAllButton->onClick.Invoke();  // the player presses the stop-all button

    const std::vector<std::string> expected{
        "GameManager => StopAllLoops(2)",
        "GameManager => StopAllLoops 1",
        "Beatboxer() =>  StopPerforming()",
        "Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
        "GameManager => StopAllLoops 0",
        "Beatboxer() =>  StopPerforming()",
        "Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
    };
    EXPECT_EQ(InfoSince(mark), expected);
    // The performers are named after the character they were dropped on, 5 and 2, not after their
    // icons.
    EXPECT_EQ(stops, (std::vector<std::string>{"Beatboxer 5", "Beatboxer 2"}));
    ASSERT_EQ(noticeAt.size(), 1u);
    // Six of the seven expected lines come before the notice: the count, index 1 with its two stop
    // lines, index 0 and the first line of the second stop.
    EXPECT_EQ(noticeAt[0], mark + 6) << "raised inside the second stop, before its destroy line";
    EXPECT_TRUE(rhythmStopped);
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    EXPECT_TRUE(blockImage->GetGameObject().ActiveSelf()) << "the button is covered again";
}

TEST_F(BeatboxerTest, StopAllWithoutPerformersWritesTheCountOnlyAndRaisesNoNotice) {
    int notices = 0;
    stage->onStopAllLoops.Add(this, std::function<void()>([&] { ++notices; }));
    const std::size_t mark = Info().size();
    stage->StopAllLoops();
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{"GameManager => StopAllLoops(0)"}));
    EXPECT_EQ(notices, 0);
}

// The drop puts the performer on the list at once, hence the count of 1, but it becomes active in
// the next tick. Stopping it before that has no effect, and the tick afterwards starts it and the
// rhythm as usual.
TEST_F(BeatboxerTest, APerformerThatHasNotStartedIgnoresStopAllAndStaysOnTheList) {
    Beatboxer* b = DropOn(Icon(1), Guy(6));
    int notices = 0;
    stage->onStopAllLoops.Add(this, std::function<void()>([&] { ++notices; }));
    const std::size_t mark = Info().size();
    stage->StopAllLoops();
    EXPECT_EQ(InfoSince(mark),
              (std::vector<std::string>{"GameManager => StopAllLoops(1)", "GameManager => StopAllLoops 0"}));
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    EXPECT_EQ(notices, 0);
    world.Tick(DT);
    EXPECT_TRUE(b->active);
    EXPECT_TRUE(conductor->isPlaying);
}

// What is left of the performer's character and icon when its slide ends.
struct SlideEndCase {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores,
    // so it must have no spaces.
    const char* name;
    bool characterGone;
    bool iconGone;
    // The info lines expected once the slide is over, in order: the icon's line comes first, then
    // the character's.
    std::vector<std::string> lines;
};

class BeatboxerSlideEndTest : public BeatboxerTest, public ::testing::WithParamInterface<SlideEndCase> {};

// Time is counted from the stop: at 0.25 s the performer is still sliding, at 0.4 s it is at the
// bottom and has given back the icon and the character, at 0.9 s it still exists and at 1.05 s it
// is gone.
TEST_P(BeatboxerSlideEndTest, GivesBackWhatIsStillThereOneFrameAfterTheSlideAndGoesASecondAfterTheStop) {
    const SlideEndCase& c = GetParam();
    Beatboxer* b = Perform(1, 3);
    IdleGuy* guy = Guy(3);
    LoopIcon* icon = Icon(1);
    // Tells whether the performer still exists after its destruction, when the plain pointer b may
    // no longer be used.
    Ref<Beatboxer> handle(b);
    b->StopPerforming();
    if (c.characterGone)
        world.Destroy(&guy->GetGameObject());
    if (c.iconGone)
        world.Destroy(&icon->GetGameObject());
    // Taken after the stop and the removals, so that their own lines do not count as part of the
    // slide.
    const std::size_t mark = Info().size();

    Run(0.25f, DT);
    EXPECT_TRUE(InfoSince(mark).empty()) << "still sliding";
    EXPECT_LT(b->GetTransform().anchoredPosition.y, guy ? 500.0f : 0.0f);
    Run(0.15f, DT);
    EXPECT_EQ(b->GetTransform().anchoredPosition.y, -2000) << "off the bottom of the screen";
    EXPECT_EQ(InfoSince(mark), c.lines);
    // The plain pointers to the icon and the character are followed just in the cases that left
    // those objects in place.
    if (!c.iconGone) {
        EXPECT_TRUE(icon->enable);
    }
    if (!c.characterGone) {
        EXPECT_TRUE(guy->isShown);
        EXPECT_TRUE(guy->image->IsEnabled());
    }
    Run(0.5f, DT);
    EXPECT_TRUE(handle) << "alive until a second after the stop";
    Run(0.15f, DT);
    EXPECT_FALSE(handle);
    if (!c.characterGone) {
        EXPECT_EQ(guy->GetTransform().anchoredPosition, guy->PerformingPosition()) << "risen back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slide, BeatboxerSlideEndTest,
    ::testing::Values(
        SlideEndCase{"BothThere", false, false, {"LoopIcon 1  =>  Enable()", "RiseUp()3"}},
        SlideEndCase{"CharacterGone", true, false, {"LoopIcon 1  =>  Enable()", "selectedIdleGuy == NULL"}},
        SlideEndCase{"IconGone",
                     false,
                     true,
                     {"Beatboxer() =>  StopPerforming() => selectedLoopIcon == NULL", "RiseUp()3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// At 100 beats a minute, 16 beats take 16 * 60 / 100 = 9.6 s, or 192 ticks. One start is expected
// up to tick 191 and the second by tick 193. The 400 ticks after that are longer than two such
// loops, so a repeat would show.
TEST_F(BeatboxerInTimeTest, StartPlayALoopPlaysTheTwoLoopsOnceEachByThePerformersOwnTempo) {
    // A performer on its own, not tied to the rhythm clock.
    GameObject* copy = performerTemplates[0]->Instantiate(world, container, nullptr);
    auto* b = copy->GetComponent<Beatboxer>();
    b->loop_1 = &loop1Clip;
    b->loop_2 = &loop2Clip;
    b->tempo = 100;  // 9.6 s for 16 beats
    watched.push_back(b);
    Step();
    ASSERT_TRUE(starts[b].empty());
    b->StartPlayALoop_1();
    // Looks at the sources without a tick, so the first start is recorded under the current tick,
    // which is also the one the 9.6 s are measured from.
    Observe();
    const int started = static_cast<int>(world.TickCount());
    Steps(9.55f);
    EXPECT_EQ(starts[b], (std::vector<Start>{{started, 1}}));
    Steps(0.1f);
    ASSERT_EQ(starts[b].size(), 2u);
    EXPECT_EQ(starts[b][1].loop, 2);
    // A tolerance of one and a half ticks accepts a change that comes one tick early or late
    // through rounding, but not two.
    EXPECT_NEAR(static_cast<float>(starts[b][1].tick - started) * DT, 9.6f, 1.5f * DT);
    Steps(20);
    EXPECT_EQ(starts[b].size(), 2u) << "once each";
}

}  // namespace

namespace {

// A performer dropped while the rhythm runs shows its wait ring, full and at 0 beats the moment its first
// loop is heard: the ring follows the mix as heard, HeardDelay (here the player's 0.1 s) after each tick.
TEST_F(BeatboxerTest, TheWaitRingFillsToTheMomentTheJoiningLoopIsHeard) {
    world.CreateGameObject("PlayerSettings")
        ->AddComponent<quibblo::PlayerSettings>()
        ->SetAudioLatencyOffset(0.1f);
    Perform(1, 2);  // starts the rhythm: loop 0 at this tick
    ASSERT_TRUE(conductor->isPlaying);
    const double loopStart = world.GameTime();
    const double loop = 4.8, beat = 0.3;
    Run(1.0f, DT);
    Beatboxer* b = DropOn(Icon(2), Guy(4));
    platform::GameObject* indicator = world.CreateGameObject("Wait");
    b->waitIndicator = indicator;
    b->waitRing = indicator->AddComponent<platform::Image>();
    b->waitBeats = indicator->AddComponent<platform::Text>();
    world.Tick(DT);  // its start: the rhythm runs, so it waits
    ASSERT_TRUE(b->IsWaiting());
    EXPECT_TRUE(indicator->ActiveSelf());
    const double heardJoin = loopStart + loop + 0.1;
    for (float wait : {0.0f, 1.5f, 2.0f}) {
        Run(wait, DT);
        const double left = heardJoin - world.GameTime();
        SCOPED_TRACE(left);
        ASSERT_GT(left, 0);
        EXPECT_NEAR(b->waitRing->fillAmount, 1 - left / loop, 1e-4);
        EXPECT_EQ(b->waitBeats->GetText(), std::to_string(static_cast<int>(std::ceil(left / beat - 1e-6))));
    }
    while (world.GameTime() + 1e-6 < loopStart + loop)
        world.Tick(DT);
    EXPECT_TRUE(b->isFirsLoopPlayed) << "joined on the boundary";
    EXPECT_TRUE(b->IsWaiting()) << "not heard yet";
    Run(0.1f, DT);
    EXPECT_FALSE(b->IsWaiting());
    EXPECT_FALSE(indicator->ActiveSelf()) << "gone once its loop is heard";
}

}  // namespace
