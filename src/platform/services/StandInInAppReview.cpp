/*
 * Plays a review service by deciding each answer at the moment of the call: the mode and the flow
 * number give the outcome, and the operation returned carries the tick and game time from which it
 * is done. Requests hand out flow numbers that launches later check against lastFlow, so a launch
 * needs an earlier successful request. Each call is counted and traced, failures included.
 */
#include "platform/services/StandInInAppReview.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

namespace {

const char* OutcomeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NO_ERROR:
            return "NO_ERROR";
        case ReviewErrorCode::NO_REVIEW_SERVICE:
            return "NO_REVIEW_SERVICE";
        case ReviewErrorCode::REQUEST_FAILED:
            return "REQUEST_FAILED";
        case ReviewErrorCode::LAUNCH_FAILED:
            return "LAUNCH_FAILED";
        case ReviewErrorCode::NO_REVIEW_INFO:
            return "NO_REVIEW_INFO";
    }
    return "?";
}

}  // namespace

StandInInAppReview::StandInInAppReview(Mode m, const std::string& tracePath) : mode(m) {
    if (tracePath.empty())
        return;
    trace.open(tracePath);
    if (!trace)
        Log::Error("Cannot write the review trace " + tracePath);
}

// Names match exactly; for any other the caller gets nullopt and must deal with it.
std::optional<StandInInAppReview::Mode> StandInInAppReview::ModeNamed(std::string_view name) {
    if (name == "ok")
        return Mode::OK;
    if (name == "request-fails")
        return Mode::REQUEST_FAILS;
    if (name == "launch-fails")
        return Mode::LAUNCH_FAILS;
    return std::nullopt;
}

ReviewOperation StandInInAppReview::RequestReviewFlow() {
    ++requests;
    // Asked on tick 10, the answer is done from tick 11, so the caller has to wait as with a real
    // service.
    const std::uint64_t tick = Time::TickCount() + 1;
    const double time = Time::GameTime();
    if (mode == Mode::REQUEST_FAILS) {
        Trace("request", ReviewErrorCode::REQUEST_FAILED, tick, time);
        return ReviewOperation::DoneAt(tick, time, ReviewErrorCode::REQUEST_FAILED);
    }
    Trace("request", ReviewErrorCode::NO_ERROR, tick, time);
    // Incremented before use, so each successful request gets a new number.
    return ReviewOperation::DoneAt(tick, time, ReviewErrorCode::NO_ERROR, ReviewInfo{++lastFlow});
}

ReviewOperation StandInInAppReview::LaunchReviewFlow(const ReviewInfo& info) {
    ++launches;
    const std::uint64_t tick = Time::TickCount() + 1;
    const double now = Time::GameTime();
    ReviewErrorCode outcome = ReviewErrorCode::NO_ERROR;
    double time = now + LAUNCH_SECONDS;
    // With lastFlow at 2, flows 1 and 2 pass, while 0 (a default ReviewInfo) and 3 do not. Tested
    // before the mode, so a bad info gives NO_REVIEW_INFO even under LAUNCH_FAILS. Both failures
    // drop the LAUNCH_SECONDS wait and are done on the next tick.
    if (info.flow == 0 || info.flow > lastFlow) {
        outcome = ReviewErrorCode::NO_REVIEW_INFO;
        time = now;
    } else if (mode == Mode::LAUNCH_FAILS) {
        outcome = ReviewErrorCode::LAUNCH_FAILED;
        time = now;
    }
    Trace("launch", outcome, tick, time);
    return ReviewOperation::DoneAt(tick, time, outcome);
}

void StandInInAppReview::Trace(std::string_view what, ReviewErrorCode outcome, std::uint64_t doneTick,
                               double doneTime) {
    // A failed open leaves the stream in a failed state, and the run goes on untraced.
    if (!trace)
        return;
    trace << fmt::format("{}\t{:.4f}\t{}\t{}\t{}\t{:.4f}\n", Time::TickCount(), Time::GameTime(), what,
                         OutcomeName(outcome), doneTick, doneTime);
    // Flushed line by line, so that a run that is killed still leaves its trace so far.
    trace.flush();
}

}  // namespace platform
