// What every preference store promises the game, checked on the in-memory store and on the file store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/services/FilePreferenceStore.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// Runs the same typed tests against the in-memory store and the file store, so both keep the same
// rules for defaults, overwriting, key matching, number kinds and saving. Each maker builds a
// store behind the PreferenceStore interface, and the fixture gets a new maker and store for every
// test. The last test works on the memory store's own type, to count its saves.
struct MemoryStoreMaker {
    std::unique_ptr<PreferenceStore> Make() { return std::make_unique<MemoryPreferenceStore>(); }
};

struct FileStoreMaker {
    // Each maker has its own folder, so values that one test saves cannot turn up in another.
    test::TempFolder folder{"prefs"};
    std::unique_ptr<PreferenceStore> Make() { return std::make_unique<FilePreferenceStore>(folder.Path()); }
};

template <class Maker>
class PreferenceStoreContract : public ::testing::Test {
protected:
    // The order of these two members matters: the store is made by the maker, and it is destroyed
    // first, before the maker's folder is removed.
    Maker maker;
    std::unique_ptr<PreferenceStore> store = maker.Make();
};

using StoreMakers = ::testing::Types<MemoryStoreMaker, FileStoreMaker>;
TYPED_TEST_SUITE(PreferenceStoreContract, StoreMakers);

TYPED_TEST(PreferenceStoreContract, UnwrittenKeysReadAsWhateverDefaultTheReaderPasses) {
    // The fixture's base depends on the template parameter, so the member has to be reached
    // through this->.
    PreferenceStore& s = *this->store;
    EXPECT_EQ(s.GetInt("PLAYER_YEAR_OLD", 18), 18);
    EXPECT_EQ(s.GetInt("EnableVibration", 1), 1);
    EXPECT_EQ(s.GetInt("MixMusicCount", 0), 0);
    EXPECT_EQ(s.GetFloat("MasterVolume", 1.0f), 1.0f);
    // The store does not remember a default: the next reader's own default wins.
    EXPECT_EQ(s.GetInt("PLAYER_YEAR_OLD", 21), 21);
    EXPECT_EQ(s.GetFloat("MasterVolume", 0.25f), 0.25f);
}

TYPED_TEST(PreferenceStoreContract, AWriteIsVisibleAtOnceAndTheLastWriteWins) {
    PreferenceStore& s = *this->store;
    s.SetInt("MixMusicCount", 3);
    EXPECT_EQ(s.GetInt("MixMusicCount", 0), 3);
    s.SetInt("MixMusicCount", 4);
    EXPECT_EQ(s.GetInt("MixMusicCount", 0), 4);
    s.SetFloat("SfxVolume", 0.3f);
    // 0.3 has no exact float form and the comparison is exact, so a store that keeps text must
    // write enough digits to get the same float back.
    EXPECT_EQ(s.GetFloat("SfxVolume", 1.0f), 0.3f);
    s.SetFloat("SfxVolume", 0.0f);
    // A stored zero counts as written, so it must win over the default of 1.
    EXPECT_EQ(s.GetFloat("SfxVolume", 1.0f), 0.0f);

    // The extremes catch a store that passes ints through a float: 2147483647 would come back as
    // 2147483648.
    s.SetInt("Low", std::numeric_limits<int>::min());
    s.SetInt("High", std::numeric_limits<int>::max());
    EXPECT_EQ(s.GetInt("Low", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(s.GetInt("High", 0), std::numeric_limits<int>::max());
}

TYPED_TEST(PreferenceStoreContract, KeysAreMatchedExactly) {
    PreferenceStore& s = *this->store;
    s.SetInt("GDPR", 1);
    EXPECT_EQ(s.GetInt("gdpr", 0), 0);
    EXPECT_EQ(s.GetInt("GDPR ", 0), 0);
    EXPECT_EQ(s.GetInt("GDP", 0), 0);
    EXPECT_EQ(s.GetInt("GDPR", 0), 1);
}

TYPED_TEST(PreferenceStoreContract, IntsAndFloatsAreSeparate) {
    PreferenceStore& s = *this->store;
    s.SetInt("Shared", 3);
    EXPECT_EQ(s.GetFloat("Shared", 0.25f), 0.25f);
    s.SetFloat("Shared", 0.5f);
    // Writing a float under the same name must leave the int as it was, so a key is the name
    // together with its kind.
    EXPECT_EQ(s.GetInt("Shared", -1), 3);
    EXPECT_EQ(s.GetFloat("Shared", 0.25f), 0.5f);
}

TYPED_TEST(PreferenceStoreContract, ValuesStayReadableAfterASave) {
    PreferenceStore& s = *this->store;
    s.SetInt("REVIEW", 1);
    s.SetFloat("MusicVolume", 0.75f);
    s.Save();
    EXPECT_EQ(s.GetInt("REVIEW", 0), 1);
    EXPECT_EQ(s.GetFloat("MusicVolume", 1.0f), 0.75f);
    s.SetInt("REVIEW", 2);
    s.Save();
    EXPECT_EQ(s.GetInt("REVIEW", 0), 2);
}

TEST(MemoryPreferenceStore, CountsSavesNotWrites) {
    MemoryPreferenceStore store;
    store.SetInt("GDPR", 1);
    store.SetInt("PLAYER_YEAR_OLD", 12);
    EXPECT_EQ(store.SaveCount(), 0);
    store.Save();
    store.Save();
    EXPECT_EQ(store.SaveCount(), 2);
}

}  // namespace
}  // namespace platform
