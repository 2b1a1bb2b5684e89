#pragma once
// MixListPanel: "My mixes", over the main menu. It lists the player's kept mixes, newest first, a page at
// a time, each with its stage, when it was made and its length; a file that cannot be played is listed
// with the reason. A mix's play button plays it on a fresh copy of its stage; its export button makes a
// song of it in the music folder while the player waits or goes on, with a progress bar, and then shows
// where the song went with a button that opens it. One song is made at a time. In safe mode a mix that
// holds horror is marked, and plays and becomes a song without it. A mix's delete button takes it off the
// list at once and offers an undo for UNDO_SECONDS, after which the file is gone (a game that quits
// meanwhile lets it go too). A replay left by its bar comes back here. Escape closes it, as any panel
// over the menu. A press on a mix's title opens a field with letters of its own to give the mix a name
// (cleaned as every name from outside is), written into its file. A mix's share button sends it as a
// link.
#include <filesystem>
#include <string>
#include <vector>

#include "mix/MixExporter.h"
#include "mix/MixLibrary.h"
#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace platform {
class Image;
class Template;
class Text;
}  // namespace platform

namespace quibblo {

class MixListPanel : public PopUpPanel {
public:
    PLATFORM_COMPONENT(MixListPanel)

    static constexpr int ROWS_PER_PAGE = 5;
    /// How long a deleted mix can be brought back.
    static constexpr float UNDO_SECONDS = 5.0f;
    /// Canvas units from one row's centre to the next one's: five rows of 100 with a gap between them fit
    /// from below the card's header to above the export bar.
    static constexpr float ROW_STEP = 106;

    /// The menu's button that opens the list.
    platform::Ref<platform::Button> openButton;
    const platform::Template* rowPrefab = nullptr;
    /// The rows are made under it, the first at its centre's top.
    platform::Ref<platform::GameObject> rows;
    /// Shown when there is no mix to list; may be absent.
    platform::Ref<platform::GameObject> emptyNotice;
    /// Turn the pages and say which one shows; may be absent.
    platform::Ref<platform::Button> olderButton;
    platform::Ref<platform::Button> newerButton;
    platform::Ref<platform::Text> pageText;
    /// The song being made: its bar, the fill of its progress, what it says, and the button that opens
    /// the finished song; the bar may be absent.
    platform::Ref<platform::GameObject> exportBar;
    platform::Ref<platform::Image> exportFill;
    platform::Ref<platform::Text> exportText;
    platform::Ref<platform::Button> openSongButton;
    /// Says which mix was deleted, with the button that brings it back; the bar may be absent.
    platform::Ref<platform::GameObject> undoBar;
    platform::Ref<platform::Text> undoText;
    platform::Ref<platform::Button> undoButton;
    /// Says for a moment that a mix's link was copied, or why the mix cannot be shared; may be absent.
    platform::Ref<platform::GameObject> shareNotice;
    platform::Ref<platform::Text> shareNoticeText;
    /// How long the share notice stays up.
    static constexpr float SHARE_NOTICE_SECONDS = 3.0f;
    static constexpr const char* LINK_COPIED = "Link copied!";
    /// The rename field: what is typed, its letters (A to Z, in any order: each says its letter by its
    /// object's name, "KeyA"), and its space, erase, cancel and OK keys; may be absent.
    platform::Ref<platform::GameObject> renameBar;
    platform::Ref<platform::Text> renameText;
    std::vector<platform::Ref<platform::Button>> letterButtons;
    platform::Ref<platform::Button> spaceButton;
    platform::Ref<platform::Button> eraseButton;
    platform::Ref<platform::Button> cancelButton;
    platform::Ref<platform::Button> okButton;

    /// Lists the mixes again (from the first page) and shows the panel.
    void Show(Action onCompleted = {}) override;
    /// Plays the mix of the page's row `row` (from 0); the panel and the menu go.
    void Play(int row);
    /// Makes a song of the page's row `row` in the music folder.
    void Export(int row);
    /// Shares the mix of the page's row `row` as a link (MixLink): the share sheet where there is one, the
    /// clipboard otherwise ("Link copied!"); a mix too long for a link is not shared, and the notice says
    /// why.
    void Share(int row);
    void TurnPage(int by);
    /// Deletes the mix of the page's row `row`: off the list now, gone after UNDO_SECONDS unless undone.
    void Delete(int row);
    /// Brings the last deleted mix back, while it can.
    void Undo();
    /// Opens the rename field on the page's row `row`, with its name as it is.
    void Rename(int row);
    /// Types into the rename field: a letter (capital after a space or at the start), a space, or
    /// nothing past MixFile::MAX_NAME.
    void Type(char c);
    void Erase();
    /// Gives the mix the typed name and closes the field; Cancel closes it leaving the name.
    void ConfirmRename();
    void CancelRename();
    bool IsRenaming() const { return !renaming.empty(); }
    const std::string& Typed() const { return typed; }
    /// The deleted mix that can still be brought back (set aside), or empty.
    const std::filesystem::path& Deleted() const { return deleted; }
    const std::vector<MixLibrary::Entry>& Entries() const { return entries; }
    const MixExporter& Exporter() const { return exporter; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    /// False, with a line, while another copy of the game keeps the mixes: this one deletes and renames none.
    bool MayChangeMixes();
    void Relist();
    void ForgetDeleted();
    void ShowUndo();
    void ShowTyped();
    void ShowPage();
    void ShowExport();
    void ShowShareNotice(const std::string& text);
    const MixLibrary::Entry* EntryOf(int row) const;

    std::vector<MixLibrary::Entry> entries;
    std::vector<platform::Ref<platform::GameObject>> shownRows;
    int page = 0;
    MixExporter exporter;
    MixExporter::State shownState = MixExporter::State::IDLE;
    int shownPercent = -1;
    std::string exportName;
    std::filesystem::path deleted;  // set aside
    std::string deletedName;
    int deletions = 0;
    int shareNotices = 0;
    std::filesystem::path renaming;
    std::string typed;
};

}  // namespace quibblo
