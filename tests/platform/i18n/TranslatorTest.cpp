// The Translator: a catalogue's texts by their English, English where a language has no translation or no
// readable catalogue, and a language whose font must come first shown only once it is there.
#include "platform/i18n/Translator.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/World.h"
#include "platform/files/AssetDownloads.h"
#include "platform/scene/Assets.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// Downloads that answer as the test says: the page's, where a language's font comes later.
class ScriptedDownloads : public AssetDownloads {
public:
    // A group with no entry in states counts as not started, which is how "lang-ja" begins. The
    // lookup uses find because the method is const and a map's [] would insert.
    DownloadProgress Progress(const std::string& group) const override {
        auto it = states.find(group);
        DownloadProgress p;
        p.state = it == states.end() ? DownloadState::NOT_STARTED : it->second;
        return p;
    }
    // Nothing finishes by itself here: the group stays DOWNLOADING until the test sets READY or
    // FAILED and ticks the world. Repeated requests are all kept in fetched, so its size tells how
    // often a font was asked for.
    void Fetch(const std::string& group) override {
        fetched.push_back(group);
        states[group] = DownloadState::DOWNLOADING;
    }
    std::map<std::string, DownloadState> states;
    std::vector<std::string> fetched;
};

class TranslatorTest : public ::testing::Test {
protected:
    TranslatorTest() {
        folder.Write("lang/de.json", R"({"language": "de", "texts": {"Settings": "Einstellungen",
            "Loading {0}%": "Lädt {0} %"}})");
        folder.Write("lang/ja.json", R"({"language": "ja", "texts": {"Settings": "せってい"}})");
        world.SetService<Assets>(&assets);
        world.SetService<AssetDownloads>(&downloads);
        // With these three READY, a switch to them is settled inside SetLanguage, without a tick.
        // Japanese is left out on purpose, so that choosing it has to go through Fetch.
        for (const char* group : {"lang-de", "lang-fr", "lang-es"})
            downloads.states[group] = DownloadState::READY;  // on the device already
        // As a system of the world, the translator notices a download's new state during
        // world.Tick().
        world.AddSystem(&translator);
    }
    // The order of these members matters: assets takes the folder's path and the world's address
    // when it is built, and translator takes the address of assets.
    test::TempFolder folder{"translator"};
    World world;
    Assets assets{folder.Path().string(), &world};
    ScriptedDownloads downloads;
    Translator translator{&assets};
};

TEST_F(TranslatorTest, TranslatesByTheEnglishTextAndFallsBackToIt) {
    EXPECT_EQ(translator.Translate("Settings"), "Settings");  // English until a language is chosen
    const auto before = translator.Generation();
    translator.SetLanguage("de");
    EXPECT_EQ(translator.Language(), "de");
    EXPECT_GT(translator.Generation(), before);
    EXPECT_EQ(translator.Translate("Settings"), "Einstellungen");
    // The placeholder is part of the key and comes back unfilled: Translate swaps the text and
    // puts no number in.
    EXPECT_EQ(translator.Translate("Loading {0}%"), "Lädt {0} %");
    EXPECT_EQ(translator.Translate("Not in the catalogue"), "Not in the catalogue");
    EXPECT_EQ(translator.ScriptFont(), "");
    translator.SetLanguage("en");
    EXPECT_EQ(translator.Translate("Settings"), "Settings");
}

TEST_F(TranslatorTest, AnUnknownLanguageOrAnUnreadableCatalogueShowsEnglish) {
    translator.SetLanguage("nl");
    EXPECT_EQ(translator.Language(), "en");
    // Capturing starts after "nl" and the count is read before "es", so the single error belongs
    // to the unreadable French catalogue alone.
    LogCapture log;
    folder.Write("lang/fr.json", "{ not json");
    translator.SetLanguage("fr");
    EXPECT_EQ(translator.Language(), "en");
    EXPECT_EQ(translator.Translate("Settings"), "Settings");
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
    translator.SetLanguage("es");  // no catalogue at all
    EXPECT_EQ(translator.Language(), "en");
}

TEST_F(TranslatorTest, ALanguageWhoseTextsAndFontMustComeIsShownOnceTheyHaveCome) {
    translator.SetLanguage("de");
    int changes = 0;
    // Added after the switch to German, so that only the change to Japanese is counted.
    translator.onLanguageChanged.Add(this, [&changes] { ++changes; });
    translator.SetLanguage("ja");
    // The request goes out within SetLanguage, before any tick, and Chosen moves at once while
    // Language waits for the download.
    EXPECT_EQ(downloads.fetched, std::vector<std::string>{"lang-ja"});
    EXPECT_EQ(translator.Chosen(), "ja");
    world.Tick();
    EXPECT_EQ(translator.Language(), "de") << "the game speaks on in German while Japanese comes";
    EXPECT_EQ(translator.Translate("Settings"), "Einstellungen");
    EXPECT_EQ(changes, 0);
    downloads.states["lang-ja"] = DownloadState::READY;
    world.Tick();
    EXPECT_EQ(translator.Language(), "ja");
    EXPECT_EQ(translator.Translate("Settings"), "せってい");
    EXPECT_EQ(translator.ScriptFont(), "lang/NotoSansCJKjp-Regular.otf");
    EXPECT_EQ(changes, 1);
}

TEST_F(TranslatorTest, TextsThatDoNotComeLeaveTheLanguageAsItWas) {
    translator.SetLanguage("de");
    translator.SetLanguage("ja");
    downloads.states["lang-ja"] = DownloadState::FAILED;
    LogCapture log;
    world.Tick();
    EXPECT_EQ(translator.Language(), "de");
    // A failed download also takes the choice back to German, with one warning.
    EXPECT_EQ(translator.Chosen(), "de");
    EXPECT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    // Chosen again, it is asked for again.
    translator.SetLanguage("ja");
    EXPECT_EQ(downloads.fetched.size(), 2u);
}

}  // namespace
}  // namespace platform
