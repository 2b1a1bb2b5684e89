/*
 * Works out which link of the label a click or a submit means and passes its id to the World's
 * UrlOpener. A click is looked up twice, the second time only if the first finds nothing.
 */
#include "ui/ClickableText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Input.h"
#include "platform/ui/RichText.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ClickableText);

void ClickableText::Start() {
    label = GetComponent<platform::RichText>();
}

void ClickableText::OnPointerClick(platform::PointerEventData& eventData) {
    platform::Log::Info("ClickableText =>OnPointerClick()");
    if (!label)
        return;
    const platform::Vector3 mouse = platform::Input::MousePosition();
    // The result -1 means no link at that point; 0 is a valid link.
    int link = label->FindIntersectingLink({mouse.x, mouse.y}, nullptr);
    if (link == -1)
        link = label->FindIntersectingLink(eventData.position, platform::Camera::Main());
    if (link == -1)
        return;
    Open(link);
}

void ClickableText::OnSubmit() {
    if (label && label->LinkCount() > 0)
        Open(0);
}

// Expects a label and a valid index, which both callers check first. Without a UrlOpener in the
// World the id is only logged.
void ClickableText::Open(int link) {
    const std::string& id = label->GetLinkId(link);
    platform::Log::Info("OpenURL => " + id);
    if (platform::UrlOpener* urls = GetWorld().GetService<platform::UrlOpener>())
        urls->Open(id);
}

}  // namespace quibblo
