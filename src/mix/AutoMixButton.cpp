#include "mix/AutoMixButton.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "stage/Beatboxer.h"
#include "stage/Conductor.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(AutoMixButton);

namespace {
// Degrees a second the die turns while it fills the stage.
constexpr float TURN_SPEED = 90.0f;
}  // namespace

void AutoMixButton::Reflect(platform::Reflector& r) {
    r.Field("groupSize", groupSize);
    r.Field("face", face);
}

void AutoMixButton::Awake() {
    stage = GetGameObject().GetComponentInParent<Stage>();
    button = GetComponent<platform::Button>();
}

void AutoMixButton::Start() {
    if (!stage) {
        platform::Log::Error("AutoMixButton => it stands on no stage");
        return;
    }
    random.Seed(stage->seed ^ 0x9E3779B9u);
    std::vector<LoopIcon*> found;
    stage->GetGameObject().GetComponentsInChildren(found);
    for (LoopIcon* icon : found)
        if (icon->ID != Stage::HORROR_ICON_ID)
            icons.emplace_back(icon);
    if (button)
        button->onClick.Add(this, &AutoMixButton::Toggle);
    if (stage->conductor)
        stage->conductor->onStartPlayLoop.Add(this, &AutoMixButton::HandleStartPlayLoop);
}

void AutoMixButton::OnDestroy() {
    if (stage && stage->conductor)
        stage->conductor->onStartPlayLoop.Remove(this, &AutoMixButton::HandleStartPlayLoop);
}

void AutoMixButton::Toggle() {
    filling = !filling && stage && DropOne();
    platform::Log::Info("AutoMixButton => {0}", filling ? "filling the stage" : "stopped");
    if (!filling && face)
        face->GetTransform().localRotation = 0;
}

void AutoMixButton::HandleStartPlayLoop() {
    if (filling && !DropOne()) {
        filling = false;
        if (face)
            face->GetTransform().localRotation = 0;
    }
}

void AutoMixButton::Update() {
    if (filling && face)
        face->GetTransform().localRotation -= TURN_SPEED * GetWorld().GetSettings().fixedStep;
}

IdleGuy* AutoMixButton::FreeGuy() {
    std::vector<IdleGuy*> free;
    for (const platform::Ref<IdleGuy>& guy : stage->idleGuyList)
        if (guy && guy->isShown)
            free.push_back(guy.Get());
    if (free.empty())
        return nullptr;
    return free[static_cast<std::size_t>(random.Range(0, static_cast<int>(free.size())))];
}

LoopIcon* AutoMixButton::ChooseIcon() {
    std::vector<int> groupsOnStage;
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers)
        if (b && b->selectedLoopIcon)
            groupsOnStage.push_back(Group(b->selectedLoopIcon->ID));
    std::vector<LoopIcon*> fresh, any;
    for (const platform::Ref<LoopIcon>& icon : icons) {
        if (!icon || !icon->enable || !stage->GetBeatboxerPrefabByID(icon->ID))
            continue;
        any.push_back(icon.Get());
        if (std::find(groupsOnStage.begin(), groupsOnStage.end(), Group(icon->ID)) == groupsOnStage.end())
            fresh.push_back(icon.Get());
    }
    const std::vector<LoopIcon*>& from = fresh.empty() ? any : fresh;
    if (from.empty())
        return nullptr;
    return from[static_cast<std::size_t>(random.Range(0, static_cast<int>(from.size())))];
}

bool AutoMixButton::DropOne() {
    // A drag of the player's own is under way: this loop is theirs.
    if (stage->selectedLoopIcon)
        return true;
    IdleGuy* guy = FreeGuy();
    LoopIcon* icon = guy ? ChooseIcon() : nullptr;
    if (!icon)
        return false;
    stage->Drop(*icon, *guy);
    return true;
}

}  // namespace quibblo
