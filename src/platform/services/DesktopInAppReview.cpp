/*
 * Both review steps return an operation made by DoneAt with the current tick and game time, and
 * the ReviewInfo is ignored.
 */
#include "platform/services/DesktopInAppReview.h"

#include "platform/core/World.h"

namespace platform {

ReviewOperation DesktopInAppReview::RequestReviewFlow() {
    return ReviewOperation::DoneAt(Time::TickCount(), Time::GameTime(), ReviewErrorCode::NO_REVIEW_SERVICE);
}

ReviewOperation DesktopInAppReview::LaunchReviewFlow(const ReviewInfo&) {
    return ReviewOperation::DoneAt(Time::TickCount(), Time::GameTime(), ReviewErrorCode::NO_REVIEW_SERVICE);
}

}  // namespace platform
