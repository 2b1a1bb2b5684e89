#pragma once
#include "platform/services/InAppReviewService.h"

namespace platform {

// A desktop has no in-app review, and neither has a browser page (which uses this one too): a request
// and a launch both end with NO_REVIEW_SERVICE, answered at once (the first time they are asked), so a
// game that falls back to its store page does so at once, while the player's tap still allows a new tab.
class DesktopInAppReview : public InAppReviewService {
public:
    ReviewOperation RequestReviewFlow() override;
    ReviewOperation LaunchReviewFlow(const ReviewInfo& info) override;
};

}  // namespace platform
