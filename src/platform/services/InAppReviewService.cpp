/*
 * Decides when an operation counts as done and which review service a World gets.
 */
#include "platform/services/InAppReviewService.h"

#include "platform/core/World.h"
#include "platform/services/DesktopInAppReview.h"

namespace platform {

ReviewOperation ReviewOperation::DoneAt(std::uint64_t doneTick, double doneTime, ReviewErrorCode error,
                                        std::optional<ReviewInfo> info) {
    ReviewOperation op;
    op.doneTick = doneTick;
    op.doneTime = doneTime;
    op.error = error;
    op.info = info;
    return op;
}

bool ReviewOperation::IsDone() const {
    // Both limits must be reached; the tolerance accepts a clock that rounding left just short of
    // doneTime.
    return Time::TickCount() >= doneTick && Time::GameTime() + GAME_TIME_TOLERANCE >= doneTime;
}

InAppReviewService& InAppReviewService::Of(World& world) {
    // One instance shared by all Worlds without a service.
    static DesktopInAppReview desktop;
    InAppReviewService* service = world.GetService<InAppReviewService>();
    return service ? *service : desktop;
}

}  // namespace platform
