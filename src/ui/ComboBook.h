#pragma once
// ComboBook: the combos of every stage, over the main menu, a stage a page. Each combo is listed with its
// performers' loop icons: dark silhouettes until the player has found it on the stage, in colour once
// found, with a button that plays its bonus loop on the effects group (the menu plays nothing else, so it
// is heard alone, in time with nothing). The finds are those PlayerSettings keeps under the stage's name,
// read each time a page is shown. In safe mode a combo with a horror member is neither listed nor played.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace platform {
class AudioSource;
class Image;
class Text;
}  // namespace platform

namespace quibblo {

/// A combo as the book lists it.
struct ComboBookEntry {
    std::string name;
    /// The loop icon IDs of its performers, and the pictures of their icons in the same order.
    std::vector<int> performers;
    std::vector<std::string> icons;

    void Reflect(platform::Reflector& r);
};

/// A stage's page: its number, its name (the finds are kept under it), its combos, and the stage's
/// template, whose combos name their bonus loops. The book finds a loop there when it is played, so that
/// the menu names no stage's music (the page brings a stage's music over only when the stage is picked).
struct ComboBookStage {
    int stage = 0;
    std::string name;
    std::string stageTemplate;
    std::vector<ComboBookEntry> combos;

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

    static constexpr const char* FOUND_TEXT = "{0} of {1} found";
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
    /// Whether the player has found that combo of the page's stage.
    bool IsFound(const ComboBookEntry& entry) const;

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;

private:
    void ShowPage();
    void ShowRow(ComboBookRow& row, const ComboBookEntry* entry);
    void StopLoop();
    /// The asset path of the bonus loop the page's stage template gives the combo, or "" (after an error
    /// line) when it gives none.
    std::string LoopOf(const ComboBookEntry& entry) const;

    int page = 0;
    // Each stop's number, so that the stop of a loop that was replaced since is not done to the new one.
    int stops = 0;
};

}  // namespace quibblo
