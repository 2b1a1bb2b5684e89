#pragma once
// InAppReviewService: the platform's in-app review. A request asks for a review flow and ends with the
// info that its launch needs, or with an error; a launch shows the flow for that info and ends with an
// error code, NO_ERROR being success (the game never learns whether the player rated). Both answer
// later: the caller keeps the operation and asks IsDone once a tick, from a timed task.
//
// Implementations: DesktopInAppReview (a desktop has no such service: everything ends with
// NO_REVIEW_SERVICE) and StandInInAppReview, which answers as a phone's service does, delays and
// faults included, for tests and scripts (the --review-service option).
#include <cstdint>
#include <limits>
#include <optional>

namespace platform {

class World;

enum class ReviewErrorCode { NO_ERROR = 0, NO_REVIEW_SERVICE, REQUEST_FAILED, LAUNCH_FAILED, NO_REVIEW_INFO };

/// What a launch needs; handed out by a request that succeeded.
struct ReviewInfo {
    std::uint64_t flow = 0;
};

/// One answer of the review service. It is done from a tick and a time of the game clock that the
/// service chose when it was asked; an operation made by default is never done.
class ReviewOperation {
public:
    ReviewOperation() = default;
    /// Done at the first tick that is at least doneTick and at least doneTime of game time.
    static ReviewOperation DoneAt(std::uint64_t doneTick, double doneTime, ReviewErrorCode error,
                                  std::optional<ReviewInfo> info = std::nullopt);

    /// Against the current World's clock.
    bool IsDone() const;
    /// Meaningful once done.
    ReviewErrorCode GetError() const { return error; }
    /// The info of a request that ended without an error.
    const std::optional<ReviewInfo>& GetResult() const { return info; }

private:
    std::uint64_t doneTick = std::numeric_limits<std::uint64_t>::max();
    double doneTime = 0;
    ReviewErrorCode error = ReviewErrorCode::NO_ERROR;
    std::optional<ReviewInfo> info;
};

class InAppReviewService {
public:
    virtual ~InAppReviewService() = default;

    /// Asks for a review flow: ends with its info, or with an error.
    virtual ReviewOperation RequestReviewFlow() = 0;
    /// Shows the review flow of info: ends with NO_ERROR once the flow is over, or with an error.
    virtual ReviewOperation LaunchReviewFlow(const ReviewInfo& info) = 0;

    /// The World's service, or the desktop's when the World has none.
    static InAppReviewService& Of(World& world);
};

}  // namespace platform
