/*
 * A press on the die switches the filling on or off, and while it is on each loop start attempts
 * one drop. Toggle has Plan choose icons for the free characters, then calls DropOne;
 * HandleStartPlayLoop calls DropOne again at later loop starts until it returns false. Planning
 * and dropping both pick from Candidates, so the same rules govern both. DropOne checks the front
 * of the plan against the stage as it now stands and draws another icon if that one no longer
 * fits.
 */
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
    // Mixing a constant into the seed gives this generator its own sequence, while the same stage
    // seed still yields the same draws.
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
    planned.clear();
    // filling still holds its old value here and in the assignment below: a press that stops makes
    // no plan and never reaches DropOne. Plan comes first because DropOne takes the front of its
    // list.
    if (!filling && stage)
        Plan();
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

// A group may be listed more than once, which does no harm as the list is only searched. With
// groupSize 5, ID 5 gives group 0 and ID 6 group 1.
std::vector<int> AutoMixButton::GroupsOnStage() const {
    std::vector<int> groups;
    for (const platform::Ref<Beatboxer>& b : stage->currentBeatboxers)
        if (b && b->selectedLoopIcon)
            groups.push_back(Group(b->selectedLoopIcon->ID));
    return groups;
}

std::vector<LoopIcon*> AutoMixButton::Candidates(const std::vector<int>& groupsOnStage,
                                                 const std::vector<LoopIcon*>& taken) const {
    std::vector<LoopIcon*> fresh, any;
    for (const platform::Ref<LoopIcon>& icon : icons) {
        // An icon safe mode takes off the bar stays enabled there, out of sight: the die leaves it too.
        if (!icon || !icon->enable || stage->SafeModeRefuses(*icon) ||
            !stage->GetBeatboxerPrefabByID(icon->ID) ||
            std::find(taken.begin(), taken.end(), icon.Get()) != taken.end())
            continue;
        // With groups 0 and 1 on the stage and icons 3, 7 and 12 available, fresh holds only 12;
        // once group 2 performs too, fresh is empty and any is returned.
        any.push_back(icon.Get());
        if (std::find(groupsOnStage.begin(), groupsOnStage.end(), Group(icon->ID)) == groupsOnStage.end())
            fresh.push_back(icon.Get());
    }
    return fresh.empty() ? any : fresh;
}

void AutoMixButton::Plan() {
    std::vector<int> groups = GroupsOnStage();
    std::vector<LoopIcon*> chosen;
    const auto free = std::count_if(stage->idleGuyList.begin(), stage->idleGuyList.end(),
                                    [](const platform::Ref<IdleGuy>& guy) { return guy && guy->isShown; });
    // Planning drops nothing, so each choice is noted in chosen and groups as if it were already
    // on the stage. After ID 7 adds group 1, the next pick avoids IDs 6 to 10 while other missing
    // groups have icons.
    for (std::ptrdiff_t n = 0; n < free; ++n) {
        const std::vector<LoopIcon*> from = Candidates(groups, chosen);
        if (from.empty())
            break;
        LoopIcon* icon = from[static_cast<std::size_t>(random.Range(0, static_cast<int>(from.size())))];
        chosen.push_back(icon);
        groups.push_back(Group(icon->ID));
        planned.emplace_back(icon);
        stage->LoadPerformerAhead(icon->ID);
    }
}

bool AutoMixButton::DropOne() {
    // A drag of the player's own is under way: this loop is theirs.
    if (stage->selectedLoopIcon)
        return true;
    IdleGuy* guy = FreeGuy();
    // With no free character the list stays empty, so no icon is found and the function returns
    // before guy is dereferenced.
    const std::vector<LoopIcon*> from = guy ? Candidates(GroupsOnStage(), {}) : std::vector<LoopIcon*>{};
    LoopIcon* icon = nullptr;
    if (!planned.empty()) {
        // The planned one, unless the player's own drops made it taken or no longer the group's turn.
        if (std::find(from.begin(), from.end(), planned.front().Get()) != from.end())
            icon = planned.front().Get();
        // The front entry goes whether it was used or not, so a choice that no longer fits is not
        // tried again.
        planned.erase(planned.begin());
    }
    if (!icon && !from.empty())
        icon = from[static_cast<std::size_t>(random.Range(0, static_cast<int>(from.size())))];
    if (!icon)
        return false;
    stage->Drop(*icon, *guy);
    return true;
}

}  // namespace quibblo
