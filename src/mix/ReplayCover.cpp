#include "mix/ReplayCover.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ReplayCover);

void ReplayCover::OnPointerDown(platform::PointerEventData&) {
    onTouched.Invoke();
}

void ReplayCover::OnBeginDrag(platform::PointerEventData&) {
    // Said at the press that began it; the cover keeps the drag so that nothing under it moves.
}

}  // namespace quibblo
