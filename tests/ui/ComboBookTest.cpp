// The combo book: each stage's combos a page, their performers as silhouettes until the player has found
// them and in colour after, the count of finds, a found combo's bonus loop played on its button (and
// stopped when the book closes), and in safe mode no combo with a horror member listed or played.
#include "ui/ComboBook.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "common/PlayerSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/scene/Assets.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Throws.h"
#include "support/UiAssets.h"

namespace {

using platform::GameObject;
using quibblo::ComboBook;
using quibblo::PlayerSettings;

// The same two paths name the clips that SetUp puts into the assets and the "loop" fields of
// StageTemplate. They must stay equal, or Play would look for a clip that is not there.
constexpr const char* BAND_LOOP = "music/stage2/bonus/combo1.flac";
constexpr const char* PAIR_LOOP = "music/stage2/bonus/combo2.flac";

// The panel's content is an editor field: the scene sets it, and a test the same way, before the book is
// created (its object starts inactive).
class BookUnderTest : public ComboBook {
public:
    using GenericPanel::content;
};

// Builds by hand what a scene would give the book: its text fields, three rows of two pictures, a
// play button on each and a source for the loops. Finds go into the in-memory preferences, which a
// test fills before it opens the book.
class ComboBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SetService<platform::PreferenceStore>(&prefs);
        world.SetService<platform::Assets>(&assets);
        platform::AudioEngineSettings s;
        s.offline = true;
        engine = std::make_unique<platform::AudioEngine>(s);
        world.SetService<platform::AudioEngine>(engine.get());
        world.AddSystem(engine.get());
        for (const char* path : {BAND_LOOP, PAIR_LOOP}) {
            auto clip = std::make_unique<platform::AudioClip>(path, 48000);
            // 96000 floats are 48000 stereo frames, one second at 48 kHz. That is far longer than
            // the 0.1 s the tests let pass after closing the book, so a source found silent then
            // was stopped and did not just run out.
            platform::AudioClip::FillStereo(*clip, std::vector<float>(2 * 48000, 0.1f));
            assets.Add<platform::AudioClip>(path, std::move(clip));
        }
        // Real pictures on disk, so that a loaded icon gives a sprite that is not null. What tells
        // a silhouette from a found performer is the colour on the Image, not the picture.
        for (const char* icon : {"icons/p01.png", "icons/p02.png", "icons/p20.png"})
            platform::test::WritePicture(temp.Path() / icon, 8, 8, [](int, int) { return true; });
        // The stage's template gives the combos, their loops ("Solo" none) and the icons' pictures.
        platform::test::WriteFile(temp.Path() / "stage_2.json", StageTemplate());
        GameObject* root = world.CreateGameObject("ComboBook");
        root->SetActive(false);
        auto* under = root->AddComponent<BookUnderTest>();
        book = under;
        GameObject* content = world.CreateGameObject("Content", root);
        under->content = content;
        book->loopSource = root->AddComponent<platform::AudioSource>();
        // Nothing may start with the object itself, so that IsPlaying tells only of the book's own
        // Play.
        book->loopSource->playOnAwake = false;
        book->stageText = world.CreateGameObject("Stage", content)->AddComponent<platform::Text>();
        book->countText = world.CreateGameObject("Count", content)->AddComponent<platform::Text>();
        // One row for each combo of the template and one picture for each performer of the
        // largest. "Solo" has a single performer, so its row also shows what becomes of a picture
        // left over.
        for (int i = 0; i < 3; ++i) {
            quibblo::ComboBookRow row;
            GameObject* shown = world.CreateGameObject("Row " + std::to_string(i + 1), content);
            row.row = shown;
            row.nameText = world.CreateGameObject("Name", shown)->AddComponent<platform::Text>();
            for (int m = 0; m < 2; ++m)
                row.members.emplace_back(world.CreateGameObject("Member " + std::to_string(m + 1), shown)
                                             ->AddComponent<platform::Image>());
            row.playButton = world.CreateGameObject("PlayButton", shown)->AddComponent<platform::Button>();
            book->rows.push_back(row);
        }
        // The names here are the ones StoreComboFound files a find under. Only stage_2.json is
        // written by SetUp: the second page has no template until a test writes stage_4.json.
        book->stages = {{2, "Moonlit Graves", "stage_2.json", ""}, {4, "Disco City", "stage_4.json", ""}};
        // Activated only once the content, rows and stages are in place, as the book may use them
        // from its start on. The tick then runs one frame before the test's own steps.
        root->SetActive(true);
        world.Tick(DT);
    }
    // One loop icon of the stage's bar. The LoopIcon's ID is the number a combo lists under
    // "performers", and the Image beside it gives that performer's picture.
    static std::string Icon(int id, const char* sprite) {
        return R"({"name": "LoopIcon )" + std::to_string(id) +
               R"(", "components": [{"type": "Image", "sprite": ")" + sprite +
               R"("}, {"type": "LoopIcon", "ID": )" + std::to_string(id) + "}]}";
    }
    // Three combos that differ in one thing each: "Band" is plain, "Ghost Pair" has performer 20,
    // the horror member that safe mode leaves out, and "Solo" has no loop and one performer.
    static std::string StageTemplate() {
        return std::string(
                   R"({"name": "Stage 2", "components": [{"type": "Stage"}, {"type": "BonusCombos", )") +
               R"("combos": [{"name": "Band", "performers": [1, 2], "loop": ")" + BAND_LOOP + R"("}, )" +
               R"({"name": "Ghost Pair", "performers": [1, 20], "loop": ")" + PAIR_LOOP + R"("}, )" +
               R"({"name": "Solo", "performers": [2]}]}], "children": [{"name": "LoopBar", "children": [)" +
               Icon(1, "icons/p01.png") + ", " + Icon(2, "icons/p02.png") + ", " + Icon(20, "icons/p20.png") +
               "]}]}";
    }
    bool Silhouette(int row, int member) const {
        return book->rows[static_cast<std::size_t>(row)].members[static_cast<std::size_t>(member)]->color ==
               ComboBook::SILHOUETTE_COLOUR;
    }
    // Asks for the button's own switch, not whether its row is visible, so a button left on in a
    // hidden row would still count as shown.
    bool PlayShown(int row) const {
        return book->rows[static_cast<std::size_t>(row)].playButton->GetGameObject().ActiveSelf();
    }

    static constexpr float DT = 1.0f / 240;
    // First of the members, so the folder exists when the assets ask for its path and is removed
    // only after the world, assets and engine are gone.
    platform::test::TempFolder temp{"combobook"};
    platform::MemoryPreferenceStore prefs;
    // Before the world, so that it is still there when the world's sources stop as they go.
    std::unique_ptr<platform::AudioEngine> engine;
    platform::World world;
    platform::Assets assets{temp.Path().string(), &world};
    ComboBook* book = nullptr;
};

TEST_F(ComboBookTest, CombosNotFoundAreSilhouettesAndFoundOnesAreInColourWithTheirLoop) {
    PlayerSettings::StoreComboFound(world, "Moonlit Graves", "Band");
    PlayerSettings::StoreComboFound(world, "Disco City",
                                    "Ghost Pair");  // another stage's find is not this one's
    book->Show();
    EXPECT_EQ(book->stageText->GetText(), "Moonlit Graves");
    EXPECT_EQ(book->countText->GetText(), "1 of 3 found");
    EXPECT_EQ(book->rows[0].nameText->GetText(), "Band");
    EXPECT_FALSE(Silhouette(0, 0));
    EXPECT_FALSE(Silhouette(0, 1));
    EXPECT_TRUE(PlayShown(0));
    EXPECT_EQ(book->rows[1].nameText->GetText(), "Ghost Pair");
    EXPECT_TRUE(Silhouette(1, 0));
    EXPECT_TRUE(Silhouette(1, 1));
    EXPECT_FALSE(PlayShown(1)) << "a combo not found has no loop to play yet";
    EXPECT_TRUE(Silhouette(2, 0));
    // "Solo" has one performer, so the second picture is switched off altogether. A silhouette
    // there would promise a performer the combo does not have.
    EXPECT_FALSE(book->rows[2].members[1]->GetGameObject().ActiveSelf())
        << "a member's place it does not have";
    EXPECT_NE(book->rows[0].members[0]->sprite, nullptr) << "the member's own icon";

    // Written while the book is already open, and before the turn, since the turn to page 1 needs
    // it. With the same combos on both stages, a difference between the pages can come only from
    // the finds stored under each stage's name.
    platform::test::WriteFile(temp.Path() / "stage_4.json", StageTemplate());  // the same combos
    book->TurnPage(1);
    EXPECT_EQ(book->stageText->GetText(), "Disco City");
    EXPECT_EQ(book->countText->GetText(), "1 of 3 found");
    EXPECT_TRUE(Silhouette(0, 0)) << "found on another stage only";
    EXPECT_FALSE(Silhouette(1, 0)) << "found here";
    // Two stages: from page 1 one step on would be page 2, which comes round to 0.
    book->TurnPage(1);
    EXPECT_EQ(book->Page(), 0) << "round the stages";
}

TEST_F(ComboBookTest, AFoundCombosLoopPlaysOnItsButtonAndStopsWhenTheBookCloses) {
    PlayerSettings::StoreComboFound(world, "Moonlit Graves", "Band");
    book->Show();
    book->Play(1);  // not found: nothing
    EXPECT_FALSE(book->loopSource->IsPlaying());
    // Goes through the button's event instead of calling Play, so the book's wiring of each button
    // to its row is tested too.
    book->rows[0].playButton->onClick.Invoke();
    world.Tick(DT);
    ASSERT_TRUE(book->loopSource->IsPlaying());
    EXPECT_EQ(book->loopSource->clip, assets.Load<platform::AudioClip>(BAND_LOOP));
    EXPECT_FALSE(book->loopSource->loop) << "once through";
    book->Hide();
    world.Tick(DT);
    EXPECT_TRUE(book->loopSource->mute) << "faded, not cut";
    // The mute above comes first and the stop after it: the fade has these 24 ticks of 1/240 s,
    // 0.1 s in all, to end in.
    for (int i = 0; i < 24; ++i)
        world.Tick(DT);
    EXPECT_FALSE(book->loopSource->IsPlaying());
}

TEST_F(ComboBookTest, AStageTemplateThatCannotBeReadListsNothingAndAComboWithoutALoopHasNoButton) {
    PlayerSettings::StoreComboFound(world, "Moonlit Graves", "Solo");
    book->Show();
    EXPECT_FALSE(PlayShown(2)) << "found, but its template gives it no loop";
    // Play is called directly because a hidden button does not prove that Play itself refuses a
    // combo without a loop.
    book->Play(2);
    world.Tick(DT);
    EXPECT_FALSE(book->loopSource->IsPlaying());

    // The order matters: the null text means no file at all, and the next case writes
    // stage_4.json, which then stays in the folder.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {nullptr, "ComboBook => cannot read the stage template stage_4.json"},
        {"{\"components\": [", "ComboBook => the stage template stage_4.json does not parse: "},
    };
    for (const auto& c : cases) {
        if (c.text)
            platform::test::WriteFile(temp.Path() / "stage_4.json", c.text);
        // A fresh capture for each case, so that the one error expected below is this case's own.
        platform::LogCapture log;
        book->Show();
        // Relies on Show opening at the first page. If the book came back on page 1 from the case
        // before, this turn would go round to page 0, whose template is good and lists three
        // combos.
        book->TurnPage(1);
        EXPECT_TRUE(book->Listed().empty());
        EXPECT_EQ(book->countText->GetText(), "0 of 0 found");
        // Show has just filled this row with "Band" from the first page, so the failed page must
        // clear the rows and not leave the old ones standing.
        EXPECT_FALSE(book->rows[0].row->ActiveSelf());
        const std::vector<std::string> errors = log.Texts(platform::LogLevel::ERROR);
        ASSERT_EQ(errors.size(), 1u);
        // Compares only the start of the line: after the second message comes the JSON reader's
        // own reason.
        EXPECT_EQ(errors[0].rfind(c.line, 0), 0u) << errors[0];
        book->Hide();
    }
}

// The page's downloads of stage files: each group comes in when the test says so.
class HeldDownloads : public platform::AssetDownloads {
public:
    // Ready is looked at before asked, because a group stays in `asked` after it has come in. A
    // group in both sets is therefore READY.
    platform::DownloadProgress Progress(const std::string& group) const override {
        platform::DownloadProgress p;
        p.state = ready.count(group)   ? platform::DownloadState::READY
                  : asked.count(group) ? platform::DownloadState::DOWNLOADING
                                       : platform::DownloadState::NOT_STARTED;
        return p;
    }
    // A set, so asking again for the same group changes nothing: the test sees which groups were
    // asked for, not how often.
    void Fetch(const std::string& group) override { asked.insert(group); }
    std::set<std::string> asked, ready;
};

TEST_F(ComboBookTest, APageWhoseStageIsNotDownloadedYetAsksForItAndIsShownAgainOnceItIsIn) {
    HeldDownloads downloads;
    world.SetService<platform::AssetDownloads>(&downloads);
    book->stages[0].group = "stage2";
    PlayerSettings::StoreComboFound(world, "Moonlit Graves", "Band");
    book->Show();
    EXPECT_EQ(downloads.asked, std::set<std::string>{"stage2"});
    EXPECT_EQ(book->rows[0].nameText->GetText(), "Band") << "the combos are listed from the first screen";
    // The icon files are on disk all along. The missing sprite comes from the group's state, which
    // is DOWNLOADING once it has been asked for.
    EXPECT_EQ(book->rows[0].members[0]->sprite, nullptr) << "a plain silhouette until the icons are in";
    EXPECT_FALSE(PlayShown(0)) << "its loop is not in yet";
    world.Tick(DT);
    EXPECT_EQ(book->rows[0].members[0]->sprite, nullptr);
    // Neither Show nor TurnPage follows: the book has to notice by itself, in its next tick, that
    // the group is in.
    downloads.ready.insert("stage2");
    world.Tick(DT);
    EXPECT_NE(book->rows[0].members[0]->sprite, nullptr);
    EXPECT_FALSE(Silhouette(0, 0));
    EXPECT_TRUE(PlayShown(0));
    // `downloads` is a local of this test and the world outlives it, so the service is taken out
    // before it goes. The checks above are all EXPECT, which do not return early, so this line is
    // reached when one fails.
    world.SetService<platform::AssetDownloads>(nullptr);
}

TEST_F(ComboBookTest, InSafeModeNoComboWithAHorrorMemberIsListedOrPlayed) {
    PlayerSettings::StoreComboFound(world, "Moonlit Graves", "Ghost Pair");
    for (const bool safe : {false, true}) {
        // Changed after the book was created, so the setting has to be read again at each opening.
        prefs.SetInt(PlayerSettings::SAFE_MODE_KEY, safe ? 1 : 0);
        book->Show();
        std::vector<std::string> listed;
        for (const quibblo::ComboBookEntry* entry : book->Listed())
            listed.push_back(entry->name);
        const std::vector<std::string> expected =
            safe ? std::vector<std::string>{"Band", "Solo"}
                 : std::vector<std::string>{"Band", "Ghost Pair", "Solo"};
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(book->rows[1].nameText->GetText(), safe ? "Solo" : "Ghost Pair");
        // A hidden combo leaves both numbers: "Ghost Pair" is the one find, so 1 of 3 becomes 0 of
        // 2.
        EXPECT_EQ(book->countText->GetText(), safe ? "0 of 2 found" : "1 of 3 found");
        // The index counts the rows shown. Row 1 is "Ghost Pair", found and with a loop, in the
        // first round, but "Solo" in safe mode, which is neither found nor has a loop.
        book->Play(1);
        world.Tick(DT);
        EXPECT_EQ(book->loopSource->IsPlaying(), !safe) << (safe ? "safe mode" : "");
        book->Hide();
        // Lets the first round's loop end, or it would still be playing when the safe round checks
        // for silence.
        for (int i = 0; i < 24; ++i)
            world.Tick(DT);
    }
}

}  // namespace

namespace {

// A stage's template comes with its download: the book reads its combos, and a template with a field of the
// wrong type gives an empty book and one line with the JSON reader's reason, never a throw (the page has no
// exceptions, and one there stops it, caught or not).
TEST(ComboBookTemplate, ReadsTheCombosAndRefusesAFieldOfTheWrongTypeWithoutAThrow) {
    const std::string good = R"({"components": [{"type": "BonusCombos", "combos": [
        {"name": "Rhythm Friends", "performers": [1, 2], "loop": "music/bonus.ogg"}]}],
        "children": [{"name": "Icon", "components": [{"type": "LoopIcon", "ID": 1},
                                                     {"type": "Image", "sprite": "art/one.png"}]}]})";
    // No file is read here: the second argument is the name that the error line gives the
    // template.
    const std::vector<quibblo::ComboBookEntry> read = quibblo::ComboBook::ReadCombos(good, "stage.json");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "Rhythm Friends");
    EXPECT_EQ(read[0].performers, (std::vector<int>{1, 2}));
    // The icons keep step with the performers. Performer 2 has no LoopIcon in this template, so
    // its place is held by an empty string instead of being left out.
    EXPECT_EQ(read[0].icons, (std::vector<std::string>{"art/one.png", ""}));
    EXPECT_EQ(read[0].loop, "music/bonus.ogg");

    struct Case {
        const char* text;
        const char* reason;
    };
    // Each reason is the start of the JSON library's own message, so a change of its wording shows
    // up here. In the first case the text is 16 characters long, and the parser meets its end at
    // column 17.
    const Case cases[] = {
        {R"({"components": [)", "[json.exception.parse_error.101] parse error at line 1, column 17"},
        {"[1, 2]", "[json.exception.type_error.306] cannot use value() with array"},
        {R"({"components": [{"type": 5}]})",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"components": [{"type": "BonusCombos", "combos": [{"name": "A", "performers": "1, 2"}]}]})",
         "[json.exception.type_error.302] type must be array, but is string"},
        {R"({"components": [{"type": "BonusCombos", "combos": [{"name": "A", "performers": [1, "two"]}]}]})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"components": [{"type": "BonusCombos", "combos": [7]}]})",
         "[json.exception.type_error.306] cannot use value() with number"},
        {R"({"children": [{"components": [{"type": ["Image"]}]}]})",
         "[json.exception.type_error.302] type must be string, but is array"},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        // The count runs over the whole process and never goes back, so only the difference across
        // the call says anything. A throw that ReadCombos caught itself would count as well.
        const std::size_t throws = platform::test::ThrowsSoFar();
        EXPECT_TRUE(quibblo::ComboBook::ReadCombos(c.text, "stage.json").empty()) << c.text;
        EXPECT_EQ(platform::test::ThrowsSoFar(), throws) << c.text;
        const std::vector<std::string> errors = log.Texts(platform::LogLevel::ERROR);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        const std::string said =
            std::string("ComboBook => the stage template stage.json does not parse: ") + c.reason;
        EXPECT_EQ(errors[0].rfind(said, 0), 0u) << errors[0];
    }
}

}  // namespace
