#pragma once
// StandInInAppReview: answers as a phone's in-app review service does, for tests and scripts. Chosen on
// the command line (--review-service ok|request-fails|launch-fails; "none" is the desktop's own service):
//   OK             a request is granted an info one tick after it is made; a launch succeeds 0.5 s after
//                  it starts, showing nothing
//   REQUEST_FAILS  a request ends with REQUEST_FAILED one tick after it is made; launches as OK
//   LAUNCH_FAILS   requests as OK; a launch ends with LAUNCH_FAILED one tick after it starts
// A launch with an info this service never handed out ends with NO_REVIEW_INFO one tick later.
// With a trace file, every request and launch writes one tab-separated line: the tick and the game time
// it was asked at, what, its outcome, and the first tick and game time at which it is answered.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/InAppReviewService.h"

namespace platform {

class StandInInAppReview : public InAppReviewService {
public:
    enum class Mode { OK, REQUEST_FAILS, LAUNCH_FAILS };
    static constexpr double LAUNCH_SECONDS = 0.5;

    explicit StandInInAppReview(Mode mode, const std::string& tracePath = "");

    /// The mode a command-line name stands for ("ok", "request-fails", "launch-fails").
    static std::optional<Mode> ModeNamed(std::string_view name);

    ReviewOperation RequestReviewFlow() override;
    ReviewOperation LaunchReviewFlow(const ReviewInfo& info) override;

    int Requests() const { return requests; }
    int Launches() const { return launches; }

private:
    void Trace(std::string_view what, ReviewErrorCode outcome, std::uint64_t doneTick, double doneTime);

    Mode mode;
    std::ofstream trace;
    std::uint64_t lastFlow = 0;
    int requests = 0;
    int launches = 0;
};

}  // namespace platform
