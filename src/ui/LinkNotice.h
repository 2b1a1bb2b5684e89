#pragma once
// LinkNotice: says on the menu, for a few seconds, why a shared link did not open (it is damaged, made by
// a newer game, of a stage the game does not have, or holds horror in safe mode). The log says what was
// wrong in full; the notice is a short sentence a child can read.
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace quibblo {

class LinkNotice : public platform::Component {
public:
    PLATFORM_COMPONENT(LinkNotice)

    static constexpr float NOTICE_SECONDS = 6.0f;

    /// Shown with the text; hidden before and after.
    platform::Ref<platform::GameObject> notice;
    platform::Ref<platform::Text> noticeText;

    void Show(const std::string& text);
    bool IsShowing() const;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;

private:
    int showings = 0;
};

}  // namespace quibblo
