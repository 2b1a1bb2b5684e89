// The in-app review services: when each answers and with what, for the desktop and every mode of the
// stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/services/DesktopInAppReview.h"
#include "platform/services/StandInInAppReview.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

constexpr float DT = 1.0f / 240.0f;

/// Ticks until op is done; the number of ticks it took, or -1 past `limit` ticks.
int TicksUntilDone(World& world, const ReviewOperation& op, int limit = 1000) {
    // The check comes before the tick, so an operation that is already done gives 0 and one that
    // the first tick finishes gives 1.
    for (int ticks = 0; ticks <= limit; ++ticks) {
        if (op.IsDone())
            return ticks;
        world.Tick(DT);
    }
    return -1;
}

struct ModeCase {
    const char* name;
    StandInInAppReview::Mode mode;
    ReviewErrorCode request;
    ReviewErrorCode launch;
    int launchTicks;  // 0.5 s at 240 ticks a second when the launch shows its flow
};

TEST(StandInInAppReview, AnswersAsItsModeSays) {
    const ModeCase cases[] = {
        {"ok", StandInInAppReview::Mode::OK, ReviewErrorCode::NO_ERROR, ReviewErrorCode::NO_ERROR, 120},
        {"request-fails", StandInInAppReview::Mode::REQUEST_FAILS, ReviewErrorCode::REQUEST_FAILED,
         ReviewErrorCode::NO_REVIEW_INFO, 1},
        {"launch-fails", StandInInAppReview::Mode::LAUNCH_FAILS, ReviewErrorCode::NO_ERROR,
         ReviewErrorCode::LAUNCH_FAILED, 1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandInInAppReview::ModeNamed(c.name), c.mode);
        World world;
        world.Tick(DT);
        StandInInAppReview service(c.mode);
        ReviewOperation request = service.RequestReviewFlow();
        EXPECT_FALSE(request.IsDone()) << "never in the tick it is asked";
        EXPECT_EQ(TicksUntilDone(world, request), 1);
        EXPECT_EQ(request.GetError(), c.request);
        // A result is present exactly when the request succeeded, so a caller may test either one.
        EXPECT_EQ(request.GetResult().has_value(), c.request == ReviewErrorCode::NO_ERROR);

        // A failed request has no result, so a default ReviewInfo goes in instead. In
        // "request-fails" that is what makes the launch answer NO_REVIEW_INFO.
        ReviewOperation launch = service.LaunchReviewFlow(request.GetResult().value_or(ReviewInfo{}));
        EXPECT_EQ(TicksUntilDone(world, launch), c.launchTicks);
        EXPECT_EQ(launch.GetError(), c.launch);
    }
    EXPECT_EQ(StandInInAppReview::ModeNamed("none"), std::nullopt) << "the desktop's own service";
}

TEST(StandInInAppReview, EachGrantedRequestHandsOutAFreshInfoAndTracesWhatItWasAsked) {
    test::TempFolder folder{"review"};
    const std::string path = (folder.Path() / "review.tsv").string();
    World world;
    {
        // The inner scope destroys the service before its trace is read back, so the check does
        // not depend on when lines reach the disk.
        StandInInAppReview service(StandInInAppReview::Mode::OK, path);
        ReviewOperation first = service.RequestReviewFlow();
        ReviewOperation second = service.RequestReviewFlow();
        // Both requests were made in the same tick, so waiting for the second covers the first
        // too. The assertion below confirms it before the results are dereferenced.
        TicksUntilDone(world, second);
        ASSERT_TRUE(first.GetResult() && second.GetResult());
        EXPECT_NE(first.GetResult()->flow, second.GetResult()->flow);
        service.LaunchReviewFlow(*second.GetResult());
        EXPECT_EQ(service.Requests(), 2);
        EXPECT_EQ(service.Launches(), 1);
    }
    const std::vector<std::string> lines = folder.ReadLines("review.tsv");
    // Two requests and one launch make three lines. The launch has its line although no tick ran
    // after it.
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(i < 2 ? "\trequest\tNO_ERROR\t" : "\tlaunch\tNO_ERROR\t"), std::string::npos)
            << lines[i];
}

TEST(DesktopInAppReview, HasNoServiceAndSaysSoAtOnce) {
    World world;
    world.Tick(DT);
    DesktopInAppReview desktop;
    ReviewOperation request = desktop.RequestReviewFlow();
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.GetError(), ReviewErrorCode::NO_REVIEW_SERVICE);
    EXPECT_FALSE(request.GetResult());
    ReviewOperation launch = desktop.LaunchReviewFlow(ReviewInfo{1});
    EXPECT_TRUE(launch.IsDone());
    EXPECT_EQ(launch.GetError(), ReviewErrorCode::NO_REVIEW_SERVICE);
    // Comparing the addresses from two calls shows that the fallback is one shared object, not a
    // new one per call.
    EXPECT_EQ(&InAppReviewService::Of(world), &InAppReviewService::Of(world))
        << "a World without a service gets the desktop's";
    EXPECT_FALSE(ReviewOperation{}.IsDone()) << "an operation nobody answers is never done";
}

}  // namespace
}  // namespace platform
