/*
 * Registers the group component and attaches it to objects on request.
 */
#include "platform/render/PictureGroup.h"

#include "platform/core/GameObject.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(PictureGroup);

PictureGroup& PictureGroup::On(GameObject& object) {
    // Looked up first, so repeated calls add no second group.
    if (PictureGroup* group = object.GetComponent<PictureGroup>())
        return *group;
    return *object.AddComponent<PictureGroup>();
}

}  // namespace platform
