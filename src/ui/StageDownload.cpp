/*
 * Fetches a stage's group of files and mirrors the progress on its card. Fetch starts the download
 * and sets the waiting flag; while that is set, Update polls the download service, passes
 * unfinished states to ShowProgress, and at READY clears the card and raises onReady. A failure
 * leaves the flag set, so polling goes on and a second Fetch is followed the same way.
 */
#include "ui/StageDownload.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(StageDownload);

using platform::DownloadProgress;
using platform::DownloadState;

void StageDownload::Reflect(platform::Reflector& r) {
    r.Field("group", group);
    r.Field("progressBar", progressBar);
    r.Field("progressFill", progressFill);
    r.Field("status", status);
    r.Field("statusText", statusText);
}

void StageDownload::Awake() {
    ShowNothing();
}

platform::AssetDownloads& StageDownload::Downloads() const {
    return platform::AssetDownloads::Of(GetWorld());
}

// An empty group counts as ready without asking the service. Fetch then returns at once and
// onReady is not raised, so a caller has to check this first.
bool StageDownload::IsReady() const {
    return group.empty() || Downloads().IsReady(group);
}

void StageDownload::Fetch() {
    if (IsReady())
        return;
    platform::Log::Info("StageDownload => fetching {0}", group);
    waiting = true;
    Downloads().Fetch(group);
    ShowProgress(Downloads().Progress(group));
}

void StageDownload::Update() {
    if (!waiting)
        return;
    const DownloadProgress progress = Downloads().Progress(group);
    if (progress.state != DownloadState::READY) {
        ShowProgress(progress);
        return;
    }
    // Cleared before onReady is raised, so that the event comes once per wait and a handler
    // already finds the card idle.
    waiting = false;
    ShowNothing();
    platform::Log::Info("StageDownload => {0} is ready", group);
    onReady.Invoke();
}

void StageDownload::ShowProgress(const DownloadProgress& progress) {
    const bool failed = progress.state == DownloadState::FAILED;
    if (progressBar)
        progressBar->SetActive(!failed);
    if (progressFill)
        progressFill->fillAmount = progress.Fraction();
    const int percent = static_cast<int>(std::floor(progress.Fraction() * 100.0f));
    // The label is rewritten only for a new state or whole percent: 0.421 and 0.428 both floor to
    // 42, so the second returns here, after the bar's fill has moved.
    if (progress.state == shownState && (failed || percent == shownPercent))
        return;
    if (failed && shownState != DownloadState::FAILED)
        platform::Log::Warning(fmt::format("StageDownload => the download of {0} failed", group));
    shownState = progress.state;
    shownPercent = percent;
    if (status)
        status->SetActive(true);
    if (statusText) {
        if (failed)
            statusText->SetText(FAILED_TEXT);
        else
            statusText->SetTextFormat(platform::TrNoop("Loading {0}%"), {std::to_string(percent)});
    }
}

void StageDownload::ShowNothing() {
    if (progressBar)
        progressBar->SetActive(false);
    if (status)
        status->SetActive(false);
    // The -1 matches no real percentage, so the next download writes its label even at 0%.
    shownState = DownloadState::NOT_STARTED;
    shownPercent = -1;
}

}  // namespace quibblo
