#pragma once
// ComboBook: the combos of every stage, over the main menu, a stage a page. Each combo is listed with its
// performers' loop icons: dark silhouettes until the player has found it on the stage, in colour once
// found, with a button that plays its bonus loop on the effects group (the menu plays nothing else, so it
// is heard alone, in time with nothing). The finds are those PlayerSettings keeps under the stage's name,
// read each time a page is shown. In safe mode a combo with a horror member is neither listed nor played.
//
// A page is read from the stage's own template: its combos (names, performers, bonus loops) and its loop
// icons' pictures, so that the menu names none of a stage's files. The browser page brings those over only
// when they are asked for: a page whose stage is not there yet asks for it, shows its combos with plain
// silhouettes and no loop, and is shown again once the stage's files are in.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/i18n/Tr.h"
#include "ui/PopUpPanel.h"

namespace platform {
class AudioSource;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

/// A combo as the book lists it, read from its stage's template.
struct ComboBookEntry {
    std::string name;
    /// The loop icon IDs of its performers, and the pictures of their icons in the same order ("" where
    /// the template gives none).
    std::vector<int> performers;
    std::vector<std::string> icons;
    /// The asset path of its bonus loop ("" where the template gives none).
    std::string loop;
};

/// A stage's page: its number, its name (the finds are kept under it), its template, and the group of
/// files that holds what the template names ("stage1").
struct ComboBookStage {
    int stage = 0;
    std::string name;
    std::string stageTemplate;
    std::string group;

    void Reflect(platform::Reflector& r);
};

/// One row of the page: the combo's name, its members' icons and its play button.
struct ComboBookRow {
    platform::Ref<platform::GameObject> row;
    platform::Ref<platform::Text> nameText;
    std::vector<platform::Ref<platform::Image>> members;
    platform::Ref<platform::Button> playButton;

    void Reflect(platform::Reflector& r);
};

class ComboBook : public PopUpPanel {
public:
    PLATFORM_COMPONENT(ComboBook)

    static constexpr const char* FOUND_TEXT = platform::TrNoop("{0} of {1} found");
    /// A found member's tint, and the tint that makes a silhouette of an icon not found yet.
    static constexpr platform::Color FOUND_COLOUR{1, 1, 1, 1};
    static constexpr platform::Color SILHOUETTE_COLOUR{0.1f, 0.05f, 0.14f, 1};

    std::vector<ComboBookStage> stages;
    /// As many rows as the stage with the most combos needs; a row past a page's combos is hidden.
    std::vector<ComboBookRow> rows;
    /// The page's stage name and how many of its combos are found; may be absent.
    platform::Ref<platform::Text> stageText;
    platform::Ref<platform::Text> countText;
    /// The menu's button that opens the book, and the page turns; each may be absent.
    platform::Ref<platform::Button> openButton;
    platform::Ref<platform::Button> previousButton;
    platform::Ref<platform::Button> nextButton;
    /// Plays a bonus loop (on the effects group).
    platform::Ref<platform::AudioSource> loopSource;

    /// Shows the first page.
    void Show(Action onCompleted = {}) override;
    /// Stops a bonus loop that plays.
    void Hide(Action onCompleted = {}) override;
    /// Shows the page `by` pages on, round the stages.
    void TurnPage(int by);
    /// Plays the bonus loop of the page's combo in row `row` (from 0), when it is found.
    void Play(int row);

    /// The page shown (an index into stages).
    int Page() const { return page; }
    /// The combos of the page's stage that the book lists: all, or in safe mode all without a horror one.
    std::vector<const ComboBookEntry*> Listed() const;
    /// Every combo of a stage template's text, with its members' icons; none (after an error line naming
    /// `file`) when it does not parse.
    static std::vector<ComboBookEntry> ReadCombos(const std::string& text, const std::string& file);
    /// Whether the player has found that combo of the page's stage.
    bool IsFound(const ComboBookEntry& entry) const;

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    /// Shows the page again once its stage's files have come in.
    void Update() override;

private:
    void ShowPage();
    void ShowRow(ComboBookRow& row, const ComboBookEntry* entry);
    void StopLoop();
    /// Reads the page's combos from its stage's template, and whether its files are there.
    void ReadPage();

    int page = 0;
    /// The page's combos, and whether its stage's files were there when it was read.
    std::vector<ComboBookEntry> entries;
    bool pageReady = false;
    // Each stop's number, so that the stop of a loop that was replaced since is not done to the new one.
    int stops = 0;
};

}  // namespace quibblo
