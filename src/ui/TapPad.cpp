/*
 * Raises onTap from both handlers; the pointer's event data is not used.
 */
#include "ui/TapPad.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(TapPad);

void TapPad::OnPointerDown(platform::PointerEventData&) {
    onTap.Invoke();
}

void TapPad::OnSubmit() {
    onTap.Invoke();
}

}  // namespace quibblo
