/*
 * Builds a working stage from code and text and lets a test play it step by step. Build parses the
 * templates, creates the object tree under a switched-off stage, fills the stage's public fields
 * and switches it on; the row of characters appears with the first tick, so Guy is for use after
 * that. A drag is BeginDrag, Enter, EndDrag in that order, which DropOn runs in one go. Outcomes
 * are then read from the stage's fields, from the calls RecordingServices stores and from the
 * captured log. EnableAudio is optional and adds a sound engine to the same world.
 */
#pragma once
// A small stage built in code for the stage's tests: a canvas, the stage object with its conductor, a
// characters' container, a loop bar, a stop-all button with its indicator and cover, and performer
// templates parsed from text. Drags are driven through the icons' and characters' own handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "stage/StageServices.h"
#include "stage/StopAllLoopButton.h"
#include "support/LogCapture.h"

namespace stagetest {

inline const char* IDLE_GUY_JSON = R"({
  "name": "IdleGuy", "rect": { "size": [180, 360] },
  "components": [ { "type": "Image" }, { "type": "IdleGuy", "image": "." } ] })";

// A performer template whose two audio sources sit on children; either may be left unconnected.
inline std::string PerformerJson(const std::string& name, bool source1 = true, bool source2 = true) {
    // The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
    std::string json = R"({ "name": ")" + name + R"(", "rect": { "size": [200, 400] },
      "components": [ { "type": "Image" }, { "type": "Beatboxer")";
    // The Beatboxer entry is still open here, so an optional field can be appended with its
    // leading comma. With both flags false the text is still valid JSON. The Loop1 and Loop2
    // children are written in either case; a false flag drops just the reference to one.
    if (source1)
        json += R"(, "audioSource_1": "Loop1")";
    if (source2)
        json += R"(, "audioSource_2": "Loop2")";
    json += R"( } ], "children": [
        { "name": "Loop1", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
        { "name": "Loop2", "components": [ { "type": "AudioSource", "playOnAwake": false } ] } ] })";
    return json;
}

/// Records what the stage asks of the game around it.
struct RecordingServices : quibblo::StageServices {
    // Kept in call order, with arguments written into the text, so that a test compares order and
    // values in one go, as in "ChangeStage(2, 5)". Start-up may add entries too; clear the list
    // before the step under test.
    std::vector<std::string> calls;
    void HandleRequestExitStage() override { calls.push_back("HandleRequestExitStage"); }
    void RequestInAppReview() override { calls.push_back("RequestInAppReview"); }
    void ShowBannerAds() override { calls.push_back("ShowBannerAds"); }
    void ChangeStage(int stage, int idleGuyId) override {
        calls.push_back("ChangeStage(" + std::to_string(stage) + ", " + std::to_string(idleGuyId) + ")");
    }
    void ShowScreenBlocker() override { calls.push_back("ShowScreenBlocker"); }
};

struct StageOptions {
    /// Performer templates for IDs 1..n; the IDs in missingTemplates are left empty in the stage's list.
    int performerTemplates = 2;
    // A listed ID keeps its slot as a null entry, so the IDs after it do not shift: {1} with two
    // templates gives null, Performer2.
    std::vector<int> missingTemplates;
    bool stopAllButton = true;
    int totalGuys = 7;
    float tempo = 200;
    float beatsPerLoop = 16;
    // One icon is made per entry, placed from left to right in this order. With a repeated ID,
    // Icon() finds just the first.
    std::vector<int> iconIds{1, 2};
    /// Performer templates with only one source: 1 keeps source 1 only, 2 keeps source 2 only.
    int onlySource = 0;
};

class StageFixture : public ::testing::Test {
protected:
    // Declared before the World: sounds and the sound engine outlive every audio source.
    platform::AudioClip loop1Clip{"Loop_1", 48000};
    platform::AudioClip loop2Clip{"Loop_2", 48000};
    // Stays null unless the test calls EnableAudio.
    std::unique_ptr<platform::AudioEngine> engine;
    RecordingServices services;
    platform::World world;
    platform::LogCapture log;

    std::unique_ptr<platform::Template> idleGuyTemplate =
        platform::Template::Parse(IDLE_GUY_JSON, "idle_guy.json");
    // Owns the templates; the stage gets raw pointers to them. Holding them by unique_ptr keeps
    // those addresses valid when the vector grows.
    std::vector<std::unique_ptr<platform::Template>> performerTemplates;

    // The pointers from here to exitButton are null until Build sets them. The world owns the
    // objects, so nothing here deletes them.
    platform::GameObject* canvas = nullptr;
    platform::GameObject* stageObject = nullptr;
    platform::GameObject* container = nullptr;
    platform::GameObject* loopBar = nullptr;
    quibblo::Stage* stage = nullptr;
    quibblo::Conductor* conductor = nullptr;
    // This and the three pointers to the button's parts below it stay null when
    // StageOptions::stopAllButton is false.
    quibblo::StopAllLoopButton* stopAll = nullptr;
    platform::Button* stopAllButton = nullptr;
    platform::Image* beatIndicator = nullptr;
    platform::Image* blockImage = nullptr;
    platform::Button* exitButton = nullptr;
    std::vector<quibblo::LoopIcon*> icons;

    // Registered before Build creates an object, so the service is already there when the stage's
    // first hooks run.
    StageFixture() { world.SetService<quibblo::StageServices>(&services); }

    /// An offline sound engine, so that audio sources really play; clips of half a second each.
    void EnableAudio() {
        platform::AudioEngineSettings s;
        s.offline = true;
        engine = std::make_unique<platform::AudioEngine>(s);
        world.SetService<platform::AudioEngine>(engine.get());
        world.AddSystem(engine.get());
        // 48000 floats are 24000 left and right pairs, hence the half second at 48000 Hz. The
        // constant levels differ, 0.1 against 0.2, which tells the two loops apart in the output.
        platform::AudioClip::FillStereo(loop1Clip, std::vector<float>(48000, 0.1f));
        platform::AudioClip::FillStereo(loop2Clip, std::vector<float>(48000, 0.2f));
    }

    // Call it once per test. A second call would append to performerTemplates and icons, while the
    // lookup by id - 1 below would still pick the templates of the first call.
    void Build(const StageOptions& o = {}) {
        using namespace platform;
        // onlySource turns into the two flags of PerformerJson: 0 gives true, true; 1 gives true,
        // false; 2 gives false, true.
        for (int id = 1; id <= o.performerTemplates; ++id)
            performerTemplates.push_back(Template::Parse(
                PerformerJson("Performer" + std::to_string(id), o.onlySource != 2, o.onlySource != 1),
                "performer" + std::to_string(id) + ".json"));

        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        stageObject = world.CreateGameObject("Stage", canvas);
        stageObject->SetActive(false);  // the hooks run once everything is wired, as for a template copy
        RectTransform& rt = stageObject->GetTransform();
        // Anchors at opposite corners with no extra size make the stage fill the canvas.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};

        container = world.CreateGameObject("Guys", stageObject);
        container->GetTransform().anchoredPosition = {0, -700};
        container->GetTransform().sizeDelta = {0, 0};

        loopBar = world.CreateGameObject("LoopBar", stageObject);
        loopBar->GetTransform().anchoredPosition = {0, -450};
        loopBar->GetTransform().sizeDelta = {1600, 150};
        for (std::size_t k = 0; k < o.iconIds.size(); ++k) {
            GameObject* go = world.CreateGameObject("LoopIcon " + std::to_string(o.iconIds[k]), loopBar);
            // Icons 120 wide stand 160 apart, which leaves gaps of 40; the default two sit at x =
            // -600 and x = -440.
            go->GetTransform().anchoredPosition = {-600.0f + 160.0f * static_cast<float>(k), 0};
            go->GetTransform().sizeDelta = {120, 120};
            Image* image = go->AddComponent<Image>();
            auto* icon = go->AddComponent<quibblo::LoopIcon>();
            // Set while the stage is still inactive, so the icon has its ID, image and colours
            // before its hooks run.
            icon->ID = o.iconIds[k];
            icon->icon = image;
            icon->enableColor = Color::White();
            icon->disableColor = {0.3f, 0.3f, 0.3f, 1};
            icons.push_back(icon);
        }

        if (o.stopAllButton) {
            GameObject* go = world.CreateGameObject("StopAllLoopButton", stageObject);
            go->GetTransform().anchoredPosition = {800, 400};
            go->AddComponent<Image>();
            stopAllButton = go->AddComponent<Button>();
            GameObject* indicator = world.CreateGameObject("BeatIndicator", go);
            beatIndicator = indicator->AddComponent<Image>();
            beatIndicator->type = Image::Type::FILLED;
            // The indicator is a child drawn over the button; as a raycast target it would catch
            // pointer hits meant for the button.
            beatIndicator->raycastTarget = false;
            // Half full is neither end of the range, so a later change to empty or full can be
            // seen.
            beatIndicator->fillAmount = 0.5f;
            GameObject* block = world.CreateGameObject("Block", go);
            blockImage = block->AddComponent<Image>();
            stopAll = go->AddComponent<quibblo::StopAllLoopButton>();
            stopAll->beatIndicator = beatIndicator;
            stopAll->blockImage = blockImage;
        }
        GameObject* exit = world.CreateGameObject("ExitButton", stageObject);
        exit->GetTransform().anchoredPosition = {-800, 400};
        exit->AddComponent<Image>();
        exitButton = exit->AddComponent<Button>();

        // Conductor and Stage share one object, and no field is set here to link them. Keep both
        // on stageObject.
        conductor = stageObject->AddComponent<quibblo::Conductor>();
        stage = stageObject->AddComponent<quibblo::Stage>();
        stage->exitButton = exitButton;
        // Null when the option is off, which gives a stage without the button.
        stage->stopAllLoopButton = stopAll;
        stage->tempo = o.tempo;
        stage->beatsPerLoop = o.beatsPerLoop;
        stage->idleGuyPrefab = idleGuyTemplate.get();
        stage->guysContainer = container;
        stage->totalGuys = o.totalGuys;
        // The slot for an ID is id - 1, so a missing template must be pushed as null rather than
        // skipped. With missingTemplates {1}, ID 2 still finds Performer2 at index 1.
        for (int id = 1; id <= o.performerTemplates; ++id) {
            bool missing = std::find(o.missingTemplates.begin(), o.missingTemplates.end(), id) !=
                           o.missingTemplates.end();
            stage->beatboxerPrefabs.push_back(missing ? nullptr : performerTemplates[id - 1].get());
        }
        // Has to stay last, after the wiring above. What a test changes on the stage after Build
        // must be set before the first tick if that frame is to use it, as the horror tests do
        // with horrorLoopIcon.
        stageObject->SetActive(true);
    }

    void Ticks(int n, float dt) {
        for (int i = 0; i < n; ++i)
            world.Tick(dt);
    }
    /// Ticks until `seconds` of game time have passed (rounded to whole ticks of dt).
    void Run(float seconds, float dt) { Ticks(static_cast<int>(seconds / dt + 0.5f), dt); }

    // IDs start at 1, the list at 0. at() throws for an ID outside the row, which includes calls
    // made before the row exists.
    quibblo::IdleGuy* Guy(int id) const { return stage->idleGuyList.at(id - 1).Get(); }
    // Returns null when no icon has the ID, for instance one left out of iconIds.
    quibblo::LoopIcon* Icon(int id) const {
        for (auto* icon : icons)
            if (icon->ID == id)
                return icon;
        return nullptr;
    }

    // Press and current position are equal, so the event describes a pointer that has not moved
    // since it went down.
    platform::PointerEventData At(platform::Vector2 screen) const {
        platform::PointerEventData data;
        data.position = screen;
        data.pressPosition = screen;
        return data;
    }
    void BeginDrag(quibblo::LoopIcon* icon) {
        auto data = At({100, 100});
        icon->OnBeginDrag(data);
    }
    // Calls the handler directly, with no hit test, so the position need not lie over the
    // character. This is what selects the character for a following EndDrag.
    void Enter(quibblo::IdleGuy* guy) {
        auto data = At({0, 0});
        guy->OnPointerEnter(data);
    }
    void Exit(quibblo::IdleGuy* guy) {
        auto data = At({0, 0});
        guy->OnPointerExit(data);
    }
    // The position is the same as in BeginDrag. The drop goes to the character entered last, not
    // to what lies under these coordinates.
    void EndDrag(quibblo::LoopIcon* icon) {
        auto data = At({100, 100});
        icon->OnEndDrag(data);
    }
    /// Drags the icon onto the character and lets go; returns the performer created, if any.
    quibblo::Beatboxer* DropOn(quibblo::LoopIcon* icon, quibblo::IdleGuy* guy) {
        // Success is judged by the list growing, and the new performer is taken from its end. A
        // horror drop adds none here and so returns null.
        std::size_t before = stage->currentBeatboxers.size();
        BeginDrag(icon);
        Enter(guy);
        EndDrag(icon);
        if (stage->currentBeatboxers.size() == before)
            return nullptr;
        return stage->currentBeatboxers.back().Get();
    }

    /// An animator with the parameters the stage's characters and performers use, and no transitions, so
    /// that a trigger stays set once fired.
    platform::Animator* AddAnimator(platform::GameObject& g) {
        // Parsed on first use and then shared by the animators of the test, which hold a raw
        // pointer to it.
        if (!controller)
            controller = platform::AnimatorController::Parse(R"({
              "parameters": [ { "name": "HighLight", "type": "bool" }, { "name": "LookAround", "type": "trigger" },
                              { "name": "Blink_1", "type": "trigger" }, { "name": "Blink_2", "type": "trigger" },
                              { "name": "loop1", "type": "trigger" }, { "name": "loop2", "type": "trigger" },
                              { "name": "idle", "type": "trigger" } ],
              "states": [ { "name": "Idle" } ] })",
                                                             "test_controller.json", nullptr);
        auto* animator = g.AddComponent<platform::Animator>();
        animator->controller = controller.get();
        return animator;
    }
    std::unique_ptr<platform::AnimatorController> controller;

    // Copies the info lines on each call. Errors are not among them; read those with
    // log.Texts(LogLevel::ERROR).
    std::vector<std::string> Info() const { return log.Texts(platform::LogLevel::INFO); }
    /// The info lines written from index `from` on.
    std::vector<std::string> InfoSince(std::size_t from) const {
        // Held in a local so that both iterators come from the same vector; two calls to Info()
        // would give iterators of two different copies. min() turns an index past the end into an
        // empty result.
        auto all = Info();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
};

}  // namespace stagetest
