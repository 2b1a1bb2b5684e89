// The player's mixes folder: listed newest first with the unplayable ones kept and said, and the names a
// kept mix and its song get, which never overwrite a file or lead out of their folder.
#include "mix/MixLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/i18n/Translator.h"
#include "platform/scene/Assets.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quibblo::MixLibrary;

std::string MixMadeAt(const std::string& created, int stage = 1) {
    // The end at tick 2400 makes the mix 2400 / 240 = 10 seconds long. The date and the stage are
    // the parts that vary, so the tests can tell the entries apart.
    return R"({"game": "Quibblo", "version": 1, "stage": )" + std::to_string(stage) +
           R"(, "seed": 7, "tickRate": 240, "lead": 96, "created": ")" + created +
           R"(", "actions": [{"tick": 0, "do": "drop", "icon": 1, "guy": 3}, {"tick": 2400, "do": "end"}]})";
}

// Order comes from the date written inside a mix. One that cannot be read has no date and goes
// last: by name alone, broken.json would stand between b.json and c.json.
TEST(MixLibrary, ListsNewestFirstAndKeepsTheUnplayableWithTheirReason) {
    platform::test::TempFolder dir("mixlibrary");
    dir.Write("b.json", MixMadeAt("2025-06-01T12:30:05Z"));
    dir.Write("a.json", MixMadeAt("2025-07-09T08:00:00Z", 4));
    dir.Write("c.json", MixMadeAt("2024-12-31T23:59:59Z", 2));
    dir.Write("broken.json", "{ not a mix");
    dir.Write("notes.txt", "not listed: not a .json");
    const std::vector<MixLibrary::Entry> list = MixLibrary::List(dir.Path());
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e.path.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.json", "b.json", "c.json", "broken.json"}));
    // Stops the test here if the count is off, as the lines below index up to the fourth entry.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].mix->stage, 4);
    EXPECT_DOUBLE_EQ(list[0].mix->LengthSeconds(), 10.0);
    // An unplayable entry has no mix but keeps its path and an error naming the file.
    EXPECT_FALSE(list[3].mix.has_value());
    EXPECT_NE(list[3].error.find((dir / "broken.json").string()), std::string::npos) << list[3].error;
    EXPECT_NE(list[3].error.find("it is not JSON"), std::string::npos) << list[3].error;
    EXPECT_TRUE(MixLibrary::List(dir / "none").empty()) << "no folder yet: no mixes";
}

// SongPath picks a free name and creates nothing, so the test writes the file itself to make the
// first name taken.
TEST(MixLibrary, ASongIsNamedForItsMixAndNeverReplacesAFileOrLeavesItsFolder) {
    platform::test::TempFolder dir("songs");
    quibblo::MixFile mix;
    mix.stageName = "Sunset Hills";
    mix.created = "2025-06-01T12:30:05Z";
    const fs::path first = MixLibrary::SongPath(mix, dir.Path());
    // From the date, the "T" becomes a space, the colon a hyphen, and the seconds with their "Z"
    // are dropped.
    EXPECT_EQ(first, dir / "Quibblo - Sunset Hills - 2025-06-01 12-30.wav");
    dir.Write(first.filename(), "a song already there");
    // The number goes before the extension, so the file is still a .wav.
    EXPECT_EQ(MixLibrary::SongPath(mix, dir.Path()),
              dir / "Quibblo - Sunset Hills - 2025-06-01 12-30 (2).wav");

    // A mix file from anywhere names its stage and date as it likes.
    mix.stageName = "../../etc/x\n";
    mix.created = "a/b";
    const fs::path odd = MixLibrary::SongPath(mix, dir.Path());
    // With the slashes turned into hyphens the dots are harmless text: "../../etc/x" becomes
    // "..-..-etc-x", one name with no folders in it.
    EXPECT_EQ(odd.parent_path(), dir.Path());
    EXPECT_EQ(odd.filename(), "Quibblo - ..-..-etc-x - a-b.wav") << "the line break left out";
    // An override would show the name's end backwards in a file manager ("...vaw.exe").
    mix.stageName = "Hills \u202Eexe.\u2066\r\n";
    EXPECT_EQ(MixLibrary::SongPath(mix, dir.Path()).filename(), "Quibblo - Hills exe. - a-b.wav");
    // A mix without a stage name is called by its number instead.
    mix.stageName.clear();
    mix.stage = 4;
    EXPECT_EQ(MixLibrary::StageName(mix), "Stage 4");
}

quibblo::MixFile MixOfTheSecond(int drop) {
    quibblo::MixFile mix;
    mix.stage = 1;
    mix.seed = 7;
    mix.created = "2025-06-01T12:30:05Z";
    // The icon runs from 1 to 8 (a drop of 9 gives 9 % 8 + 1 = 2), while date and stage are the
    // same for all, so every mix made here asks for the same file name.
    mix.actions = {{0, quibblo::MixAction::Kind::DROP, drop % 8 + 1, 3},
                   {2400, quibblo::MixAction::Kind::END, 0, 0}};
    return mix;
}

// Two threads stand in for two running games. Checking that a name is free and then writing to it
// would let one replace the other's mix in between, and the list would come up short.
TEST(MixLibrary, MixesKeptInTheSameSecondByTwoCopiesOfTheGameAreAllListed) {
    platform::test::TempFolder dir("mixlibrary");
    constexpr int EACH = 30;
    std::vector<std::string> errors[2];
    // Copy 0 makes mixes 0 to 29 and copy 1 makes 30 to 59. Each thread adds to its own error
    // list, so no lock is needed.
    auto keepMany = [&](int copy) {
        for (int i = 0; i < EACH; ++i) {
            std::string error;
            if (!MixLibrary::Keep(dir.Path(), MixOfTheSecond(copy * EACH + i), error))
                errors[copy].push_back(error);
        }
    };
    std::thread first(keepMany, 0), second(keepMany, 1);
    // Both threads must be finished before their error lists are read.
    first.join();
    second.join();
    // The message after << is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors[0].empty()) << errors[0].front();
    EXPECT_TRUE(errors[1].empty()) << errors[1].front();
    const std::vector<MixLibrary::Entry> list = MixLibrary::List(dir.Path());
    // 2 * 30 = 60 entries; a single overwritten mix would leave 59.
    EXPECT_EQ(list.size(), 2u * EACH);
    for (const MixLibrary::Entry& e : list)
        EXPECT_TRUE(e.mix) << e.error;
    // Whoever came first got the name without any addition to it.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const MixLibrary::Entry& e) {
        return e.path.filename() == "2025-06-01_12-30-05_stage1.json";
    }));
}

TEST(MixLibrary, ATemporaryThatIsALinkIsNeverWrittenThrough) {
    platform::test::TempFolder dir("mixlibrary");
    const fs::path elsewhere = dir.Write("elsewhere.txt", "not the game's");
    // The folder is made by hand, because the link has to be in it before Keep runs.
    fs::create_directories(dir / "mixes");
    fs::create_symlink(elsewhere, dir / "mixes" / "2025-06-01_12-30-05_stage1.json.tmp");
    std::string error;
    const auto kept = MixLibrary::Keep(dir / "mixes", MixOfTheSecond(1), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(dir.Read("elsewhere.txt"), "not the game's");
    // Looks at the kept entry without following it, so a link left in the mix's place would not
    // pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*kept)));
}

TEST(MixLibrary, WhatAKilledKeepLeftGoesWithTheNextKeep) {
    platform::test::TempFolder dir("mixlibrary");
    // The date and stage differ from those of the mix kept below, so the clearing has to cover
    // other mixes' temporaries too.
    const fs::path left = dir.Write("2025-05-01_10-00-00_stage2.json.0a1b2c3d.tmp", "{\"game\": \"Qui");
    const fs::path notOurs = dir.Write("notes.txt.0a1b2c3d.tmp", "kept");
    std::string error;
    ASSERT_TRUE(MixLibrary::Keep(dir.Path(), MixOfTheSecond(1), error)) << error;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(notOurs));
}

}  // namespace

namespace {

// Downloads already on the device: a language's texts and font are there when it is chosen.
class DownloadsOnTheDevice : public platform::AssetDownloads {
public:
    // Ready whatever is asked for, so a language can be switched to at once, and Fetch has nothing
    // to do.
    platform::DownloadProgress Progress(const std::string&) const override {
        platform::DownloadProgress p;
        p.state = platform::DownloadState::READY;
        return p;
    }
    void Fetch(const std::string&) override {}
};

}  // namespace

// A row's date reads as the player's language writes one: its month's short name and the order of day and
// month its own, in the player's time (here UTC).
TEST(MixLibrary, AMixsDateIsWrittenInThePlayersLanguage) {
    platform::test::TempFolder folder{"mix-date"};
    // The three files translate just the month. The dot after the German day, the Japanese day
    // sign and the Portuguese "de" are not in them, so those come from the date's own pattern for
    // the language.
    folder.Write("lang/de.json", R"({"language": "de", "texts": {"Jan": "Jan."}})");
    folder.Write("lang/ja.json", R"({"language": "ja", "texts": {"Jan": "1月"}})");
    folder.Write("lang/pt-BR.json", R"({"language": "pt-BR", "texts": {"Jan": "jan"}})");
    platform::World world;
    platform::Assets assets{folder.Path().string(), &world};
    DownloadsOnTheDevice downloads;
    platform::Translator translator{&assets};
    // The services are registered before a language is set. The world is declared first and so
    // outlives the objects it points to.
    world.SetService<platform::Assets>(&assets);
    world.SetService<platform::AssetDownloads>(&downloads);
    world.AddSystem(&translator);
    world.SetService<platform::Translator>(&translator);

    const char* zone = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer from getenv. Afterwards the pointer is
    // used just to tell whether TZ was set.
    const std::string before = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ; without UTC the 16:19 would shift with the machine's
    // zone.
    tzset();
    quibblo::MixFile mix;
    mix.created = "2027-01-03T16:19:00Z";
    // With no world passed there is no translator to ask, and the English form is used.
    EXPECT_EQ(MixLibrary::When(mix), "3 Jan 16:19") << "with no language at all";
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {
        {"en", "3 Jan 16:19"}, {"de", "3. Jan. 16:19"}, {"ja", "1月3日 16:19"}, {"pt-BR", "3 de jan 16:19"}};
    for (const auto& c : cases) {
        // The same world serves each language in turn, so When has to follow the switch and not
        // keep an earlier month name.
        translator.SetLanguage(c.language);
        EXPECT_EQ(MixLibrary::When(mix, &world), c.shown) << c.language;
    }
    // Later tests in this process share the environment. An unset TZ is removed again, since an
    // empty one does not mean the same.
    if (zone)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
