#include "ui/CreditsPanel.h"

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(CreditsPanel);

void CreditsPanel::Reflect(platform::Reflector& r) {
    GenericPanel::Reflect(r);
    r.Field("tabs", tabs);
    r.Field("pages", pages);
}

void CreditsPanel::Start() {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i])
            tabs[i]->onClick.Add(this, [this, i] { ShowPage(i); });
}

void CreditsPanel::OnDestroy() {
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
}

void CreditsPanel::ShowPage(std::size_t index) {
    if (index >= pages.size())
        return;
    page = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i])
            pages[i]->SetActive(i == index);
}

void CreditsPanel::Show(Action onCompleted) {
    ShowPage(0);
    GenericPanel::Show(std::move(onCompleted));
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->AddBackTaker(this, [this] {
            if (!isShown())
                return false;
            HandleCloseButton();
            return true;
        });
    if (platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
        focus && focus->RingShown())
        focus->FocusFirstIn(*content);
}

void CreditsPanel::Hide(Action onCompleted) {
    if (!isShown())
        return;
    GenericPanel::Hide(std::move(onCompleted));
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
}

}  // namespace quibblo
