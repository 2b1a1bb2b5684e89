/*
 * Ties a button's click to a named touch sound; the handler goes on at Awake and comes off at
 * OnDestroy, both only when the object has a button to listen to.
 */
#include "ui/ButtonSound.h"

#include "audio/AudioManager.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ButtonSound);

void ButtonSound::Reflect(platform::Reflector& r) {
    r.Field("sound", sound);
}

void ButtonSound::Awake() {
    button = GetComponent<platform::Button>();
    if (button)
        button->onClick.Add(this, &ButtonSound::HandleClick);
}

void ButtonSound::OnDestroy() {
    if (button)
        button->onClick.Remove(this, &ButtonSound::HandleClick);
}

void ButtonSound::HandleClick() {
    AudioManager::Touch(sound.c_str());
}

}  // namespace quibblo
