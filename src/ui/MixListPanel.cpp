#include "ui/MixListPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/PlayerSettings.h"
#include "flow/GameManager.h"
#include "mix/MixPlayer.h"
#include "mix/SafeModeCut.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "platform/services/UrlOpener.h"
#include "platform/services/UserFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/MixListRow.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixListPanel);

void MixListPanel::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("openButton", openButton);
    r.Field("rowPrefab", rowPrefab);
    r.Field("rows", rows);
    r.Field("emptyNotice", emptyNotice);
    r.Field("olderButton", olderButton);
    r.Field("newerButton", newerButton);
    r.Field("pageText", pageText);
    r.Field("exportBar", exportBar);
    r.Field("exportFill", exportFill);
    r.Field("exportText", exportText);
    r.Field("openSongButton", openSongButton);
}

void MixListPanel::Awake() {
    PopUpPanel::Awake();
    if (exportBar)
        exportBar->SetActive(false);
}

void MixListPanel::Start() {
    if (openButton)
        openButton->onClick.Add(this, [this] { Show(); });
    if (olderButton)
        olderButton->onClick.Add(this, [this] { TurnPage(1); });
    if (newerButton)
        newerButton->onClick.Add(this, [this] { TurnPage(-1); });
    if (openSongButton)
        openSongButton->onClick.Add(this, [this] {
            if (auto* urls = GetWorld().GetService<platform::UrlOpener>())
                urls->OpenFile(exporter.Song());
        });
}

void MixListPanel::OnDestroy() {
    exporter.Cancel();
    PopUpPanel::OnDestroy();
}

void MixListPanel::Show(Action onCompleted) {
    const std::filesystem::path folder = MixLibrary::Folder(GetWorld());
    entries = folder.empty() ? std::vector<MixLibrary::Entry>{} : MixLibrary::List(folder);
    page = 0;
    PopUpPanel::Show(std::move(onCompleted));
    ShowPage();
    ShowExport();
}

void MixListPanel::TurnPage(int by) {
    const int pages = std::max(1, (static_cast<int>(entries.size()) + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE);
    page = std::clamp(page + by, 0, pages - 1);
    ShowPage();
}

const MixLibrary::Entry* MixListPanel::EntryOf(int row) const {
    const std::size_t at = static_cast<std::size_t>(page * ROWS_PER_PAGE + row);
    return row >= 0 && row < ROWS_PER_PAGE && at < entries.size() ? &entries[at] : nullptr;
}

namespace {

// The reason a file cannot be played, as a row has room for it: without the file's name (the row shows
// it) and without a parser's details.
std::string ShortReason(const MixLibrary::Entry& entry) {
    std::string reason = entry.error;
    const std::string head = "Cannot play the mix " + entry.path.string() + ": ";
    if (reason.rfind(head, 0) == 0)
        reason.erase(0, head.size());
    if (const std::size_t detail = reason.find(" ("); detail != std::string::npos)
        reason.erase(detail);
    return "Cannot be played: " + reason;
}

}  // namespace

void MixListPanel::ShowPage() {
    platform::World& world = GetWorld();
    for (const auto& shown : shownRows)
        if (shown)
            world.Destroy(shown.Get());
    shownRows.clear();
    const int pages = (static_cast<int>(entries.size()) + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE;
    if (emptyNotice)
        emptyNotice->SetActive(entries.empty());
    if (pageText)
        pageText->SetText(pages > 1 ? fmt::format("{0} / {1}", page + 1, pages) : "");
    if (olderButton)
        olderButton->GetGameObject().SetActive(page + 1 < pages);
    if (newerButton)
        newerButton->GetGameObject().SetActive(page > 0);
    if (!rowPrefab || !rows)
        return;
    const bool safe = PlayerSettings::IsSafeMode(world);
    for (int row = 0; const MixLibrary::Entry* entry = EntryOf(row); ++row) {
        platform::GameObject* copy =
            rowPrefab->Instantiate(world, rows.Get(), world.GetService<platform::Assets>());
        MixListRow* shown = copy ? copy->GetComponent<MixListRow>() : nullptr;
        if (!shown) {
            platform::Log::Error("MixListPanel => the row template \"" + rowPrefab->File() +
                                 "\" has no MixListRow");
            if (copy)
                world.Destroy(copy);
            return;
        }
        copy->SetName("MixRow " + std::to_string(row + 1));
        copy->GetTransform().anchoredPosition = {0, -ROW_STEP * static_cast<float>(row)};
        shownRows.emplace_back(copy);
        const bool read = entry->mix.has_value();
        // A stage pack's mix plays while its pack is installed; otherwise the row says which it needs.
        const bool packMissing =
            read && !entry->mix->packId.empty() &&
            !(GameManager::Instance() && GameManager::Instance()->PackOfMix(*entry->mix));
        const bool playable = read && !packMissing;
        shown->Show(
            read ? MixLibrary::StageName(*entry->mix) : entry->path.filename().string(),
            packMissing ? "Needs the stage pack \"" + entry->mix->packId + "\", which is not installed"
            : read ? MixLibrary::When(*entry->mix) + "  ·  " + MixLibrary::Clock(entry->mix->LengthSeconds())
                   : ShortReason(*entry));
        if (shown->safeModeMark)
            shown->safeModeMark->SetActive(playable && safe && SafeModeCut::HasHorror(*entry->mix));
        if (shown->playButton) {
            shown->playButton->GetGameObject().SetActive(playable);
            shown->playButton->onClick.Add(this, [this, row] { Play(row); });
        }
        if (shown->exportButton) {
            shown->exportButton->GetGameObject().SetActive(playable);
            shown->exportButton->onClick.Add(this, [this, row] { Export(row); });
        }
    }
}

void MixListPanel::Play(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix || !GameManager::Instance())
        return;
    if (MixPlayer* player = GameManager::Instance()->PlayMix(*entry->mix)) {
        // Leaving the replay comes back here, to the list it was played from.
        player->onLeft.Add(this, [this] { Show(); });
        Hide();
    }
}

void MixListPanel::Export(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix || exporter.GetState() == MixExporter::State::RENDERING)
        return;
    const std::filesystem::path song = MixLibrary::SongPath(*entry->mix, platform::UserFolders::Music());
    const auto* assets = GetWorld().GetService<platform::Assets>();
    std::error_code ec;
    const std::string assetFolder = assets ? std::filesystem::absolute(assets->Root(), ec).string() : "";
    exportName = MixLibrary::StageName(*entry->mix);
    platform::Log::Info("MixListPanel => making the song {0}", song.string());
    // The song is made by another run of the game, which keeps none of the player's settings: it is told.
    exporter.safeMode = PlayerSettings::IsSafeMode(GetWorld());
    exporter.Start(entry->path, song, assetFolder);
    ShowExport();
}

void MixListPanel::Update() {
    if (exporter.GetState() != MixExporter::State::RENDERING)
        return;
    const auto* app = GetWorld().GetService<platform::Application>();
    exporter.Update(app && app->headless);
    ShowExport();
}

void MixListPanel::ShowExport() {
    using State = MixExporter::State;
    const State state = exporter.GetState();
    if (exportBar)
        exportBar->SetActive(state != State::IDLE);
    if (exportFill)
        exportFill->fillAmount = static_cast<float>(state == State::FAILED ? 0.0 : exporter.Progress());
    if (openSongButton)
        openSongButton->GetGameObject().SetActive(state == State::DONE);
    const int percent = static_cast<int>(exporter.Progress() * 100);
    if (state == shownState && (state != State::RENDERING || percent == shownPercent))
        return;
    shownPercent = percent;
    if (state != shownState) {
        if (state == State::DONE)
            platform::Log::Info("MixListPanel => the song is ready: {0}", exporter.Song().string());
        else if (state == State::FAILED)
            platform::Log::Warning("MixListPanel => no song was made: " + exporter.Error());
    }
    shownState = state;
    if (!exportText)
        return;
    if (state == State::RENDERING)
        exportText->SetText(fmt::format("Making a song of {0}... {1}%", exportName, percent));
    else if (state == State::DONE)
        exportText->SetText("Saved to " + exporter.Song().string());
    else if (state == State::FAILED)
        exportText->SetText("No song was made: " + exporter.Error());
}

}  // namespace quibblo
