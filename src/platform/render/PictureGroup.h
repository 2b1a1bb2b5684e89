#pragma once
// PictureGroup: marks an object whose parts (its own pictures and those of the objects below it) are drawn
// as one picture. The Renderer draws the parts into a picture of the group's own, at the size they have on
// the screen, only when they change (a blink, a mouth opening), and each frame draws that one picture turned
// and scaled by the group's own transform: a character that dances is one turned copy a frame rather than
// one for each of its layers. The look is the same as the parts drawn one by one over each other.
//
//     figure.AddComponent<platform::PictureGroup>();  // or {"type": "PictureGroup"} in a template
//
// A group inside a group is drawn as parts of the outer one.
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class GameObject;

class PictureGroup : public Component {
public:
    PLATFORM_COMPONENT(PictureGroup)

    /// The group on that object, added when there is none.
    static PictureGroup& On(GameObject& object);
};

}  // namespace platform
