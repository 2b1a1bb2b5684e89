/*
 * Steps through the platform's list of languages, one per press. A press finds the language after
 * the chosen one and passes it to Choose, which stores it and hands it to the translator. The
 * label is redrawn from the translator's current language at the start, after a choice and
 * whenever the translator reports a change.
 */
#include "ui/LanguageRow.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/LanguageSetting.h"
#include "platform/i18n/Languages.h"
#include "platform/i18n/Translator.h"
#include "platform/scene/Reflector.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(LanguageRow);

void LanguageRow::Reflect(platform::Reflector& r) {
    r.Field("button", button);
    r.Field("nameText", nameText);
}

// The remainder wraps the end of the list: with 3 languages, index 2 gives 3 % 3 = 0, the first.
std::string LanguageRow::NextAfter(const std::string& tag) {
    const auto& all = platform::Languages::All();
    const int at = platform::Languages::IndexOf(tag);
    return all[static_cast<std::size_t>(at + 1) % all.size()].tag;
}

void LanguageRow::Start() {
    if (button)
        button->onClick.Add(this, [this] {
            const auto* translator = GetWorld().GetService<platform::Translator>();
            Choose(NextAfter(translator ? translator->Chosen() : "en"));
        });
    if (auto* translator = GetWorld().GetService<platform::Translator>())
        translator->onLanguageChanged.Add(this, &LanguageRow::ShowName);
    ShowName();
}

// Start subscribed this row; without the removal the translator could call a row that is gone.
void LanguageRow::OnDestroy() {
    if (auto* translator = GetWorld().GetService<platform::Translator>())
        translator->onLanguageChanged.Remove(this, &LanguageRow::ShowName);
}

void LanguageRow::Choose(const std::string& tag) {
    platform::Log::Info("LanguageRow => " + tag);
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    platform::LanguageSetting::Store(prefs, tag);
    prefs.Save();
    if (auto* translator = GetWorld().GetService<platform::Translator>())
        translator->SetLanguage(tag);
    ShowName();
}

void LanguageRow::ShowName() {
    if (!nameText)
        return;
    const auto* translator = GetWorld().GetService<platform::Translator>();
    // Looks up the language in use, not the chosen one: the two can differ while a new language
    // waits for its font.
    const platform::Languages::Info* info =
        platform::Languages::Find(translator ? translator->Language() : "en");
    nameText->translate = false;  // a language's name is written in that language
    nameText->SetText(info ? info->name : "English");
}

}  // namespace quibblo
