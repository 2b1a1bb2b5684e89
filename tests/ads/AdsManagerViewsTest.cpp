// The ads manager's banner and native views: the one top banner of the set-up, the per-size loads, hiding,
// and the native views by placement.
#include "AdsFixture.h"

namespace adstest {
namespace {

// Checks which banner and native views exist and which requests reach them, by counting recorded
// SDK calls and by looking for the active AdBanner object in the world. Most tests first run
// StartAndSetUp, then call the manager's show and hide methods directly. Since the set-up records
// calls of its own, several tests compare the count before and after a request. Native views come
// only from an explicit InitializeNativeAds, which must precede any placement request that is
// meant to load.
class AdsManagerViewsTest : public AdsFixture {
protected:
    void StartAndSetUp(Mode mode = Mode::OK) {
        Build(mode);
        // Covers the SDK's answer, the 10 second delay after it and the loads that follow; a
        // shorter run could end before the banner exists.
        RunFor(15);
    }
};

TEST_F(AdsManagerViewsTest, TheSetUpMakesExactlyOneBannerAtTheTopCentre) {
    StartAndSetUp();
    EXPECT_EQ(CountCalls("banner-create\t0 10"), 1);
    EXPECT_EQ(CountCalls("native-create\t9 0 0 360 300"), 0);
    // After the set-up only this view is set. The per-size and native ones stay null, which is why
    // requests for them load nothing in the tests below.
    ASSERT_TRUE(ads->bannerAdView);
    EXPECT_FALSE(ads->standardBannerAdView);
    EXPECT_FALSE(ads->nativeAdView);
    EXPECT_FALSE(ads->nativeAdView2);
    platform::GameObject* banner = world.FindActiveByName("AdBanner");
    ASSERT_NE(banner, nullptr);
    platform::Vector2 c[4];
    banner->GetTransform().GetWorldCorners(c);
    // c[0] and c[2] are opposite corners, so their mean x is the banner's centre: -160 and 160
    // would give 0.
    EXPECT_FLOAT_EQ((c[0].x + c[2].x) / 2, 0);
    EXPECT_FLOAT_EQ(c[1].y, 540);
}

TEST_F(AdsManagerViewsTest, WithDebugALoadedBannerIsDescribedInTheLog) {
    Build(Mode::OK, ADULT, true);
    RunFor(15);
    bool described = false;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test; the
    // id that follows is left open.
    for (const std::string& line : log.Texts())
        described = described || line.rfind(tag + "Banner ad loaded, {\"id\": ", 0) == 0;
    EXPECT_TRUE(described);
}

TEST_F(AdsManagerViewsTest, ABannerThatFailsIsNotLoadedAgain) {
    StartAndSetUp(Mode::NO_FILL);
    RunFor(120);
    // The single load is the set-up's own; no retry follows in the 120 seconds after it.
    EXPECT_EQ(CountCalls("banner-load\t"), 1);
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
}

TEST_F(AdsManagerViewsTest, ShowBannerAdsLoadsOnlyAPerSizeViewThatExists) {
    StartAndSetUp();
    struct Case {
        int type;
        int loads;
    };
    // No per-size view exists: the stage's request for size 0 loads nothing and leaves the top banner be.
    for (const Case& c : {Case{0, 0}, Case{4, 0}, Case{5, 0}, Case{-1, 0}}) {
        // The set-up has already loaded the top banner once, so only the difference says what this
        // request did.
        const int before = CountCalls("banner-load\t");
        ads->ShowBannerAds(c.type);
        EXPECT_EQ(CountCalls("banner-load\t") - before, c.loads) << c.type;
    }
    ads->standardBannerAdView =
        sdk->CreateBanner(platform::BannerSize::STANDARD, platform::AdPosition::BOTTOM);
    // Counted again after CreateBanner, so that making the view does not enter the result. Of the
    // two requests that follow, only one finds a view to load.
    const int before = CountCalls("banner-load\t");
    ads->ShowBannerAds(0);
    ads->ShowBannerAds(1);
    EXPECT_EQ(CountCalls("banner-load\t") - before, 1);
}

TEST_F(AdsManagerViewsTest, HidingTheBannersTakesTheTopBannerOffForGood) {
    Build();
    // One tick lets the manager start but stays well short of the set-up.
    world.Tick();
    ads->HideAllBannerAds();  // before the set-up: nothing to hide
    EXPECT_EQ(CountCalls("banner-hide\t"), 0);
    RunFor(15);
    ASSERT_NE(world.FindActiveByName("AdBanner"), nullptr);
    ads->HideAllBannerAds();
    world.Tick();
    EXPECT_EQ(CountCalls("banner-hide\t"), 1);
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
    // Neither a new request nor 300 more seconds may bring the hidden banner back.
    ads->ShowBannerAds(0);
    RunFor(300);
    EXPECT_EQ(world.FindActiveByName("AdBanner"), nullptr);
}

TEST_F(AdsManagerViewsTest, ANativePlacementLoadsOnlyItsOwnViewAndLetterCaseCounts) {
    StartAndSetUp();
    ads->InitializeNativeAds();
    EXPECT_EQ(CountCalls("native-create\t9 0 0 360 300"), 1);
    EXPECT_EQ(CountCalls("native-create\t12 0 0 360 300"), 1);
    struct Case {
        const char* placement;
        const char* expectedLoad;  // null: nothing loads
    };
    const Case cases[] = {{"test_native_placement_left", "native-load\ttest_native_placement_left"},
                          {"test_native_placement_right", "native-load\ttest_native_placement_right"},
                          {"Test_Native_Placement_Left", nullptr},
                          {"", nullptr},
                          {"test_native_placement", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // All calls are counted, not just native loads, so a placement that matches no view must
        // cause no SDK call whatsoever.
        const std::size_t before = Calls().size();
        ads->ShowNativeAd(c.placement);
        const std::vector<std::string> calls = Calls();
        if (c.expectedLoad) {
            // Fatal on purpose: back() is this request's call only if exactly one was added.
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back(), c.expectedLoad);
        } else {
            EXPECT_EQ(calls.size(), before);
        }
    }
    RunFor(2);
    EXPECT_TRUE(log.Contains(tag + "Native ad loaded")) << "written without debug too";
    ads->HideAllNativeAds();
    EXPECT_EQ(CountCalls("native-hide\t"), 2);
}

TEST_F(AdsManagerViewsTest, NativeViewsAreRemadeAndTheirFailureIsLoggedWithoutDebug) {
    StartAndSetUp(Mode::NO_FILL);
    ads->HideAllNativeAds();  // no views yet: nothing happens
    EXPECT_EQ(CountCalls("native-hide\t"), 0);
    ads->InitializeNativeAds();
    // The first call has no views to replace; the second destroys both before making new ones,
    // hence two destroys.
    ads->InitializeNativeAds();
    EXPECT_EQ(CountCalls("native-destroy\t"), 2);
    ads->ShowNativeAd("test_native_placement_left");
    RunFor(3);
    EXPECT_TRUE(
        log.Contains(tag + "Native ad failed to load with error code: AdError(code: 204, message: No fill)"));
    EXPECT_EQ(CountCalls("native-load\ttest_native_placement_left"), 1) << "no reload";
}

}  // namespace
}  // namespace adstest
