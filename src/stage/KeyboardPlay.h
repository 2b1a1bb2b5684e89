#pragma once
// KeyboardPlay: a stage played without a pointer, through the focus navigator. Return on a loop icon
// picks it up as the start of a drag does; the arrow keys (or Tab) then choose among the characters
// standing in the row, the chosen one lit as under a dragged icon, with the icon held over it; Return
// drops it there as a drag released over that character does, so the stage hears the same enter and the
// same end of the drag and writes the same lines; Escape (the back action) puts it back as a drag let go
// over nothing does. Return on a performer stops it as a tap does (Beatboxer::OnSubmit), and Space
// presses the stop-all button whenever the pointer could. It tells the navigator the stage's order: each
// performer's mute badge straight after it, and the loop bar's icons group by group (their plates).
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class FocusNavigator;
class GameObject;
}  // namespace platform

namespace quibblo {

class IdleGuy;
class LoopIcon;

class KeyboardPlay : public platform::Component {
public:
    PLATFORM_COMPONENT(KeyboardPlay)

    /// The World's keyboard play, or null.
    static KeyboardPlay* Of(platform::World& world);

    /// Picks the icon up, as the start of a drag (a greyed icon stays where it is).
    void PickUp(LoopIcon& icon);
    bool IsCarrying() const;
    LoopIcon* Carried() const;
    /// The character the carried icon is held over.
    IdleGuy* Chosen() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void HandleFocusChanged(platform::GameObject* focused);
    void HandleSubmit(platform::GameObject& submitted);
    /// Lights the character and holds the icon over it.
    void Choose(IdleGuy* guy);
    void Drop(IdleGuy& guy);
    /// Lets the icon go over nothing: it flies home. False when nothing is carried.
    bool PutBack();
    /// Ends the carry, the focus back on the icon.
    void EndCarry();
    void PressStopAll();

    platform::Ref<LoopIcon> carried;
    platform::Ref<IdleGuy> chosen;
    bool carrying = false;  // until EndCarry, even once the icon is gone with its stage
    platform::FocusNavigator* navigator = nullptr;
};

}  // namespace quibblo
