// The stage templates as the game ships them: every stage's loop bar, performers, idle character and
// animation controllers, checked for what the stage's code relies on, then one stage played for a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/PlayerSettings.h"
#include "mix/AutoMixButton.h"
#include "mix/BonusCombos.h"
#include "mix/MixRecorder.h"
#include "mix/RecordButton.h"
#include "mix/SafeModeCut.h"
#include "packs/PackLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/MouthSync.h"
#include "stage/Stage.h"
#include "stage/StopAllLoopButton.h"
#include "support/Files.h"
#include "support/LogCapture.h"

namespace {

using platform::GameObject;
using quibblo::Stage;

platform::AudioEngineSettings Offline() {
    platform::AudioEngineSettings s;
    s.offline = true;
    return s;
}

template <class T>
void CollectComponents(GameObject& g, std::vector<T*>& out) {
    for (T* t : g.GetComponents<T>())
        out.push_back(t);
    for (std::size_t i = 0; i < g.ChildCount(); ++i)
        CollectComponents(*g.GetChild(i), out);
}

template <class T>
std::vector<T*> AllComponents(GameObject& root) {
    std::vector<T*> out;
    CollectComponents(root, out);
    return out;
}

bool IsUnder(const GameObject& g, const GameObject& root) {
    for (const GameObject* p = &g; p; p = p->GetParent())
        if (p == &root)
            return true;
    return false;
}

// The tempo and loop length the music of a stage was written at, read from its note patterns.
struct MusicTiming {
    float tempo = 0;
    float beats = 0;
};
MusicTiming ReadMusicTiming(const std::string& patternFile) {
    MusicTiming t;
    for (const std::string& line : platform::test::ReadLines(patternFile)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "tempo")
            words >> t.tempo;
        else if (word == "beats")
            words >> t.beats;
    }
    return t;
}

bool HasParameter(const platform::AnimatorController& c, const std::string& name,
                  platform::AnimatorParameterType type) {
    int i = c.FindParameter(name);
    return i >= 0 && c.parameters[static_cast<std::size_t>(i)].type == type;
}

// The stage built from the sample stage pack, Coral Cove, run through the same checks as ours: a pack's
// stage is an ordinary stage.
constexpr int PACK_STAGE = 0;

// A World with the sound engine and the asset store of the built game, and a canvas to build under.
class StageContent : public ::testing::TestWithParam<int> {
protected:
    // Declared first so that they outlive the World and everything it holds.
    quibblo::PackLibrary packs;
    platform::AudioEngine engine{Offline()};
    platform::Assets assets{QUIBBLO_BUILD_DIR "/assets", &world};
    platform::World world;
    platform::LogCapture log;
    GameObject* canvas = nullptr;

    StageContent() {
        world.SetService<platform::AudioEngine>(&engine);
        world.SetService<platform::Assets>(&assets);
        world.AddSystem(&engine);
        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<platform::Canvas>();
    }

    std::string StageFile() const { return "templates/stage_" + std::to_string(GetParam()) + ".json"; }

    /// The performers of the stage and, of them, the first voice (the fifth group of our bars, the
    /// seventh performer of the pack).
    std::size_t Performers() const { return GetParam() == PACK_STAGE ? 8 : 20; }
    int FirstVoice() const { return GetParam() == PACK_STAGE ? 7 : 16; }
    std::string MusicFolder() const {
        return GetParam() == PACK_STAGE
                   ? QUIBBLO_SOURCE_DIR "/assets/packs/coral-cove/music"
                   : QUIBBLO_SOURCE_DIR "/assets/music/stage" + std::to_string(GetParam());
    }

    Stage* BuildStage() {
        if (GetParam() == PACK_STAGE && packs.Count() == 0)
            packs.AddPack(QUIBBLO_BUILD_DIR "/packs/coral-cove");
        const platform::Template* t = GetParam() == PACK_STAGE ? packs.StageTemplate(0, assets)
                                                               : assets.Load<platform::Template>(StageFile());
        if (!t)
            return nullptr;
        GameObject* root = t->Instantiate(world, canvas, &assets);
        return root ? root->GetComponent<Stage>() : nullptr;
    }

    std::vector<std::string> Problems() const {
        std::vector<std::string> out = log.Texts(platform::LogLevel::ERROR);
        for (const std::string& w : log.Texts(platform::LogLevel::WARNING))
            out.push_back(w);
        return out;
    }
};

TEST_P(StageContent, BuildsWithoutErrorsAndHasTheNamedParts) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    GameObject& root = stage->GetGameObject();

    EXPECT_NE(root.GetComponent<quibblo::Conductor>(), nullptr);
    ASSERT_TRUE(stage->exitButton);
    EXPECT_EQ(stage->exitButton->GetGameObject().GetName(), "ExitButton");
    ASSERT_TRUE(stage->stopAllLoopButton);
    EXPECT_EQ(stage->stopAllLoopButton->GetGameObject().GetName(), "StopAllLoopButton");
    EXPECT_NE(stage->stopAllLoopButton->GetGameObject().GetComponent<platform::Button>(), nullptr);
    ASSERT_TRUE(stage->stopAllLoopButton->beatIndicator);
    EXPECT_EQ(stage->stopAllLoopButton->beatIndicator->type, platform::Image::Type::FILLED);
    EXPECT_EQ(stage->stopAllLoopButton->beatIndicator->fillMethod, platform::Image::FillMethod::RADIAL360);
    ASSERT_TRUE(stage->stopAllLoopButton->blockImage);
    // The cover must take the pointer itself: under the button it would pass the click on to it.
    const GameObject& block = stage->stopAllLoopButton->blockImage->GetGameObject();
    EXPECT_TRUE(stage->stopAllLoopButton->blockImage->raycastTarget);
    EXPECT_FALSE(IsUnder(block, stage->stopAllLoopButton->GetGameObject()));

    ASSERT_TRUE(stage->guysContainer);
    ASSERT_NE(stage->idleGuyPrefab, nullptr);
    ASSERT_TRUE(stage->bgImage);
    EXPECT_GE(stage->bgSprites.size(), 2u);
    for (const platform::Sprite* s : stage->bgSprites)
        EXPECT_NE(s, nullptr);
    EXPECT_EQ(stage->totalGuys, 7);
}

TEST_P(StageContent, TempoMatchesTheStagesMusic) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    MusicTiming music = ReadMusicTiming(MusicFolder() + "/p01_loop1.txt");
    ASSERT_GT(music.tempo, 0);
    EXPECT_EQ(stage->tempo, music.tempo);
    EXPECT_EQ(stage->beatsPerLoop, music.beats);
}

TEST_P(StageContent, EveryLoopIconHasItsPerformerAndEveryPerformerAnIcon) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    const int stageNumber = GetParam();
    ASSERT_EQ(stage->beatboxerPrefabs.size(), Performers());

    std::set<int> ids;
    int horrorIcons = 0;
    for (quibblo::LoopIcon* icon : AllComponents<quibblo::LoopIcon>(stage->GetGameObject())) {
        SCOPED_TRACE("LoopIcon " + std::to_string(icon->ID));
        EXPECT_EQ(icon->GetGameObject().GetName(), "LoopIcon " + std::to_string(icon->ID));
        EXPECT_TRUE(ids.insert(icon->ID).second) << "two icons with one ID";
        ASSERT_TRUE(icon->icon);
        EXPECT_EQ(&icon->icon->GetGameObject(), &icon->GetGameObject());
        EXPECT_TRUE(icon->icon->raycastTarget);
        EXPECT_TRUE(icon->enable);
        EXPECT_NE(icon->enableColor, icon->disableColor);
        if (icon->ID == Stage::HORROR_ICON_ID) {
            ++horrorIcons;
            continue;
        }
        EXPECT_NE(stage->GetBeatboxerPrefabByID(icon->ID), nullptr);
    }
    for (int id = 1; id <= static_cast<int>(stage->beatboxerPrefabs.size()); ++id)
        EXPECT_TRUE(ids.count(id)) << "performer " << id << " has no icon";

    // The horror stage ties its 20th performer to its horror icon; our others offer the switch to it, and
    // a pack's stage, which horror mode would leave for ours, does not.
    if (stageNumber == PACK_STAGE) {
        EXPECT_EQ(horrorIcons, 0);
        EXPECT_FALSE(stage->horrorLoopIcon);
    } else if (stageNumber == 2) {
        EXPECT_EQ(horrorIcons, 0);
        ASSERT_TRUE(stage->horrorLoopIcon);
        EXPECT_EQ(stage->horrorLoopIcon->ID, Stage::HORROR_BEATBOXER_ID);
    } else {
        EXPECT_EQ(horrorIcons, 1);
        EXPECT_FALSE(stage->horrorLoopIcon);
    }
}

TEST_P(StageContent, EveryPerformerSingsTwoLoopsOfExactlyOneLoopWithItsMouth) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    const double loopSeconds = stage->beatsPerLoop * 60.0 / stage->tempo;
    const auto loopFrames = static_cast<std::int64_t>(std::llround(loopSeconds * engine.SampleRate()));

    const platform::Template* idle = stage->idleGuyPrefab;
    ASSERT_NE(idle, nullptr);
    GameObject* idleCopy = idle->Instantiate(world, stage->guysContainer.Get(), &assets);
    ASSERT_NE(idleCopy, nullptr);

    struct Played {
        const platform::AudioClip* clip;
        const quibblo::Envelope* envelope;
        std::string where;
    };
    std::vector<Played> played;
    std::set<const platform::AudioClip*> clips;
    for (std::size_t i = 0; i < stage->beatboxerPrefabs.size(); ++i) {
        SCOPED_TRACE("performer " + std::to_string(i + 1));
        const platform::Template* t = stage->beatboxerPrefabs[i];
        ASSERT_NE(t, nullptr);
        GameObject* copy = t->Instantiate(world, stage->guysContainer.Get(), &assets);
        ASSERT_NE(copy, nullptr);
        auto* b = copy->GetComponent<quibblo::Beatboxer>();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->audioSource_1);
        ASSERT_TRUE(b->audioSource_2);
        EXPECT_NE(b->audioSource_1.Get(), b->audioSource_2.Get());
        for (const platform::AudioSource* s : {b->audioSource_1.Get(), b->audioSource_2.Get()}) {
            // The performer starts each loop itself, on the rhythm clock's loop starts.
            EXPECT_FALSE(s->playOnAwake);
            EXPECT_FALSE(s->loop);
            ASSERT_NE(s->outputAudioMixerGroup, nullptr);
            EXPECT_EQ(s->outputAudioMixerGroup->Name(), "Loops");
        }
        ASSERT_NE(b->loop_1, nullptr);
        ASSERT_NE(b->loop_2, nullptr);
        EXPECT_NE(b->loop_1->Resolve(), b->loop_2->Resolve());
        EXPECT_TRUE(clips.insert(b->loop_1->Resolve()).second) << "a loop shared with another performer";
        EXPECT_TRUE(clips.insert(b->loop_2->Resolve()).second) << "a loop shared with another performer";

        // The mouth follows the performer's own two sources with the envelopes of its own two loops.
        auto* mouth = copy->GetComponentInChildren<quibblo::MouthSync>();
        ASSERT_NE(mouth, nullptr);
        EXPECT_EQ(mouth->audioSource_1.Get(), b->audioSource_1.Get());
        EXPECT_EQ(mouth->audioSource_2.Get(), b->audioSource_2.Get());
        EXPECT_TRUE(mouth->mouthOpen);
        EXPECT_TRUE(mouth->mouthClosed);
        ASSERT_NE(mouth->envelope_1, nullptr);
        ASSERT_NE(mouth->envelope_2, nullptr);
        played.push_back({b->loop_1, mouth->envelope_1, copy->GetPath() + " loop 1"});
        played.push_back({b->loop_2, mouth->envelope_2, copy->GetPath() + " loop 2"});

        // Taps and swipes reach it, and it stands where the character it replaces stood.
        bool raycast = false;
        for (platform::Image* image : AllComponents<platform::Image>(*copy))
            raycast = raycast || image->raycastTarget;
        EXPECT_TRUE(raycast);
        const platform::RectTransform& rt = copy->GetTransform();
        EXPECT_EQ(rt.anchorMin, (platform::Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rt.anchorMax, (platform::Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rt.pivot, idleCopy->GetTransform().pivot);
        EXPECT_EQ(rt.sizeDelta, idleCopy->GetTransform().sizeDelta);

        ASSERT_TRUE(b->animator);
        ASSERT_NE(b->animator->controller, nullptr);
        for (const char* trigger : {"loop1", "loop2", "idle"})
            EXPECT_TRUE(
                HasParameter(*b->animator->controller, trigger, platform::AnimatorParameterType::TRIGGER))
                << trigger;
    }

    engine.Clips().WaitAll();
    for (const Played& p : played) {
        SCOPED_TRACE(p.where);
        ASSERT_TRUE(p.clip->IsReady());
        EXPECT_EQ(p.clip->Error(), "");
        EXPECT_EQ(p.clip->Frames(), loopFrames);
        EXPECT_EQ(p.envelope->loopSamples, loopFrames);
        EXPECT_EQ(p.envelope->values.size(),
                  static_cast<std::size_t>(std::ceil(loopSeconds * p.envelope->frameRate - 1e-9)));
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Each of our stages has at least three combos of distinct, reachable performers, each with its own bonus
// loop of one loop of the stage, the die that fills the stage and the record button; a pack's stage has
// the die and the record button, whose mixes name the pack, and none of our combos.
TEST_P(StageContent, EveryComboHasItsPerformersAndABonusLoopOfOneLoop) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage->GetGameObject().GetComponentInChildren<quibblo::AutoMixButton>(), nullptr);
    auto* bonus = stage->GetComponent<quibblo::BonusCombos>();
    ASSERT_NE(bonus, nullptr);
    ASSERT_TRUE(bonus->bonusSource);
    EXPECT_TRUE(bonus->celebration);
    EXPECT_TRUE(bonus->celebrationText);
    if (GetParam() == PACK_STAGE) {
        EXPECT_TRUE(bonus->combos.empty());
        const auto* record = stage->GetGameObject().GetComponentInChildren<quibblo::RecordButton>();
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->GetGameObject().ActiveInHierarchy());
        ASSERT_TRUE(record->recorder);
        EXPECT_EQ(record->recorder->packId, "coral-cove");
        EXPECT_EQ(record->recorder->stageName, "Coral Cove");
        return;
    }
    EXPECT_NE(stage->GetGameObject().GetComponentInChildren<quibblo::RecordButton>(), nullptr);
    EXPECT_GE(bonus->combos.size(), 3u);
    std::set<std::set<int>> sets;
    std::set<const platform::AudioClip*> loops;
    const double loopSeconds = 60.0 / stage->tempo * stage->beatsPerLoop;
    for (const quibblo::BonusCombo& combo : bonus->combos) {
        SCOPED_TRACE(combo.name);
        EXPECT_FALSE(combo.name.empty());
        const std::set<int> ids(combo.performers.begin(), combo.performers.end());
        EXPECT_EQ(ids.size(), combo.performers.size()) << "a performer twice";
        EXPECT_GE(ids.size(), 2u);
        EXPECT_LE(static_cast<int>(ids.size()), stage->totalGuys);
        EXPECT_TRUE(sets.insert(ids).second) << "two combos of the same performers";
        for (int id : ids) {
            if (stage->horrorLoopIcon) {
                EXPECT_NE(id, stage->horrorLoopIcon->ID) << "the horror icon rebuilds the stage";
            }
            EXPECT_NE(stage->GetBeatboxerPrefabByID(id), nullptr) << "performer " << id;
        }
        ASSERT_NE(combo.loop, nullptr);
        EXPECT_TRUE(loops.insert(combo.loop).second) << "a bonus loop shared";
        engine.Clips().WaitAll();
        EXPECT_NEAR(combo.loop->Length(), loopSeconds, 1e-3);
    }
}

TEST_P(StageContent, IdleCharacterAnswersThePointerAndHasItsAnimations) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    GameObject* copy = stage->idleGuyPrefab->Instantiate(world, stage->guysContainer.Get(), &assets);
    ASSERT_NE(copy, nullptr);
    auto* guy = copy->GetComponent<quibblo::IdleGuy>();
    ASSERT_NE(guy, nullptr);
    // Drops onto a character depend on its pointer-enter event from the first frame on.
    EXPECT_TRUE(guy->isShown);
    EXPECT_EQ(guy->state, quibblo::IdleGuy::State::IDLE);
    ASSERT_TRUE(guy->image);
    EXPECT_TRUE(guy->image->raycastTarget);
    ASSERT_TRUE(guy->animator);
    const platform::AnimatorController* c = guy->animator->controller;
    ASSERT_NE(c, nullptr);
    for (const char* trigger : {"LookAround", "Blink_1", "Blink_2"})
        EXPECT_TRUE(HasParameter(*c, trigger, platform::AnimatorParameterType::TRIGGER)) << trigger;
    EXPECT_TRUE(HasParameter(*c, "HighLight", platform::AnimatorParameterType::BOOL));
    // Only the body catches the pointer: a second target would give enter and exit inside one character.
    int targets = 0;
    for (platform::Image* image : AllComponents<platform::Image>(*copy))
        targets += image->raycastTarget ? 1 : 0;
    EXPECT_EQ(targets, 1);
}

// Every motion the code can ask for, played on a character of the stage: each clip's targets exist.
TEST_P(StageContent, EveryAnimationFindsWhatItMoves) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    std::vector<std::pair<const platform::Template*, std::vector<std::string>>> cases;
    cases.push_back({stage->idleGuyPrefab, {"LookAround", "Blink_1", "Blink_2"}});
    for (const platform::Template* t : stage->beatboxerPrefabs)
        cases.push_back({t, {"loop1", "loop2", "idle"}});
    for (const auto& [t, triggers] : cases) {
        GameObject* copy = t->Instantiate(world, stage->guysContainer.Get(), &assets);
        ASSERT_NE(copy, nullptr);
        platform::Animator* animator = copy->GetComponent<platform::Animator>();
        ASSERT_NE(animator, nullptr);
        const std::string start = animator->CurrentStateName();
        for (const std::string& trigger : triggers) {
            animator->SetTrigger(trigger);
            animator->Advance(0.05f);
            EXPECT_FALSE(animator->IsTriggerSet(trigger)) << copy->GetPath() << ": " << trigger << " taken";
            animator->Advance(2.0f);
        }
        if (animator->HasParameter("HighLight")) {
            animator->SetBool("HighLight", true);
            animator->Advance(0.5f);
            EXPECT_EQ(animator->CurrentStateName(), "HighLight");
            animator->SetBool("HighLight", false);
            animator->Advance(0.5f);
            EXPECT_EQ(animator->CurrentStateName(), start);
        }
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A player's first mix: the row rises, a loop is dropped on the middle character, and the performer
// sings through its first loop and into its second, mouth moving, while the beat indicator fills.
TEST_P(StageContent, ADroppedLoopPlaysInTimeWithItsMouthAndTheBeatIndicator) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    const float dt = 1.0f / 240.0f;
    for (int i = 0; i < 240; ++i)
        world.Tick(dt);
    ASSERT_EQ(stage->idleGuyList.size(), 7u);
    quibblo::IdleGuy* guy = stage->idleGuyList[3].Get();
    ASSERT_NE(guy, nullptr);
    EXPECT_EQ(guy->GetTransform().anchoredPosition, guy->PerformingPosition());

    quibblo::LoopIcon* icon = nullptr;
    for (quibblo::LoopIcon* i : AllComponents<quibblo::LoopIcon>(stage->GetGameObject()))
        if (i->ID == FirstVoice())
            icon = i;
    ASSERT_NE(icon, nullptr);
    stage->SetDraggingLoopUI(icon);
    stage->HandlePointerEnter_IdleGuy(guy);
    stage->HandleEndDrag_LoopIcon();
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    quibblo::Beatboxer* performer = stage->currentBeatboxers[0].Get();
    auto* mouth = performer->GetGameObject().GetComponentInChildren<quibblo::MouthSync>();
    ASSERT_NE(mouth, nullptr);
    platform::Image* indicator = stage->stopAllLoopButton->beatIndicator.Get();

    const double loopSeconds = stage->beatsPerLoop * 60.0 / stage->tempo;
    const int loopTicks = static_cast<int>(std::lround(loopSeconds / dt));
    int openTicks = 0;
    float fullest = 0;
    for (int i = 0; i < loopTicks + 240; ++i) {
        world.Tick(dt);
        openTicks += mouth->IsOpen() ? 1 : 0;
        fullest = std::max(fullest, indicator->fillAmount);
    }
    EXPECT_TRUE(performer->active);
    EXPECT_TRUE(stage->conductor->isPlaying);
    EXPECT_FALSE(stage->stopAllLoopButton->blockImage->GetGameObject().ActiveSelf());
    EXPECT_GT(fullest, 0.95f);
    // A voice sings for a good part of its loop and breathes in between.
    EXPECT_GT(openTicks, loopTicks / 10);
    EXPECT_LT(openTicks, loopTicks + 240);
    EXPECT_TRUE(performer->audioSource_2->IsPlaying());
    EXPECT_EQ(Problems(), std::vector<std::string>{});

    // The stop fades the sound out in 0.2 s, and the mouth with it, before the performer goes.
    platform::Ref<quibblo::MouthSync> stopping(mouth);
    stage->StopAllLoops();
    EXPECT_FALSE(stage->conductor->isPlaying);
    for (int i = 0; i < 60; ++i)
        world.Tick(dt);
    ASSERT_TRUE(stopping);
    EXPECT_FALSE(stopping->IsOpen());
    EXPECT_FLOAT_EQ(stopping->Loudness(), 0);
    for (int i = 0; i < 480; ++i)
        world.Tick(dt);
    EXPECT_FALSE(stopping);
}

// Safe mode, as the age gate sets it for a child: no stage shows a horror icon (the horror icon and its
// plate on stages 1 and 4, the horror performer's icon on stage 2), so horror mode cannot start; every
// other icon stays and plays. Without safe mode they are all there.
TEST_P(StageContent, SafeModeTakesEveryHorrorIconOffTheStageAndKeepsTheRest) {
    for (const bool safe : {false, true}) {
        SCOPED_TRACE(safe ? "safe mode" : "no safe mode");
        platform::PreferenceStore::Of(world).SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, safe ? 1 : 0);
        Stage* stage = BuildStage();
        ASSERT_NE(stage, nullptr);
        GameObject& root = stage->GetGameObject();
        int shown = 0, horrorShown = 0;
        for (quibblo::LoopIcon* icon : AllComponents<quibblo::LoopIcon>(root)) {
            const bool horror = icon->ID == Stage::HORROR_ICON_ID || icon == stage->horrorLoopIcon.Get();
            const bool active = icon->GetGameObject().ActiveInHierarchy();
            (horror ? horrorShown : shown) += active ? 1 : 0;
            // A kept mix is cut by its stage's number alone: the same icons must be the horror ones.
            EXPECT_EQ(Stage::IsHorrorIcon(*icon), horror) << icon->ID;
            if (GetParam() != PACK_STAGE) {
                EXPECT_EQ(quibblo::SafeModeCut::IsHorrorIcon(GetParam(), icon->ID), horror) << icon->ID;
            }
        }
        // Stage 2's horror performer has an icon of its own; the sample pack has eight and no horror.
        const bool pack = GetParam() == PACK_STAGE;
        EXPECT_EQ(shown, pack ? 8 : GetParam() == 2 ? 19 : 20) << "every performer's icon but the horror one";
        EXPECT_EQ(horrorShown, safe || pack ? 0 : 1);
        if (GameObject* plate = root.Find("LoopBar/HorrorPlate")) {
            EXPECT_EQ(plate->ActiveInHierarchy(), !safe) << "the horror icon's empty plate goes with it";
        }
        EXPECT_EQ(Problems(), std::vector<std::string>{});
        world.Destroy(&root);
        world.Tick(1.0f / 240.0f);
    }
}

// The stage that horror mode rebuilds, set up as the game manager does after a horror icon was dropped
// on character 5: its horror performer takes that character's place and its icon is greyed out.
class HorrorStageContent : public StageContent {};

TEST_P(HorrorStageContent, TheHorrorPerformerTakesTheChosenCharactersPlace) {
    Stage* stage = BuildStage();
    ASSERT_NE(stage, nullptr);
    stage->SetUp(5);
    world.Tick(1.0f / 240.0f);
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    quibblo::Beatboxer* performer = stage->currentBeatboxers[0].Get();
    ASSERT_NE(performer, nullptr);
    quibblo::IdleGuy* guy = stage->idleGuyList.at(4).Get();
    EXPECT_FALSE(guy->isShown);
    EXPECT_EQ(performer->GetTransform().anchoredPosition, guy->PerformingPosition());
    EXPECT_EQ(performer->loop_1, stage->GetBeatboxerPrefabByID(Stage::HORROR_BEATBOXER_ID)
                                     ->Instantiate(world, canvas, &assets)
                                     ->GetComponent<quibblo::Beatboxer>()
                                     ->loop_1);
    ASSERT_TRUE(stage->horrorLoopIcon);
    EXPECT_FALSE(stage->horrorLoopIcon->enable);
    // It starts itself, and the rhythm with it, before its own first frame.
    world.Tick(1.0f / 240.0f);
    EXPECT_TRUE(performer->active);
    EXPECT_TRUE(stage->conductor->isPlaying);
    EXPECT_TRUE(performer->audioSource_1->IsPlaying());
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The die in safe mode, over a hundred seeds: it fills the seven characters from the icons left on the
// stage and never brings the horror performer on, although its icon, taken off the bar, stays enabled.
TEST_P(HorrorStageContent, InSafeModeTheDieNeverBringsTheHorrorPerformerOn) {
    platform::PreferenceStore::Of(world).SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, 1);
    constexpr float dt = 1.0f / 60.0f;
    std::set<int> picked;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        Stage* stage = BuildStage();
        ASSERT_NE(stage, nullptr);
        stage->seed = seed;  // as the game sets it when it makes the stage; the die draws from it
        GameObject& root = stage->GetGameObject();
        for (int i = 0; i < 60; ++i)
            world.Tick(dt);  // the row has risen
        auto* die = root.GetComponentInChildren<quibblo::AutoMixButton>();
        ASSERT_NE(die, nullptr);
        die->Toggle();
        // One drop at the press and one at each loop start after it, until the row is full.
        for (int loop = 0; loop < 6; ++loop) {
            stage->conductor->onStartPlayLoop.Invoke();
            world.Tick(dt);
        }
        ASSERT_EQ(stage->currentBeatboxers.size(), 7u);
        for (const platform::Ref<quibblo::Beatboxer>& b : stage->currentBeatboxers) {
            ASSERT_TRUE(b && b->selectedLoopIcon);
            picked.insert(b->selectedLoopIcon->ID);
            EXPECT_NE(b->selectedLoopIcon->ID, Stage::HORROR_BEATBOXER_ID);
        }
        world.Destroy(&root);
        world.Tick(dt);
    }
    EXPECT_EQ(picked.count(Stage::HORROR_BEATBOXER_ID), 0u);
    EXPECT_EQ(picked.size(), 19u) << "every other icon is the die's to pick";
}

INSTANTIATE_TEST_SUITE_P(HorrorStage, HorrorStageContent, ::testing::Values(2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Stages, StageContent, ::testing::Values(1, 2, 4, PACK_STAGE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == PACK_STAGE ? std::string("CoralCovePack")
                                                             : "Stage" + std::to_string(info.param);
                         });

}  // namespace
