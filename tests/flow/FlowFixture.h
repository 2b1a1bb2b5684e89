#pragma once
// The game's flow on a small scene of its own: the game manager, a main menu with its three stage
// buttons and a share button, the review prompt, the quit question, the screen blocker and the stage
// container, loaded from files written to a fresh folder, with three small stage templates (stage 2 with
// the horror icon and its 20th performer). Services: an in-memory preference store, a recording URL opener,
// the program's Application and a review stand-in that answers as the test says.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/StandInInAppReview.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "stage/Beatboxer.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlOpener.h"
#include "support/TempFolder.h"
#include "ui/MainMenuPanel.h"
#include "ui/ReviewPanel.h"
#include "ui/ScreenBlocker.h"

namespace flowtest {

/// A stage template: a mark child names which one it is; stage 2 also carries the horror performer's
/// icon. Every performer ID up to 20 has a template.
inline std::string StageJson(const std::string& mark, bool horrorStage) {
    std::string prefabs;
    for (int i = 0; i < 20; ++i)
        prefabs += std::string(i ? ", " : "") + "\"performer.json\"";
    std::string icons =
        R"({ "name": "LoopIcon 1", "rect": { "pos": [-600, 0], "size": [120, 120] }, "components": [
        { "type": "Image" }, { "type": "LoopIcon", "ID": 1, "icon": "LoopBar/LoopIcon 1" } ] },
      { "name": "LoopIcon 999", "rect": { "pos": [-400, 0], "size": [120, 120] }, "components": [
        { "type": "Image" }, { "type": "LoopIcon", "ID": 999, "icon": "LoopBar/LoopIcon 999" } ] })";
    if (horrorStage)
        icons +=
            R"(, { "name": "LoopIcon 20", "rect": { "pos": [-200, 0], "size": [120, 120] }, "components": [
        { "type": "Image" }, { "type": "LoopIcon", "ID": 20, "icon": "LoopBar/LoopIcon 20" } ] })";
    return R"({ "name": "Stage", "rect": { "stretch": true },
      "components": [ { "type": "Conductor" },
        { "type": "Stage", "tempo": 120, "beatsPerLoop": 4, "exitButton": "ExitButton",
          "stopAllLoopButton": "StopAll", "idleGuyPrefab": "idle_guy.json", "guysContainer": "Guys",
          "beatboxerPrefabs": [)" +
           prefabs + R"(], "horrorLoopIcon": )" + (horrorStage ? "\"LoopBar/LoopIcon 20\"" : "null") +
           R"( } ],
      "children": [
        { "name": ")" +
           mark + R"(" },
        { "name": "Guys", "rect": { "pos": [0, -700] } },
        { "name": "StopAll", "rect": { "pos": [800, -400] }, "components": [
          { "type": "Image" }, { "type": "Button" },
          { "type": "StopAllLoopButton", "beatIndicator": "StopAll/Ring", "blockImage": "StopAll/Block" } ],
          "children": [ { "name": "Ring", "components": [ { "type": "Image", "raycastTarget": false } ] },
                        { "name": "Block", "components": [ { "type": "Image" } ] } ] },
        { "name": "ExitButton", "rect": { "pos": [-800, 400] }, "components": [ { "type": "Image" }, { "type": "Button" } ] },
        { "name": "LoopBar", "rect": { "pos": [0, -450], "size": [1600, 150] }, "children": [ )" +
           icons + R"( ] } ] })";
}

inline const char* IDLE_GUY_JSON = R"({ "name": "IdleGuy", "rect": { "size": [180, 360] },
  "components": [ { "type": "Image" }, { "type": "IdleGuy", "image": "." } ] })";

inline const char* PERFORMER_JSON = R"({ "name": "Performer", "rect": { "size": [200, 400] },
  "components": [ { "type": "Image" }, { "type": "Beatboxer", "audioSource_1": "Loop1", "audioSource_2": "Loop2" } ],
  "children": [
    { "name": "Loop1", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
    { "name": "Loop2", "components": [ { "type": "AudioSource", "playOnAwake": false } ] } ] })";

// The menu's controller keeps "show" set until a test looks; the blocker's takes "fadeout" at once, so
// that each Hide sets it anew.
inline const char* MENU_ANIM_JSON = R"({ "parameters": [ { "name": "show", "type": "trigger" } ],
  "states": [ { "name": "Idle" } ] })";
inline const char* BLOCKER_ANIM_JSON = R"({ "parameters": [ { "name": "fadeout", "type": "trigger" } ],
  "states": [ { "name": "Up" }, { "name": "FadeOut" } ],
  "transitions": [ { "from": "*", "to": "FadeOut", "conditions": [ { "trigger": "fadeout" } ], "toSelf": true } ] })";

inline std::string ButtonJson(const std::string& name) {
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Image" }, { "type": "Button" } ] })";
}

/// A stage's card; with `download`, the card follows the download of the stage's files ("stage1"...) with a
/// bar ("Bar" with its "Fill") and a label ("Status" with its "Text").
inline std::string StageButtonJson(int stage, bool download) {
    const std::string name = "Stage" + std::to_string(stage) + "Button";
    if (!download)
        return ButtonJson(name);
    const std::string base = "UI/MainMenu/Content/" + name + "/";
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Image" }, { "type": "Button" },
      { "type": "StageDownload", "group": "stage)" +
           std::to_string(stage) + R"(", "progressBar": ")" + base + R"(Bar",
        "progressFill": ")" +
           base + R"(Bar/Fill", "status": ")" + base + R"(Status", "statusText": ")" + base +
           R"(Status/Text" } ],
      "children": [ { "name": "Bar", "children": [ { "name": "Fill", "components": [ { "type": "Image" } ] } ] },
        { "name": "Status", "children": [ { "name": "Text", "components": [ { "type": "Text" } ] } ] } ] })";
}

/// The scene; the game manager's fields can be changed through `gameManagerFields` (JSON members).
inline std::string SceneJson(const std::string& gameManagerFields, bool secondGameManager,
                             bool stageDownloads = false) {
    std::string managers = R"({ "name": "GameManager", "components": [ { "type": "GameManager",
        "mainMenuPanel": "UI/MainMenu", "reviewPanel": "UI/ReviewPanel", "quitPanel": "UI/QuitPanel",
        "stageContainer": "UI/StageContainer",
        "stragePrefabs": ["stage_1.json", "stage_2.json", "stage_4.json"])" +
                           gameManagerFields + R"( } ] })";
    if (secondGameManager)
        managers += R"(, { "name": "SecondGameManager", "components": [ { "type": "GameManager",
            "mainMenuPanel": "UI/MainMenu", "stageContainer": "UI/StageContainer" } ] })";
    const std::string menu = "UI/MainMenu/Content/";
    const std::string review = "UI/ReviewPanel/Content/";
    return R"({ "objects": [ { "name": "Game", "children": [ )" + managers + R"(,
      { "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "StageContainer", "rect": { "stretch": true } },
        { "name": "MainMenu", "rect": { "stretch": true }, "components": [
          { "type": "MainMenuPanel", "content": "UI/MainMenu/Content", "stage1Button": ")" +
           menu + R"(Stage1Button",
            "stage2Button": ")" +
           menu + R"(Stage2Button", "stage4Button": ")" + menu + R"(Stage4Button",
            "shareButton": ")" +
           menu + R"(ShareButton", "shareNotice": ")" + menu + R"(ShareNotice")" +
           (stageDownloads ? ", \"stage1Download\": \"" + menu + "Stage1Button\", \"stage2Download\": \"" +
                                 menu + "Stage2Button\", \"stage4Download\": \"" + menu + "Stage4Button\""
                           : std::string()) +
           R"( },
          { "type": "Animator", "controller": "menu_anim.json" } ],
          "children": [ { "name": "Content", "children": [ )" +
           StageButtonJson(1, stageDownloads) + ", " + StageButtonJson(2, stageDownloads) + ", " +
           StageButtonJson(4, stageDownloads) + ", " + ButtonJson("ShareButton") +
           R"(, { "name": "ShareNotice" } ] } ] },
        { "name": "ReviewPanel", "rect": { "stretch": true }, "components": [
          { "type": "ReviewPanel", "content": "UI/ReviewPanel/Content", "closeButton": ")" +
           review + R"(CloseButton",
            "likeButton": ")" +
           review + R"(LikeButton", "dislikeButton": ")" + review + R"(DislikeButton" } ],
          "children": [ { "name": "Content", "children": [ )" +
           ButtonJson("LikeButton") + ", " + ButtonJson("DislikeButton") + ", " + ButtonJson("CloseButton") +
           R"( ] } ] },
        { "name": "QuitPanel", "rect": { "stretch": true }, "components": [
          { "type": "QuitPanel", "content": "UI/QuitPanel/Content", "stayButton": "UI/QuitPanel/Content/StayButton",
            "leaveButton": "UI/QuitPanel/Content/LeaveButton" } ],
          "children": [ { "name": "Content", "children": [ )" +
           ButtonJson("StayButton") + ", " + ButtonJson("LeaveButton") + R"( ] } ] },
        { "name": "ScreenBlocker", "rect": { "stretch": true }, "components": [
          { "type": "ScreenBlocker", "content": "UI/ScreenBlocker/Content", "progress": "UI/ScreenBlocker/Content/Progress",
            "progressFill": "UI/ScreenBlocker/Content/Progress/Ring", "progressText": "UI/ScreenBlocker/Content/Progress/Label" },
          { "type": "Animator", "controller": "blocker_anim.json" } ],
          "children": [ { "name": "Content", "components": [ { "type": "Image" } ], "children": [
            { "name": "Progress", "active": false, "children": [
              { "name": "Ring", "components": [ { "type": "Image", "imageType": 1, "fillMethod": 2 } ] },
              { "name": "Label", "components": [ { "type": "Text" } ] } ] } ] } ] } ] } ] } ] })";
}

/// What the end of a mix asks of an ads manager, answered as the test says.
struct FakeAdsPacing : quibblo::FullScreenAdsPacing {
    bool due = false;
    std::vector<std::string> shown;
    bool IsThisTimeCanShowFullScreenAds() override { return due; }
    void ShowInterstitialAds(const std::string& adPlacement) override { shown.push_back(adPlacement); }
    std::vector<int> banners;
    void ShowBannerAds(int type) override { banners.push_back(type); }
};

/// A review service that never answers its launches, and its requests only when told to.
struct SilentReviews : platform::InAppReviewService {
    bool answerRequests = false;
    int requests = 0;
    int launches = 0;
    platform::ReviewOperation RequestReviewFlow() override {
        ++requests;
        if (!answerRequests)
            return {};
        return platform::ReviewOperation::DoneAt(
            platform::Time::TickCount() + 1, 0, platform::ReviewErrorCode::NO_ERROR, platform::ReviewInfo{7});
    }
    platform::ReviewOperation LaunchReviewFlow(const platform::ReviewInfo&) override {
        ++launches;
        return {};
    }
};

struct FlowOptions {
    std::string gameManagerFields;
    bool secondGameManager = false;
    /// The stage cards follow the downloads of their stages' files (StageDownload).
    bool stageDownloads = false;
    std::optional<platform::StandInInAppReview::Mode> reviews = platform::StandInInAppReview::Mode::OK;
    /// Runs once the scene is built, before its first frame.
    std::function<void()> beforeFirstFrame;
};

class FlowFixture : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    FlowFixture() {
        Write("stage_1.json", StageJson("One", false));
        Write("stage_2.json", StageJson("Two", true));
        Write("stage_4.json", StageJson("Four", false));
        Write("idle_guy.json", IDLE_GUY_JSON);
        Write("performer.json", PERFORMER_JSON);
        Write("menu_anim.json", MENU_ANIM_JSON);
        Write("blocker_anim.json", BLOCKER_ANIM_JSON);
        world.SetService<platform::Assets>(&assets);
        world.SetService<platform::PreferenceStore>(&prefs);
        world.SetService<platform::UrlOpener>(&urls);
        world.SetService<platform::Application>(&application);
    }
    void Write(const std::string& name, const std::string& text) { dir.Write(name, text); }

    /// Loads the scene and runs its first frame: the menu is up.
    void Load(const FlowOptions& o = {}) {
        if (o.reviews) {
            reviews = std::make_unique<platform::StandInInAppReview>(*o.reviews);
            world.SetService<platform::InAppReviewService>(reviews.get());
        }
        Write("scene.json", SceneJson(o.gameManagerFields, o.secondGameManager, o.stageDownloads));
        ASSERT_TRUE(platform::LoadScene(world, assets, "scene.json"));
        if (o.beforeFirstFrame)
            o.beforeFirstFrame();
        world.Tick(DT);
        gameManager = quibblo::GameManager::Instance();
        ASSERT_NE(gameManager, nullptr);
    }

    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5f); i < n; ++i)
            world.Tick(DT);
    }
    platform::GameObject* Find(const std::string& name) const { return world.FindActiveByName(name); }
    /// Clicks a button as a player's tap does.
    void Click(const std::string& name) {
        platform::GameObject* g = Find(name);
        ASSERT_NE(g, nullptr) << name;
        g->GetComponent<platform::Button>()->onClick.Invoke();
    }
    platform::GameObject* Content(const std::string& panel) const {
        platform::GameObject* root = world.GetRoot(0);
        return root->Find("UI/" + panel + "/Content");
    }
    bool Shown(const std::string& panel) const { return Content(panel)->ActiveSelf(); }
    quibblo::Stage* CurrentStage() const { return gameManager->CurrentStage(); }
    /// Which template the current stage was made from ("One", "Two", "Four"), or "".
    std::string CurrentMark() const {
        quibblo::Stage* s = CurrentStage();
        if (!s)
            return "";
        for (const char* mark : {"One", "Two", "Four"})
            if (s->GetGameObject().Find(mark))
                return mark;
        return "?";
    }
    /// Drops icon `iconId` on character `guyId` of the current stage, as the stage's drag handlers do.
    void Drop(int iconId, int guyId) {
        quibblo::Stage* stage = CurrentStage();
        ASSERT_NE(stage, nullptr);
        platform::GameObject* iconObject =
            stage->GetGameObject().Find("LoopBar/LoopIcon " + std::to_string(iconId));
        ASSERT_NE(iconObject, nullptr);
        auto* icon = iconObject->GetComponent<quibblo::LoopIcon>();
        platform::PointerEventData data;
        icon->OnBeginDrag(data);
        stage->idleGuyList.at(static_cast<std::size_t>(guyId - 1))->OnPointerEnter(data);
        icon->OnEndDrag(data);
    }
    /// A stage with one performer singing, then the stop-all button: one end of a mix.
    void PlayAMix() {
        Drop(1, 2);
        Run(0.1f);
        ASSERT_EQ(CurrentStage()->currentBeatboxers.size(), 1u);
        CurrentStage()->StopAllLoops();
        Run(1.1f);  // the performer goes and its icon and character come back
    }
    std::vector<std::string> Info() const { return log.Texts(platform::LogLevel::INFO); }
    std::size_t Count(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& l : Info())
            n += l == line ? 1 : 0;
        return n;
    }

    platform::test::TempFolder dir{"flow"};
    platform::MemoryPreferenceStore prefs;
    platform::RecordingUrlOpener urls;
    platform::Application application;
    std::unique_ptr<platform::InAppReviewService> reviews;
    platform::World world;
    platform::Assets assets{dir.Path().string(), &world};
    platform::LogCapture log;
    quibblo::GameManager* gameManager = nullptr;
};

}  // namespace flowtest
