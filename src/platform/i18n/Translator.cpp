/*
 * Switches the language and looks up texts in it. SetLanguage records the wish in `chosen` and
 * either shows it at once or starts a download and leaves `waiting` set; EndTick then polls until
 * the texts are ready or have failed. Both end in Show, which loads the catalogue, replaces
 * `texts` and tells the listeners. Until then `shown`, and what Translate returns, stay as they
 * were.
 */
#include "platform/i18n/Translator.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/files/AssetDownloads.h"
#include "platform/i18n/Languages.h"
#include "platform/scene/Assets.h"

namespace platform {

std::string Translator::CatalogPath(std::string_view tag) {
    return "lang/" + std::string(tag) + ".json";
}

std::string Translator::DownloadGroup(std::string_view tag) {
    // English and unknown tags need no download, which SetLanguage reads from the empty name.
    if (!Languages::Find(tag) || tag == "en")
        return "";
    return "lang-" + std::string(tag);
}

Translator::Translator(Assets* assets_) : assets(assets_) {}

void Translator::SetLanguage(std::string_view tag) {
    chosen = Languages::Find(tag) ? std::string(tag) : "en";
    waiting = true;
    if (World* world = assets ? assets->GetWorld() : nullptr) {
        const std::string group = DownloadGroup(chosen);
        AssetDownloads& downloads = AssetDownloads::Of(*world);
        if (!group.empty() && !downloads.IsReady(group)) {
            Log::Info("Language => {0} waits for its texts ({1})", chosen, group);
            downloads.Fetch(group);
            return;
        }
    }
    // Cleared before Show, which calls listeners: one that sets another language may start a new
    // wait, and clearing afterwards would lose it.
    waiting = false;
    Show(chosen);
}

void Translator::EndTick(World& world) {
    if (!waiting)
        return;
    AssetDownloads& downloads = AssetDownloads::Of(world);
    const std::string group = DownloadGroup(chosen);
    const DownloadProgress p = downloads.Progress(group);
    if (p.state == DownloadState::FAILED) {
        Log::Warning(fmt::format("Language => the texts of {0} did not come; staying in {1}", chosen, shown));
        waiting = false;
        // Gives up the wish, so that `chosen` again agrees with what is on screen.
        chosen = shown;
        return;
    }
    if (p.state != DownloadState::READY)
        return;
    waiting = false;
    Show(chosen);
}

bool Translator::Show(const std::string& tag) {
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> loaded;
    if (tag != "en" && assets) {
        const std::string path = assets->FullPath(CatalogPath(tag));
        std::ifstream in(path, std::ios::binary);
        try {
            // Parsing a stream that did not open throws too, so a missing file and a malformed one
            // both end in the catch.
            const nlohmann::json catalog = nlohmann::json::parse(in);
            for (const auto& [msgid, msgstr] : catalog.at("texts").items())
                loaded.emplace(msgid, msgstr.get<std::string>());
        } catch (const std::exception& e) {
            Log::Error("Language => cannot read \"{0}\": {1}; showing English", path, e.what());
            loaded.clear();
        }
    }
    const Languages::Info* info = Languages::Find(tag);
    // A catalogue that failed or is empty means English: for "fr", `shown` becomes "en", no script
    // font is set and the result is false.
    shown = loaded.empty() && tag != "en" ? "en" : tag;
    scriptFont = shown == tag && info && info->font ? info->font : "";
    texts = std::move(loaded);
    ++generation;
    Log::Info("Language => {0}", shown);
    // Last of the changes, so listeners already find the new texts, font and generation.
    onLanguageChanged.Invoke();
    return shown == tag;
}

// The view points into `texts` or at `msgid` itself, so it must not be kept across a language
// change, which replaces the map.
std::string_view Translator::Translate(std::string_view msgid) const {
    if (texts.empty())
        return msgid;
    auto it = texts.find(msgid);
    return it == texts.end() ? msgid : std::string_view(it->second);
}

}  // namespace platform
