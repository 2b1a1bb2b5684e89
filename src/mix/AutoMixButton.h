#pragma once
// AutoMixButton: the die on the stage. A press fills the free characters for the player, one new
// performer a loop: the first at once, then one at every loop start, so each joins on the next
// boundary. It picks a performer of each group not yet on the stage first (beats, effects, melodies,
// voices), never one that already performs, only from enabled icons, never the horror icon and, in safe
// mode, never an icon that safe mode takes off the stage (the horror performer's). A
// second press, or a stage with no free character or icon left, ends the filling. The drops are the
// stage's own, so a recording keeps them as if the player had made them. No pick-up comes before them, so
// the press chooses the performers it will drop and starts loading them: each is decoded by its loop start.
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace quibblo {

class IdleGuy;
class LoopIcon;
class Stage;

class AutoMixButton : public platform::Component {
public:
    PLATFORM_COMPONENT(AutoMixButton)

    /// Loop icons come in groups of this many IDs: 1-5, 6-10, ...
    int groupSize = 5;
    /// Turns while the die fills the stage; may be absent.
    platform::Ref<platform::Image> face;

    /// Starts filling (and drops the first performer at once), or ends a filling under way.
    void Toggle();
    bool IsFilling() const { return filling; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HandleStartPlayLoop();
    /// Drops one performer on a free character; false when there is none to drop or none free.
    bool DropOne();
    /// The icons that may be dropped next: the enabled ones of groups missing from `groupsOnStage` first,
    /// else any enabled one (an enabled icon's performer is not on the stage); none of `taken`, none that
    /// safe mode keeps off the stage.
    std::vector<LoopIcon*> Candidates(const std::vector<int>& groupsOnStage,
                                      const std::vector<LoopIcon*>& taken) const;
    /// The groups of the performers on the stage.
    std::vector<int> GroupsOnStage() const;
    /// Chooses, at the press, an icon for each free character in the order they will be dropped, and
    /// starts loading their performers.
    void Plan();
    IdleGuy* FreeGuy();
    int Group(int id) const { return (id - 1) / groupSize; }

    platform::Ref<Stage> stage;
    platform::Ref<platform::Button> button;
    std::vector<platform::Ref<LoopIcon>> icons;
    /// The icons the filling means to drop, the next first; one the player took meanwhile is chosen again.
    std::vector<platform::Ref<LoopIcon>> planned;
    /// Its own generator, drawn from the stage's seed: the shared one stays where a replay expects it.
    platform::RandomGenerator random;
    bool filling = false;
};

}  // namespace quibblo
