/*
 * Builds a page in two steps: ReadPage parses the stage's template into entries, then ShowPage
 * fills the rows from the part of them that Listed lets through. Opening, turning and refreshing
 * all call the two in that order, as ShowPage only draws what was read last. While a stage's files
 * are on their way pageReady is false, and Update keeps asking until they are in. Row numbers
 * index the result of Listed, not entries. All bonus loops share one source, so the stops counter
 * keeps a delayed stop from hitting a newer loop.
 */
#include "ui/ComboBook.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "mix/SafeModeCut.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(ComboBook);

namespace {
// A loop that is replaced or stopped is muted first; this long after, its ramp is over and it stops.
constexpr float STOP_AFTER_SECONDS = 0.05f;
}  // namespace

void ComboBookStage::Reflect(platform::Reflector& r) {
    r.Field("stage", stage);
    r.Field("name", name);
    r.Field("stageTemplate", stageTemplate);
    r.Field("group", group);
}

void ComboBookRow::Reflect(platform::Reflector& r) {
    r.Field("row", row);
    r.Field("nameText", nameText);
    r.Field("members", members);
    r.Field("playButton", playButton);
}

void ComboBook::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("stages", stages);
    r.Field("rows", rows);
    r.Field("stageText", stageText);
    r.Field("countText", countText);
    r.Field("openButton", openButton);
    r.Field("previousButton", previousButton);
    r.Field("nextButton", nextButton);
    r.Field("loopSource", loopSource);
}

void ComboBook::Start() {
    if (openButton)
        openButton->onClick.Add(this, [this] { Show(); });
    if (previousButton)
        previousButton->onClick.Add(this, [this] { TurnPage(-1); });
    if (nextButton)
        nextButton->onClick.Add(this, [this] { TurnPage(1); });
    // The index is captured by value, so each button keeps its own row number whatever combo the
    // row shows later.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].playButton)
            rows[i].playButton->onClick.Add(this, [this, i] { Play(static_cast<int>(i)); });
}

void ComboBook::Show(Action onCompleted) {
    page = 0;
    PopUpPanel::Show(std::move(onCompleted));
    ReadPage();
    ShowPage();
}

void ComboBook::Hide(Action onCompleted) {
    StopLoop();
    PopUpPanel::Hide(std::move(onCompleted));
}

void ComboBook::TurnPage(int by) {
    if (stages.empty())
        return;
    const int count = static_cast<int>(stages.size());
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again: with 5 stages, one back from page 0 gives -1, then 4; one on from page 4 gives
    // 0.
    page = ((page + by) % count + count) % count;
    StopLoop();
    ReadPage();
    ShowPage();
}

void ComboBook::Update() {
    // Once the page is ready there is nothing to wait for. The range test also covers a book
    // without stages, where page is 0 and no stage may be indexed.
    if (!isShown() || pageReady || page >= static_cast<int>(stages.size()))
        return;
    if (platform::AssetDownloads::Of(GetWorld()).IsReady(stages[static_cast<std::size_t>(page)].group)) {
        ReadPage();
        ShowPage();
    }
}

void ComboBook::ReadPage() {
    entries.clear();
    // Ready unless the download check below says otherwise, so a page without a stage, or a stage
    // with an empty group name, never makes Update wait.
    pageReady = true;
    if (page >= static_cast<int>(stages.size()))
        return;
    const ComboBookStage& shown = stages[static_cast<std::size_t>(page)];
    platform::AssetDownloads& downloads = platform::AssetDownloads::Of(GetWorld());
    if (!shown.group.empty() && !downloads.IsReady(shown.group)) {
        pageReady = false;
        downloads.Fetch(shown.group);
    }
    // The template is read even while its group is still being fetched, so the names can be listed
    // early. If it cannot be read, entries stays empty and every row is hidden; a pending page
    // gets another try from Update.
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    std::string text;
    if (!assets || !platform::ReadTextFile(assets->FullPath(shown.stageTemplate), text)) {
        platform::Log::Error("ComboBook => cannot read the stage template {0}", shown.stageTemplate);
        return;
    }
    entries = ReadCombos(text, shown.stageTemplate);
}

namespace {
using nlohmann::json;

// The pictures of the loop icons in a template's tree, by icon ID: each object with a LoopIcon and an
// Image. False, with the JSON reader's reason, where a field is of the wrong type (never a throw: a stage's
// template comes with its download, and the page is built without exceptions).
bool CollectIcons(const json& node, std::map<int, std::string>& icons, std::string& why) {
    if (!node.is_object())
        return true;
    int id = 0;
    std::string sprite;
    // An empty array to stand for a missing key: the loops then run zero times, and the key is
    // looked up only after contains has found it, as the const lookup requires.
    const json none = json::array();
    const json& components = node.contains("components") ? node["components"] : none;
    for (const json& component : components) {
        if (!component.is_object())
            continue;
        std::string type;
        if (!platform::ValueOr(component, "type", std::string(), type, why))
            return false;
        // The type is tested before each get because get throws on a mismatch. An ID or sprite of
        // the wrong type is passed over, whereas a wrong "type" field refuses the whole template.
        if (type == "LoopIcon" && component.contains("ID") && component["ID"].is_number_integer())
            id = component["ID"].get<int>();
        else if (type == "Image" && component.contains("sprite") && component["sprite"].is_string())
            sprite = component["sprite"].get<std::string>();
    }
    // An id of 0 means that no loop icon was found on this object, so 0 cannot serve as an icon's
    // ID. emplace keeps the first picture for a repeated ID, and a parent comes before its
    // children.
    if (id != 0 && !sprite.empty())
        icons.emplace(id, sprite);
    const json& children = node.contains("children") ? node["children"] : none;
    for (const json& child : children)
        if (!CollectIcons(child, icons, why))
            return false;
    return true;
}

// The combos of the stage template's BonusCombos, in order; false with the reason as above.
bool ReadEntries(const json& stage, std::vector<ComboBookEntry>& read, std::string& why) {
    std::map<int, std::string> icons;
    // Pictures are gathered from the whole tree first, since a combo may name an icon at any
    // depth; the combos themselves are looked for only among the root's components.
    if (!CollectIcons(stage, icons, why))
        return false;
    if (!stage.is_object()) {
        // Refused as the reader's value() refuses anything but an object, with its reason.
        std::vector<int> unused;
        return platform::ValueOr(stage, "components", std::vector<int>{}, unused, why);
    }
    const json none = json::array();
    const json& components = stage.contains("components") ? stage["components"] : none;
    for (const json& component : components) {
        std::string type;
        if (!component.is_object())
            continue;
        if (!platform::ValueOr(component, "type", std::string(), type, why))
            return false;
        if (type != "BonusCombos")
            continue;
        const json& combos = component.contains("combos") ? component["combos"] : none;
        for (const json& combo : combos) {
            ComboBookEntry entry;
            // A field that is absent takes its default, so a combo without a loop is still listed.
            // One of the wrong type ends the reading, and ReadCombos then returns no combos at
            // all.
            if (!platform::ValueOr(combo, "name", std::string(), entry.name, why) ||
                !platform::ValueOr(combo, "performers", std::vector<int>{}, entry.performers, why) ||
                !platform::ValueOr(combo, "loop", std::string(), entry.loop, why))
                return false;
            // Exactly one icon is added per performer, even an empty one, so the two lists stay in
            // step. The count test comes first because indexing the map would insert the missing
            // ID.
            for (int id : entry.performers)
                entry.icons.push_back(icons.count(id) ? icons[id] : "");
            read.push_back(std::move(entry));
        }
    }
    return true;
}
}  // namespace

std::vector<ComboBookEntry> ComboBook::ReadCombos(const std::string& text, const std::string& file) {
    std::vector<ComboBookEntry> read;
    std::string why;
    json stage;
    if (!platform::ParseJson(text, stage, why) || !ReadEntries(stage, read, why)) {
        platform::Log::Error("ComboBook => the stage template {0} does not parse: {1}", file, why);
        // Combos read before the faulty one are already in the list; they are dropped so that a
        // page is either complete or empty.
        read.clear();
    }
    return read;
}

// The pointers lead into entries and hold only until ReadPage clears it, so callers ask for a new
// list each time and do not keep one.
std::vector<const ComboBookEntry*> ComboBook::Listed() const {
    std::vector<const ComboBookEntry*> listed;
    if (page >= static_cast<int>(stages.size()))
        return listed;
    const int stage = stages[static_cast<std::size_t>(page)].stage;
    const bool safe = PlayerSettings::IsSafeMode(GetWorld());
    for (const ComboBookEntry& entry : entries) {
        const bool horror = std::any_of(entry.performers.begin(), entry.performers.end(),
                                        [&](int id) { return SafeModeCut::IsHorrorIcon(stage, id); });
        // Later combos move up over one that is left out: without the second of four, row 1 shows
        // the third. Play has to look its row up in this same list to match what is on screen.
        if (!(safe && horror))
            listed.push_back(&entry);
    }
    return listed;
}

bool ComboBook::IsFound(const ComboBookEntry& entry) const {
    if (page >= static_cast<int>(stages.size()))
        return false;
    // Finds are looked up by stage name and combo name, not by position, so reordering combos
    // keeps them while renaming either asks for a different find.
    return PlayerSettings::IsComboFound(GetWorld(), stages[static_cast<std::size_t>(page)].name, entry.name);
}

void ComboBook::ShowPage() {
    const std::vector<const ComboBookEntry*> listed = Listed();
    // Counted over the listed combos only, so both numbers of the text cover the same set and safe
    // mode leaves its hidden combos out of each.
    const auto found =
        std::count_if(listed.begin(), listed.end(), [this](const ComboBookEntry* e) { return IsFound(*e); });
    if (stageText)
        stageText->SetText(
            page < static_cast<int>(stages.size()) ? stages[static_cast<std::size_t>(page)].name : "");
    if (countText)
        countText->SetTextFormat(FOUND_TEXT, {std::to_string(found), std::to_string(listed.size())});
    for (std::size_t i = 0; i < rows.size(); ++i)
        ShowRow(rows[i], i < listed.size() ? listed[i] : nullptr);
    if (previousButton)
        previousButton->GetGameObject().SetActive(stages.size() > 1);
    if (nextButton)
        nextButton->GetGameObject().SetActive(stages.size() > 1);
}

void ComboBook::ShowRow(ComboBookRow& row, const ComboBookEntry* entry) {
    if (row.row)
        row.row->SetActive(entry != nullptr);
    if (!entry)
        return;
    const bool found = IsFound(*entry);
    if (row.nameText)
        row.nameText->SetText(entry->name);
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    for (std::size_t m = 0; m < row.members.size(); ++m) {
        platform::Image* image = row.members[m].Get();
        if (!image)
            continue;
        // A row can have more slots than the combo has members: three icons in a row of five fill
        // slots 0 to 2, and the rest are hidden.
        const bool member = m < entry->icons.size();
        image->GetGameObject().SetActive(member);
        if (!member)
            continue;
        // Before the stage's files are in, a plain silhouette.
        const std::string& icon = entry->icons[m];
        // Rows are reused from page to page, so the sprite is set even when there is none to load;
        // otherwise the last page's picture would stay.
        image->sprite = assets && pageReady && !icon.empty() ? assets->Load<platform::Sprite>(icon) : nullptr;
        image->color = found ? FOUND_COLOUR : SILHOUETTE_COLOUR;
    }
    if (row.playButton)
        row.playButton->GetGameObject().SetActive(found && pageReady && !entry->loop.empty());
}

// Checks again what ShowRow checked before showing the button, because any row number can be
// passed in. The range test must come before the row is used as an index.
void ComboBook::Play(int row) {
    const std::vector<const ComboBookEntry*> listed = Listed();
    if (row < 0 || row >= static_cast<int>(listed.size()) || !IsFound(*listed[static_cast<std::size_t>(row)]))
        return;
    const ComboBookEntry& entry = *listed[static_cast<std::size_t>(row)];
    const AudioManager* audio = AudioManager::Instance.Get();
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    // At an effects level of 0 the effects play nothing, the book's loops with them.
    if (!loopSource || !assets || (audio && !(audio->GetSfxVolume() > 0)))
        return;
    if (!pageReady || entry.loop.empty())
        return;
    const platform::AudioClip* clip = assets->Load<platform::AudioClip>(entry.loop);
    if (!clip)
        return;
    platform::Log::Info("ComboBook => plays the bonus loop of \"{0}\"", entry.name);
    ++stops;  // a stop on its way is for the loop this one replaces
    loopSource->clip = clip;
    loopSource->loop = false;
    // StopLoop leaves the source muted even after its delayed stop has run, so without this line
    // the next loop would play in silence.
    loopSource->mute = false;
    loopSource->Play();
}

void ComboBook::StopLoop() {
    if (!loopSource || !loopSource->IsPlaying())
        return;
    loopSource->mute = true;  // ramps down without a click, then stops
    // The call remembers its own number. If this stop is 5 and Play raises the counter to 6 before
    // the delay is over, 5 no longer matches and the new loop plays on. The source is tested again
    // as well, since it may be gone by then.
    const int stop = ++stops;
    Utils::DelayedCall(this, STOP_AFTER_SECONDS, [this, stop] {
        if (stop == stops && loopSource)
            loopSource->Stop();
    });
}

}  // namespace quibblo
