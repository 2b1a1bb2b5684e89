/*
 * Lists the kept mixes a page at a time and carries out what the player asks of one of them.
 * Relist fills `entries` from the folder, ShowPage builds row objects from the current page, and a
 * row's buttons carry its number, which EntryOf turns back into an entry at the click. Code that
 * changes the mix files therefore relists and then rebuilds the page, so that row numbers and
 * entries agree. A deletion waits in `deleted` until Undo or ForgetDeleted empties it, while
 * Update follows the song that `exporter` is making. The undo bar and the export bar share one
 * place, so ShowUndo and ShowExport both look at the two states.
 */
#include "ui/MixListPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/PlayerSettings.h"
#include "common/Utils.h"
#include "flow/GameManager.h"
#include "mix/MixLink.h"
#include "mix/MixPlayer.h"
#include "mix/SafeModeCut.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NameText.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "platform/services/ShareService.h"
#include "platform/services/UrlOpener.h"
#include "platform/services/UserFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/MixListRow.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixListPanel);

// Hands over the references and the row template by name, after the base's fields. The state of a
// session (entries, page, the deletion, the typed name, the exporter) is not among them.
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
    r.Field("undoBar", undoBar);
    r.Field("undoText", undoText);
    r.Field("undoButton", undoButton);
    r.Field("shareNotice", shareNotice);
    r.Field("shareNoticeText", shareNoticeText);
    r.Field("renameBar", renameBar);
    r.Field("renameText", renameText);
    r.Field("letterButtons", letterButtons);
    r.Field("spaceButton", spaceButton);
    r.Field("eraseButton", eraseButton);
    r.Field("cancelButton", cancelButton);
    r.Field("okButton", okButton);
}

void MixListPanel::Awake() {
    PopUpPanel::Awake();
    if (exportBar)
        exportBar->SetActive(false);
    if (undoBar)
        undoBar->SetActive(false);
    if (renameBar)
        renameBar->SetActive(false);
    if (shareNotice)
        shareNotice->SetActive(false);
}

void MixListPanel::Start() {
    if (openButton)
        openButton->onClick.Add(this, [this] { Show(); });
    // Pages count from the newest mixes, so one page up is older and one page down is newer.
    if (olderButton)
        olderButton->onClick.Add(this, [this] { TurnPage(1); });
    if (newerButton)
        newerButton->onClick.Add(this, [this] { TurnPage(-1); });
    if (undoButton)
        undoButton->onClick.Add(this, [this] { Undo(); });
    for (const platform::Ref<platform::Button>& key : letterButtons) {
        // An empty slot yields an empty name, which fails the length test below before `key` is
        // used. "KeyQ" types Q; "Key1" or "KeyQQ" would get no handler.
        const std::string& name = key ? key->GetGameObject().GetName() : std::string();
        // "KeyA": the letter is the last of its name.
        if (name.size() == 4 && name.rfind("Key", 0) == 0 && name[3] >= 'A' && name[3] <= 'Z')
            key->onClick.Add(this, [this, letter = name[3]] { Type(letter); });
    }
    if (spaceButton)
        spaceButton->onClick.Add(this, [this] { Type(' '); });
    if (eraseButton)
        eraseButton->onClick.Add(this, [this] { Erase(); });
    if (cancelButton)
        cancelButton->onClick.Add(this, [this] { CancelRename(); });
    if (okButton)
        okButton->onClick.Add(this, [this] { ConfirmRename(); });
    if (openSongButton)
        openSongButton->onClick.Add(this, [this] {
            // The path is asked for at the click, so the button opens the latest song and not the
            // one known when it was wired.
            if (auto* urls = GetWorld().GetService<platform::UrlOpener>())
                urls->OpenFile(exporter.Song());
        });
}

// A deletion still on offer becomes final here, since nobody can press its undo any more. The base
// goes last because ForgetDeleted still updates the bars.
void MixListPanel::OnDestroy() {
    exporter.Cancel();
    ForgetDeleted();
    PopUpPanel::OnDestroy();
}

// May run as well as OnDestroy: the second ForgetDeleted finds `deleted` empty and returns.
void MixListPanel::OnApplicationQuit() {
    ForgetDeleted();
}

// Replaces `entries`, so a pointer got from EntryOf earlier must not be used afterwards. `page` is
// left alone: a caller whose list may have become shorter has to bring it back into range before
// ShowPage.
void MixListPanel::Relist() {
    const std::filesystem::path folder = MixLibrary::Folder(GetWorld());
    entries = folder.empty() ? std::vector<MixLibrary::Entry>{} : MixLibrary::List(folder);
}

void MixListPanel::Show(Action onCompleted) {
    // What a game killed during an undo's seconds left set aside was deleted by the player.
    if (const std::filesystem::path folder = MixLibrary::Folder(GetWorld());
        !folder.empty() && platform::UserFolders::MayWrite(GetWorld()))
        MixLibrary::ForgetSetAside(folder, deleted);
    // A name half typed at the last showing is dropped. Nothing in this class ends an export or an
    // undo when the panel hides, so both bars are drawn afresh below from their present state.
    CancelRename();
    Relist();
    page = 0;
    PopUpPanel::Show(std::move(onCompleted));
    ShowPage();
    ShowExport();
    ShowUndo();
}

// Delete and ConfirmRename ask this just before they touch a file. Playing, sharing and exporting
// leave the mix files as they are and do not ask.
bool MixListPanel::MayChangeMixes() {
    if (platform::UserFolders::MayWrite(GetWorld()))
        return true;
    platform::Log::Info("MixListPanel => another copy of the game keeps the mixes: this one changes none");
    return false;
}

void MixListPanel::Delete(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !MayChangeMixes())
        return;
    ForgetDeleted();  // one undo at a time: an earlier deletion is done for good
    std::string error;
    // The file is moved out of the list's sight, not removed, which is what lets Undo restore it.
    // If that fails, the list stays as it is and no undo is offered.
    const std::optional<std::filesystem::path> aside = MixLibrary::SetAside(entry->path, error);
    if (!aside) {
        platform::Log::Error(error);
        return;
    }
    deleted = *aside;
    // A file that could not be read has no mix to describe, so its file name stands in. This has
    // to come before Relist, which leaves `entry` dangling.
    deletedName = entry->mix ? MixLibrary::Describe(*entry->mix) : entry->path.filename().string();
    platform::Log::Info("MixListPanel => deleted the mix {0} (it can be brought back for a few seconds)",
                        entry->path.string());
    // The number ties the delayed call to this deletion. Delete A (1), undo it (2), delete B (3):
    // A's call then finds 1 against 3 and does nothing, so B keeps its full time.
    const int deletion = ++deletions;
    Utils::DelayedCall(this, UNDO_SECONDS, [this, deletion] {
        if (deletion == deletions)
            ForgetDeleted();
    });
    const int shownPage = page;
    Relist();
    // Rounds up: with 11 mixes there are (11 + 4) / 5 = 3 pages. Deleting the one on the last page
    // (index 2) leaves 10 mixes and 2 pages, so the page drops to index 1. An empty list counts as
    // one page, which keeps the index at 0.
    const int pages = std::max(1, (static_cast<int>(entries.size()) + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE);
    page = std::min(shownPage, pages - 1);
    ShowPage();
    ShowUndo();
}

void MixListPanel::Undo() {
    if (deleted.empty())
        return;
    std::string error;
    if (MixLibrary::Restore(deleted, error)) {
        platform::Log::Info("MixListPanel => the mix " + deleted.parent_path().string() + "/" +
                            deleted.stem().string() + " is back");
    } else {
        platform::Log::Error(error);
        MixLibrary::Forget(deleted);
    }
    // Emptied before ShowUndo, which takes a path here as an undo on offer. The raised number
    // makes the pending delayed call miss.
    deleted.clear();
    ++deletions;
    Relist();
    ShowPage();
    ShowUndo();
}

// Keeps the file's path, not the row, so turning the page while the field is open does not change
// which mix gets the name. A file without a readable mix cannot be renamed.
void MixListPanel::Rename(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix)
        return;
    renaming = entry->path;
    typed = entry->mix->name;
    if (renameBar)
        renameBar->SetActive(true);
    ShowTyped();
}

// Does nothing while no field is open. The limit counts bytes, not characters, so a name with
// letters outside ASCII reaches it sooner.
void MixListPanel::Type(char c) {
    if (renaming.empty() || typed.size() >= MixFile::MAX_NAME)
        return;
    if (c == ' ') {
        // No space at the start and no two in a row.
        if (!typed.empty() && typed.back() != ' ')
            typed += ' ';
    } else if (c >= 'A' && c <= 'Z') {
        // The keys send capitals, and the place in the word decides the case: O, L, D, space, T
        // gives "Old T".
        const bool first = typed.empty() || typed.back() == ' ';
        typed += first ? c : static_cast<char>(c - 'A' + 'a');
    }
    ShowTyped();
}

void MixListPanel::Erase() {
    if (!typed.empty()) {
        // A name given before may hold any letters: one whole character goes, not a byte of it.
        do
            typed.pop_back();
        while (!typed.empty() && (static_cast<unsigned char>(typed.back()) & 0xC0) == 0x80);
        if (!typed.empty() && (static_cast<unsigned char>(typed.back()) & 0x80) != 0)
            typed.pop_back();
    }
    ShowTyped();
}

// The underscore marks where typing goes on. It is added to the shown text alone and never enters
// `typed`.
void MixListPanel::ShowTyped() {
    if (renameText)
        renameText->SetText(typed + "_");
}

// Also the way ConfirmRename and Show close the field. An empty `renaming` is what the other
// methods read as "closed", so calling this with no field open is harmless.
void MixListPanel::CancelRename() {
    renaming.clear();
    typed.clear();
    if (renameBar)
        renameBar->SetActive(false);
}

void MixListPanel::ConfirmRename() {
    if (renaming.empty())
        return;
    if (!MayChangeMixes()) {
        CancelRename();
        return;
    }
    std::string error;
    // Type allows one space at the end, ready for the next word; it is cut here, so "Old " is
    // saved as "Old".
    std::string shown = typed;
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    // The library returns the name it really gave, which can differ from the typed one; the log
    // shows that one.
    if (const std::optional<std::string> name = MixLibrary::Rename(renaming, shown, error))
        platform::Log::Info("MixListPanel => the mix {0} is named \"{1}\"", renaming.string(), *name);
    else
        platform::Log::Error(error);
    // Has to follow the renaming, as it clears the path and the text. The field closes and the
    // list is read again even when the renaming failed.
    CancelRename();
    const int shownPage = page;
    Relist();
    page = shownPage;
    ShowPage();
}

// Makes the deletion final, for the delayed call, the next Delete, and the end of the panel or the
// game. No relisting is needed: the mix left the list when it was set aside.
void MixListPanel::ForgetDeleted() {
    if (deleted.empty())
        return;
    MixLibrary::Forget(deleted);
    platform::Log::Info("MixListPanel => the mix " + deleted.parent_path().string() + "/" +
                        deleted.stem().string() + " is gone");
    deleted.clear();
    ShowUndo();
}

void MixListPanel::ShowUndo() {
    const bool offered = !deleted.empty();
    if (undoBar)
        undoBar->SetActive(offered);
    // The name can come from inside a file, so it is cleaned for display; `deletedName` itself
    // stays as it was.
    if (undoText && offered)
        undoText->SetTextFormat(platform::TrNoop("Deleted {0}"), {platform::CleanName(deletedName, 190)});
    // The undo takes the export bar's place while it is offered.
    if (exportBar)
        exportBar->SetActive(!offered && exporter.GetState() != MixExporter::State::IDLE);
}

void MixListPanel::TurnPage(int by) {
    // The lower limit of one page matters: with no mixes the division gives 0, and the clamp below
    // would get an upper bound of -1, under its lower bound, which std::clamp does not allow.
    const int pages = std::max(1, (static_cast<int>(entries.size()) + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE);
    page = std::clamp(page + by, 0, pages - 1);
    ShowPage();
}

// Page 2, row 3 is entry 2 * 5 + 3 = 13. Null means a row off the page or past the last mix;
// ShowPage's loop ends on it. The pointer holds until the next Relist.
const MixLibrary::Entry* MixListPanel::EntryOf(int row) const {
    const std::size_t at = static_cast<std::size_t>(page * ROWS_PER_PAGE + row);
    return row >= 0 && row < ROWS_PER_PAGE && at < entries.size() ? &entries[at] : nullptr;
}

namespace {

// The reason a file cannot be played, as a row has room for it: without the file's name (the row shows
// it) and without a parser's details.
// What a row says of a mix of a stage pack not installed, and of a file that cannot be played ({0} the
// reader's reason, as the log has it).
constexpr const char* NEEDS_PACK = platform::TrNoop("Needs the stage pack \"{0}\", which is not installed");
constexpr const char* CANNOT_PLAY = platform::TrNoop("Cannot be played: {0}");

std::string ShortReason(const MixLibrary::Entry& entry) {
    std::string reason = entry.error;
    const std::string head = "Cannot play the mix " + entry.path.string() + ": ";
    // The opening goes first, because the path in it may itself hold " (": in a folder "Mixes
    // (old)" the cut below would otherwise fall inside the path. What is left, say "bad header
    // (byte 7)", becomes "bad header". An error that does not open this way keeps its start.
    if (reason.rfind(head, 0) == 0)
        reason.erase(0, head.size());
    if (const std::size_t detail = reason.find(" ("); detail != std::string::npos)
        reason.erase(detail);
    return reason;
}

}  // namespace

// Destroys the rows of the last showing and makes new ones, so no button keeps a row number from
// an earlier list. Relies on `page` being in range already.
void MixListPanel::ShowPage() {
    platform::World& world = GetWorld();
    for (const auto& shown : shownRows)
        if (shown)
            world.Destroy(shown.Get());
    shownRows.clear();
    // May be 0 here, unlike in TurnPage: it is just compared, and with no mixes both page buttons
    // hide and the text is blank.
    const int pages = (static_cast<int>(entries.size()) + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE;
    if (emptyNotice)
        emptyNotice->SetActive(entries.empty());
    if (pageText)
        pageText->SetText(pages > 1 ? fmt::format("{0} / {1}", page + 1, pages) : "");
    if (olderButton)
        olderButton->GetGameObject().SetActive(page + 1 < pages);
    if (newerButton)
        newerButton->GetGameObject().SetActive(page > 0);
    // Checked this late so that the notice and the page controls are right even without a
    // template.
    if (!rowPrefab || !rows)
        return;
    const bool safe = PlayerSettings::IsSafeMode(world);
    // With 11 mixes, page index 2 makes one row: row 0 is entry 10, and row 1 would be entry 11,
    // which is null.
    for (int row = 0; const MixLibrary::Entry* entry = EntryOf(row); ++row) {
        platform::GameObject* copy =
            rowPrefab->Instantiate(world, rows.Get(), world.GetService<platform::Assets>());
        MixListRow* shown = copy ? copy->GetComponent<MixListRow>() : nullptr;
        // The fault lies in the template and would be the same for the next row, so the loop stops
        // after one error. The copy is destroyed here because it is not yet in `shownRows`, where
        // the next ShowPage would find it.
        if (!shown) {
            platform::Log::Error("MixListPanel => the row template \"" + rowPrefab->File() +
                                 "\" has no MixListRow");
            if (copy)
                world.Destroy(copy);
            return;
        }
        copy->SetName("MixRow " + std::to_string(row + 1));
        // Rows go downwards: row 3 sits at -318.
        copy->GetTransform().anchoredPosition = {0, -ROW_STEP * static_cast<float>(row)};
        shownRows.emplace_back(copy);
        const bool read = entry->mix.has_value();
        // A stage pack's mix plays while its pack is installed; otherwise the row says which it needs.
        const bool packMissing =
            read && !entry->mix->packId.empty() &&
            !(GameManager::Instance() && GameManager::Instance()->PackOfMix(*entry->mix));
        // Without a game manager a pack's mix counts as lacking its pack. Both `playable` and
        // `packMissing` imply that the file was read, which is what makes the uses of `entry->mix`
        // below valid.
        const bool playable = read && !packMissing;
        shown->Show(read ? MixLibrary::Title(*entry->mix) : entry->path.filename().string(),
                    packMissing ? platform::Tr(world, NEEDS_PACK, entry->mix->packId)
                    : read      ? MixLibrary::When(*entry->mix, &world) + "  ·  " +
                                 MixLibrary::Clock(entry->mix->LengthSeconds())
                           : platform::Tr(world, CANNOT_PLAY, ShortReason(*entry)));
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
        if (shown->shareButton) {
            shown->shareButton->GetGameObject().SetActive(playable);
            shown->shareButton->onClick.Add(this, [this, row] { Share(row); });
        }
        // Never hidden, so a file that cannot be played can still be cleared away.
        if (shown->deleteButton)
            shown->deleteButton->onClick.Add(this, [this, row] { Delete(row); });
        // Asks for a readable file, not a playable one: a mix whose pack is missing can still be
        // named.
        if (shown->renameButton) {
            shown->renameButton->GetGameObject().SetActive(read);
            shown->renameButton->onClick.Add(this, [this, row] { Rename(row); });
        }
    }
}

void MixListPanel::Play(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix || !GameManager::Instance())
        return;
    // Without a player no replay began, and the panel stays open.
    if (MixPlayer* player = GameManager::Instance()->PlayMix(*entry->mix)) {
        // Leaving the replay comes back here, to the list it was played from.
        player->onLeft.Add(this, [this] { Show(); });
        Hide();
    }
}

void MixListPanel::Share(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix)
        return;
    std::string error;
    const std::optional<std::string> link = MixLink::Make(*entry->mix, MixLink::PageAddress(), error);
    if (!link) {
        platform::Log::Warning("MixListPanel => the mix " + entry->path.string() +
                               " is not shared: " + error);
        ShowShareNotice(MixLink::TOO_LONG);
        return;
    }
    platform::Log::Info("MixListPanel => sharing the mix {0} as a link of {1} characters",
                        entry->path.string(), link->size());
    const platform::ShareResult shared =
        platform::ShareService::Of(GetWorld()).ShareText(MixLink::ShareText(*entry->mix, *link, &GetWorld()));
    // Any other outcome brings up no notice.
    if (shared == platform::ShareResult::COPIED)
        ShowShareNotice(LINK_COPIED);
}

void MixListPanel::ShowShareNotice(const std::string& text) {
    if (shareNoticeText)
        shareNoticeText->SetText(text);
    if (!shareNotice)
        return;
    shareNotice->SetActive(true);
    // Numbers the showing as Delete numbers deletions. If a second notice comes 2 seconds after
    // the first, the first's call at 3 seconds finds 1 against 2 and leaves it up; the second's
    // own call hides it at 5.
    const int showing = ++shareNotices;
    Utils::DelayedCall(this, SHARE_NOTICE_SECONDS, [this, showing] {
        if (showing == shareNotices && shareNotice)
            shareNotice->SetActive(false);
    });
}

// A press during a rendering is ignored; after a finished or failed song a new one may start.
void MixListPanel::Export(int row) {
    const MixLibrary::Entry* entry = EntryOf(row);
    if (!entry || !entry->mix || exporter.GetState() == MixExporter::State::RENDERING)
        return;
    const std::filesystem::path song = MixLibrary::SongPath(*entry->mix, platform::UserFolders::Music());
    const auto* assets = GetWorld().GetService<platform::Assets>();
    std::error_code ec;
    // Made absolute because a relative path would depend on the working folder of the process that
    // reads it. With the error code given, a failure yields an empty path instead of an exception.
    const std::string assetFolder = assets ? std::filesystem::absolute(assets->Root(), ec).string() : "";
    // Copied now, since the list may be read again while the song is being made.
    exportName = MixLibrary::StageName(*entry->mix);
    platform::Log::Info("MixListPanel => making the song {0}", song.string());
    // The song is made by another run of the game, which keeps none of the player's settings: it is told.
    exporter.safeMode = PlayerSettings::IsSafeMode(GetWorld());
    exporter.Start(entry->path, song, assetFolder);
    ShowExport();
}

// Polls just while a song is being made. The frame in which the rendering ends still reaches
// ShowExport, which puts up the result; later frames return at once.
void MixListPanel::Update() {
    if (exporter.GetState() != MixExporter::State::RENDERING)
        return;
    const auto* app = GetWorld().GetService<platform::Application>();
    exporter.Update(app && app->headless);
    ShowExport();
}

// Runs on every frame of a rendering. The bar, its fill and the button are set each time, the log
// and the text when something changed.
void MixListPanel::ShowExport() {
    using State = MixExporter::State;
    const State state = exporter.GetState();
    // The same condition as in ShowUndo, so the bar stays hidden during an undo whichever of the
    // two ran last.
    if (exportBar)
        exportBar->SetActive(state != State::IDLE && deleted.empty());
    if (exportFill)
        exportFill->fillAmount = static_cast<float>(state == State::FAILED ? 0.0 : exporter.Progress());
    if (openSongButton)
        openSongButton->GetGameObject().SetActive(state == State::DONE);
    const int percent = static_cast<int>(exporter.Progress() * 100);
    // Progress of 0.424 and then 0.428 is 42 both times, so the second call stops here and the
    // text is not built again.
    if (state == shownState && (state != State::RENDERING || percent == shownPercent))
        return;
    shownPercent = percent;
    // Logs once per change of state, not once per percent. `shownState` may be updated only after
    // this comparison.
    if (state != shownState) {
        if (state == State::DONE)
            platform::Log::Info("MixListPanel => the song is ready: {0}", exporter.Song().string());
        else if (state == State::FAILED)
            platform::Log::Warning("MixListPanel => no song was made: " + exporter.Error());
    }
    shownState = state;
    // Comes after the logging, so the outcome reaches the log even where there is no text to show
    // it.
    if (!exportText)
        return;
    if (state == State::RENDERING)
        exportText->SetTextFormat(platform::TrNoop("Making a song of {0}... {1}%"),
                                  {exportName, std::to_string(percent)});
    else if (state == State::DONE)
        exportText->SetTextFormat(platform::TrNoop("Saved to {0}"), {exporter.Song().string()});
    else if (state == State::FAILED)
        exportText->SetTextFormat(platform::TrNoop("No song was made: {0}"), {exporter.Error()});
}

}  // namespace quibblo
