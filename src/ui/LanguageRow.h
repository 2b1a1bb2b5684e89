#pragma once
// LanguageRow: the settings' Language row. Its button shows the language the game speaks, in that
// language's own words, and each press moves on to the next one: the whole game changes at once, and the
// choice is kept (the "Language" preference) over the system's or the browser's language from then on.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace quibblo {

class LanguageRow : public platform::Component {
public:
    PLATFORM_COMPONENT(LanguageRow)

    /// Moves on to the next language; may be absent.
    platform::Ref<platform::Button> button;
    /// The language's name on the button; may be absent.
    platform::Ref<platform::Text> nameText;

    /// Chooses tag: shown at once (or once its font is there), and kept.
    void Choose(const std::string& tag);
    /// The language after the one chosen, in the settings' order (English after the last).
    static std::string NextAfter(const std::string& tag);

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowName();
};

}  // namespace quibblo
