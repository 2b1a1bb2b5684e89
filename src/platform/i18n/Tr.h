#pragma once
// Tr: a text the game builds in code, in the player's language. The English text is the key (and what the
// translators' .pot lists: scripts/i18n/make-pot.py finds every Tr and TrNoop in the code), with numbers
// and names put in through placeholders such as {0}, so that a translation may move them.
//
//     statusText->SetText(platform::Tr(GetWorld(), "Loading {0}%", percent));
//     constexpr const char* FAILED_TEXT = platform::TrNoop("The stage did not load.");  // shown by a Text
//
// A label (Text) translates its own text when it is shown, so a fixed text set on one only needs TrNoop
// to be listed; Tr is for texts with placeholders, whose formatted words no catalogue holds.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/i18n/Translator.h"

namespace platform {

/// Marks text for the translators' list; the text itself, translated where a label shows it.
constexpr const char* TrNoop(const char* text) {
    return text;
}

/// msgid in the language world shows (English without a Translator).
inline std::string_view TrText(const World& world, std::string_view msgid) {
    const Translator* t = world.GetService<Translator>();
    return t ? t->Translate(msgid) : msgid;
}

/// msgid translated, its placeholders filled with args. A translation whose placeholders do not fit the
/// arguments (the build checks they do) falls back to the English text.
template <class... Args>
std::string Tr(const World& world, std::string_view msgid, Args&&... args) {
    const std::string_view text = TrText(world, msgid);
    if constexpr (sizeof...(Args) == 0) {
        return std::string(text);
    } else {
        try {
            return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
        } catch (const fmt::format_error&) {
            return fmt::format(fmt::runtime(msgid), std::forward<Args>(args)...);
        }
    }
}

}  // namespace platform
