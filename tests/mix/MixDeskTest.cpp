// Mute and solo on a stage: who is heard, what the badges show, and what the desk tells a recording.
#include "mix/MixDesk.h"

#include <gtest/gtest.h>

#include "mix/MuteBadge.h"
#include "platform/audio/AudioSource.h"
#include "stage/StageFixture.h"

namespace {

using quibblo::Beatboxer;
using quibblo::MixDesk;
using quibblo::MuteBadge;
using Look = quibblo::MuteBadge::Look;

constexpr float DT = 1.0f / 240;

class MixDeskTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        EnableAudio();
        stagetest::StageOptions o;
        o.performerTemplates = 4;
        o.iconIds = {1, 2, 3, 4};
        o.tempo = 120;  // a loop of 8 s
        Build(o);
        desk = stageObject->AddComponent<MixDesk>();
        desk->onMuteChanged.Add(this, [this](Beatboxer* b, bool muted) {
            told.push_back(std::string(muted ? "mute " : "unmute ") + b->GetGameObject().GetName());
        });
        desk->onSoloChanged.Add(this, [this](Beatboxer* b) {
            told.push_back(b ? "solo " + b->GetGameObject().GetName() : std::string("unsolo"));
        });
        Run(1, DT);
    }
    Beatboxer* Drop(int icon, int guy) {
        Beatboxer* b = DropOn(Icon(icon), Guy(guy));
        b->loop_1 = &loop1Clip;
        b->loop_2 = &loop2Clip;
        Ticks(1, DT);
        return b;
    }
    /// A badge under the performer, as the templates carry one.
    MuteBadge* AddBadge(Beatboxer& b) {
        platform::GameObject* g = world.CreateGameObject("MuteBadge", &b.GetGameObject());
        auto* icon = g->AddComponent<platform::Image>();
        auto* badge = g->AddComponent<MuteBadge>();
        badge->icon = icon;
        Ticks(1, DT);
        return badge;
    }
    static bool Silent(const Beatboxer& b) { return b.audioSource_1->mute && b.audioSource_2->mute; }
    void Click(MuteBadge& badge) {
        auto data = At({0, 0});
        badge.OnPointerDown(data);
        Ticks(1, DT);
        badge.OnPointerUp(data);
        badge.OnPointerClick(data);
    }

    MixDesk* desk = nullptr;
    std::vector<std::string> told;
};

TEST_F(MixDeskTest, AMutedPerformerKeepsItsBeatWithItsVoiceGone) {
    Beatboxer* a = Drop(1, 1);
    Beatboxer* b = Drop(2, 2);
    desk->SetMuted(*a, true);
    EXPECT_TRUE(Silent(*a));
    EXPECT_FALSE(Silent(*b));
    EXPECT_FALSE(desk->IsHeard(*a));
    Run(8, DT);  // a loop boundary: the muted performer goes on to its loop 2 with the others
    EXPECT_TRUE(a->active);
    EXPECT_FALSE(a->isFirsLoopPlayed);
    EXPECT_TRUE(a->audioSource_2->IsPlaying());
    desk->SetMuted(*a, true);  // already muted: nothing to tell
    desk->SetMuted(*a, false);
    EXPECT_FALSE(Silent(*a));
    EXPECT_EQ(told, (std::vector<std::string>{"mute Beatboxer 1", "unmute Beatboxer 1"}));
}

TEST_F(MixDeskTest, ASoloSilencesEveryoneElseEvenLaterArrivalsUntilItEnds) {
    Beatboxer* a = Drop(1, 1);
    Beatboxer* b = Drop(2, 2);
    Beatboxer* c = Drop(3, 3);
    desk->SetMuted(*a, true);
    desk->SetMuted(*b, true);
    desk->Solo(b);  // a muted performer is unmuted by its solo
    EXPECT_EQ(desk->Soloist(), b);
    EXPECT_TRUE(Silent(*a));
    EXPECT_FALSE(Silent(*b));
    EXPECT_TRUE(Silent(*c));
    Beatboxer* d = Drop(4, 4);
    EXPECT_TRUE(Silent(*d)) << "a performer dropped during a solo joins silenced";
    EXPECT_FALSE(desk->OthersHeard());
    desk->Solo(nullptr);
    EXPECT_TRUE(Silent(*a)) << "muted before the solo, muted after it";
    EXPECT_FALSE(Silent(*b));
    EXPECT_FALSE(Silent(*c));
    EXPECT_FALSE(Silent(*d));
    EXPECT_EQ(told, (std::vector<std::string>{"mute Beatboxer 1", "mute Beatboxer 2", "solo Beatboxer 2",
                                              "unsolo"}));
}

TEST_F(MixDeskTest, WhenTheSoloistStopsEveryoneComesBack) {
    Beatboxer* a = Drop(1, 1);
    Beatboxer* b = Drop(2, 2);
    desk->Solo(b);
    told.clear();
    b->StopPerforming();
    EXPECT_EQ(desk->Soloist(), nullptr);
    EXPECT_FALSE(Silent(*a));
    EXPECT_TRUE(told.empty()) << "the stop is what a recording keeps, not a solo's end";
    desk->Solo(b);  // a stopping performer cannot be soloed
    EXPECT_EQ(desk->Soloist(), nullptr);
}

TEST_F(MixDeskTest, TheBadgeMutesOnATapSolosOnAHeldPressAndGreysItsPerformer) {
    Beatboxer* a = Drop(1, 1);
    Beatboxer* b = Drop(2, 2);
    MuteBadge* badgeA = AddBadge(*a);
    MuteBadge* badgeB = AddBadge(*b);
    EXPECT_EQ(badgeA->GetGameObject().GetName(), "MuteBadge 1");
    auto* body = a->GetGameObject().GetComponent<platform::Image>();

    Click(*badgeA);
    EXPECT_TRUE(desk->IsMuted(*a));
    EXPECT_EQ(badgeA->Shown(), Look::MUTED);
    EXPECT_EQ(body->tint, badgeA->silencedTint);
    EXPECT_EQ(badgeA->GetGameObject().GetComponent<platform::Image>()->tint, platform::Color::White())
        << "the badge itself stays bright";
    Click(*badgeA);
    EXPECT_FALSE(desk->IsMuted(*a));
    EXPECT_EQ(body->tint, platform::Color::White());

    // Held for less than half a second it is a tap; held on, a solo that the release does not undo.
    auto data = At({0, 0});
    badgeB->OnPointerDown(data);
    Run(0.4f, DT);
    EXPECT_EQ(desk->Soloist(), nullptr);
    Run(0.1f, DT);
    EXPECT_EQ(desk->Soloist(), b);
    EXPECT_EQ(badgeB->Shown(), Look::SOLO);
    EXPECT_EQ(badgeA->Shown(), Look::SILENCED);
    badgeB->OnPointerUp(data);
    badgeB->OnPointerClick(data);
    EXPECT_EQ(desk->Soloist(), b);
    Click(*badgeB);  // the soloist's badge tapped again
    EXPECT_EQ(desk->Soloist(), nullptr);
    EXPECT_EQ(badgeA->Shown(), Look::HEARD);

    // A press that slides off the badge solos nothing.
    badgeB->OnPointerDown(data);
    Run(0.2f, DT);
    badgeB->OnPointerExit(data);
    Run(0.5f, DT);
    EXPECT_EQ(desk->Soloist(), nullptr);
    EXPECT_TRUE(a->active && b->active) << "a badge's taps never stop its performer";
}

}  // namespace
