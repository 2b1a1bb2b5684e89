/*
 * Plays the part of an ad network from a queue: calls store flags or queue closures with a due
 * game time, and the World's input phase runs those that have come due. Full-screen ads first
 * claim the screen and then cover it; the game's sound and input are switched off and on together
 * with the covering. Banner and native views register here under an id, which is how a tap on the
 * overlay finds its banner. Calls and events go to the trace on the way.
 */
#include "platform/services/ads/DesktopAdSdk.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/services/ads/DesktopBannerView.h"
#include "platform/services/ads/DesktopNativeView.h"
#include "platform/ui/Input.h"

namespace platform {

namespace {

constexpr double INIT_SECONDS = 1.0;
constexpr double DEBUGGER_REFRESH_SECONDS = 0.5;

struct NamedMode {
    DesktopAdSdk::Mode mode;
    std::string_view name;
};
constexpr std::array<NamedMode, 6> MODES{{{DesktopAdSdk::Mode::OK, "ok"},
                                          {DesktopAdSdk::Mode::INIT_FAILS, "init-fails"},
                                          {DesktopAdSdk::Mode::NO_FILL, "no-fill"},
                                          {DesktopAdSdk::Mode::OPEN_FAILS, "open-fails"},
                                          {DesktopAdSdk::Mode::SLOW, "slow"},
                                          {DesktopAdSdk::Mode::SILENT, "silent"}}};

const char* Bool(bool b) {
    return b ? "true" : "false";
}

}  // namespace

// The name must match exactly, letter case included; on an unknown one mode keeps its old value.
bool DesktopAdSdk::ParseMode(std::string_view text, Mode& mode) {
    for (const NamedMode& m : MODES)
        if (m.name == text) {
            mode = m.mode;
            return true;
        }
    return false;
}

std::string_view DesktopAdSdk::ModeName(Mode mode) {
    for (const NamedMode& m : MODES)
        if (m.mode == mode)
            return m.name;
    return "?";
}

// The generator reads the seed from the settings member, not from the moved-from parameter, so
// settings must stay declared before rng in the class.
DesktopAdSdk::DesktopAdSdk(World& w, Settings s)
    : world(w),
      settings(std::move(s)),
      rng(settings.seed ^ 0xAD5u),
      overlay(w, TestAdOverlay::Handlers{[this] { HandleCloseControl(); },
                                         [this](int id) { HandleBannerTap(id); },
                                         [this] { HandleDebuggerClose(); }}) {
    if (!settings.tracePath.empty() && !trace.Open(settings.tracePath))
        Log::Error("Cannot write the ads trace " + settings.tracePath);
    world.AddSystem(this);
    world.SetService<AdSdk>(this);
    pending.reserve(32);
}

DesktopAdSdk::~DesktopAdSdk() {
    world.RemoveSystem(this);
    // Another SDK may have taken the service slot since; only this object's own entry is cleared.
    if (world.GetService<AdSdk>() == this)
        world.SetService<AdSdk>(nullptr);
    // The views belong to their makers and can outlive the SDK, so each is told to let go of it.
    for (DesktopAdView* view : views)
        view->Detach();
    // An ad still up can no longer close through the SDK, so the sound and input it took are given
    // back here.
    if (covering != nullptr) {
        if (AudioEngine* audio = world.GetService<AudioEngine>())
            audio->SetMuted(false);
        Input::SetSuspended(world, false);
    }
}

// --- flags and start-up --------------------------------------------------------------------------------

void DesktopAdSdk::SetIsAgeRestrictedUser(bool restricted) {
    Trace("age-restricted", Bool(restricted));
    ageRestricted = restricted;
}

void DesktopAdSdk::SetHasUserConsent(bool value) {
    Trace("consent", Bool(value));
    consent = value;
}

void DesktopAdSdk::SetDoNotSell(bool value) {
    Trace("do-not-sell", Bool(value));
    doNotSell = value;
}

// The mode is read at the call, so a later SetMode does not alter an answer already queued. In
// SILENT the state stays STARTING, and since only NOT_STARTED passes the check, a failed start
// cannot be repeated either.
void DesktopAdSdk::InitializeSdk() {
    Trace("initialise");
    if (initState != InitState::NOT_STARTED)
        return;  // a second start is not answered again
    initState = InitState::STARTING;
    switch (settings.mode) {
        case Mode::SILENT:
            return;
        case Mode::INIT_FAILS:
            After(AnswerDelay(INIT_SECONDS), [this] { FinishInitialisation(false); });
            return;
        default:
            After(AnswerDelay(INIT_SECONDS), [this] { FinishInitialisation(true); });
            return;
    }
}

void DesktopAdSdk::FinishInitialisation(bool success) {
    // The state changes before the event goes out, so a subscriber that asks IsInitialized gets
    // the new answer.
    initState = success ? InitState::READY : InitState::FAILED;
    TraceEvent("initialised", Bool(success));
    // The error is a temporary that ends with this statement; a subscriber that needs it later
    // must copy it.
    onInitialized.Invoke(
        success, success ? AdError{0, "No error"} : AdError{-1009, "The ad network could not be reached"});
}

std::string DesktopAdSdk::PrivacyLine() const {
    if (IsPersonalised())
        return "Personalised (consent given)";
    // Not being personalised means at least one of the three tests below holds, so the brackets
    // are never empty.
    std::string why;
    auto add = [&why](const char* reason) { why += (why.empty() ? "" : ", ") + std::string(reason); };
    if (ageRestricted)
        add("child-directed");
    if (!consent)
        add("no consent");
    if (doNotSell)
        add("do not sell");
    return "Not personalised (" + why + ")";
}

// --- views -----------------------------------------------------------------------------------------------

std::unique_ptr<BannerView> DesktopAdSdk::CreateBanner(BannerSize size, int position) {
    Trace("banner-create", fmt::format("{} {}", static_cast<int>(size), position));
    auto view = std::make_unique<DesktopBannerView>(*this, nextViewId++, size, position);
    // Only a plain pointer is kept, as the caller owns the view; Forget must take it out before
    // the view dies. Banner and native views share one id counter, so an id names one view at
    // most.
    views.push_back(view.get());
    return view;
}

std::unique_ptr<NativeView> DesktopAdSdk::CreateNative(int position, float x, float y, float width,
                                                       float height) {
    Trace("native-create", fmt::format("{} {} {} {} {}", position, x, y, width, height));
    auto view = std::make_unique<DesktopNativeView>(*this, nextViewId++, position, Vector2{x, y},
                                                    Vector2{width, height});
    views.push_back(view.get());
    return view;
}

DesktopAdView* DesktopAdSdk::FindView(int id) const {
    for (DesktopAdView* view : views)
        if (view->Id() == id)
            return view;
    return nullptr;
}

void DesktopAdSdk::Forget(DesktopAdView& view) {
    overlay.Remove(view.Id());
    std::erase(views, &view);
}

void DesktopAdSdk::HandleBannerTap(int id) {
    // An unknown id gives null and a native view fails the cast, so both kinds of tap are dropped.
    if (auto* banner = dynamic_cast<DesktopBannerView*>(FindView(id)))
        banner->Tapped();
}

// --- full-screen ads -------------------------------------------------------------------------------------

void DesktopAdSdk::CoverGame(DesktopFullScreenAd& ad, const std::string& placement,
                             const std::string& privacyLine) {
    covering = &ad;
    overlay.ShowFullScreen(ad.Title(), ad.GrantsReward(), placement, privacyLine);
    if (AudioEngine* audio = world.GetService<AudioEngine>())
        audio->SetMuted(true);
    Input::SetSuspended(world, true);
}

// An ad that claimed the screen but never opened gives up its claim and stops at the second test;
// only the covering ad may bring back sound and input, which another ad could still need switched
// off.
void DesktopAdSdk::UncoverGame(DesktopFullScreenAd& ad) {
    if (claimed == &ad)
        claimed = nullptr;
    if (covering != &ad)
        return;
    covering = nullptr;
    overlay.HideFullScreen();
    if (AudioEngine* audio = world.GetService<AudioEngine>())
        audio->SetMuted(false);
    Input::SetSuspended(world, false);
}

// The order matters: an ad on the screen comes before the debugger, and one that is still opening
// swallows the action without effect.
bool DesktopAdSdk::HandleBackAction() {
    if (covering != nullptr) {
        covering->Close();
        return true;
    }
    if (claimed != nullptr)
        return true;  // on its way to the screen
    if (overlay.IsDebuggerShown()) {
        overlay.HideDebugger();
        return true;
    }
    return false;
}

void DesktopAdSdk::HandleCloseControl() {
    if (covering != nullptr)
        covering->Close();
}

// --- the debugger screen ---------------------------------------------------------------------------------

void DesktopAdSdk::ShowDebugger() {
    Trace("debugger-show");
    debuggerText = DescribeState();
    overlay.ShowDebugger(debuggerText);
}

void DesktopAdSdk::HandleDebuggerClose() {
    overlay.HideDebugger();
}

std::string DesktopAdSdk::DescribeState() const {
    // Indexed by InitState, so the texts must keep the order of that enum.
    static constexpr const char* INIT[] = {"not started", "starting", "yes", "failed"};
    std::string s;
    auto row = [&s](std::string_view name, std::string_view value) {
        s += fmt::format("{:<24}{}\n", name, value);
    };
    row("SDK initialised", INIT[static_cast<int>(initState)]);
    row("Fault mode", ModeName(settings.mode));
    s += '\n';
    row("Age-restricted user", Bool(ageRestricted));
    row("User consent", Bool(consent));
    row("Do not sell", Bool(doNotSell));
    row("Ads", IsPersonalised() ? "personalised" : "not personalised");
    s += '\n';
    for (const DesktopFullScreenAd* ad : {&interstitial, &rewarded, &rewardedInterstitial, &appOpen})
        row(ad->Name(), ad->StateText());
    int banners = 0, bannersOnScreen = 0, natives = 0;
    for (const DesktopAdView* view : views) {
        // Every view that is not a banner counts as native; a third kind of view would need its
        // own test here.
        const bool banner = dynamic_cast<const DesktopBannerView*>(view) != nullptr;
        banners += banner ? 1 : 0;
        bannersOnScreen += banner && view->IsOnScreen() ? 1 : 0;
        natives += banner ? 0 : 1;
    }
    row("banners", fmt::format("{} made, {} on screen", banners, bannersOnScreen));
    row("native views", fmt::format("{} made", natives));
    // Each row ends with a line break; the last one is dropped.
    s.pop_back();
    return s;
}

// --- time and events -------------------------------------------------------------------------------------

void DesktopAdSdk::Trace(std::string_view name, std::string_view arguments) {
    trace.Line(Now(), name, arguments);
}

void DesktopAdSdk::TraceEvent(std::string_view format, std::string_view kind) {
    trace.Line(Now(), "event", fmt::format("{} {}", format, kind));
}

void DesktopAdSdk::After(double delay, std::function<void()> deliver) {
    // Due strictly after now: an event is never delivered in the tick that asked for it.
    const double due = Now() + std::max(delay, GAME_TIME_TOLERANCE * 10);
    // The running order number settles equal due times, so events due together arrive in the order
    // they were queued.
    pending.push_back({due, nextOrder++, std::move(deliver)});
}

double DesktopAdSdk::AnswerDelay(double usual) {
    return settings.mode == Mode::SLOW ? rng.Range(4.0f, 7.0f) : usual;
}

double DesktopAdSdk::LoadDelay() {
    // Both branches draw from the generator, whereas AnswerDelay draws only in SLOW; the mode
    // therefore affects which numbers later loads get.
    return settings.mode == Mode::SLOW ? rng.Range(5.0f, 8.0f) : rng.Range(0.8f, 1.6f);
}

void DesktopAdSdk::DeliverDueEvents() {
    // One at a time, earliest first: a delivered event may queue more, and may find its target gone.
    const double now = Now() + GAME_TIME_TOLERANCE;
    for (;;) {
        auto next = std::min_element(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
            return a.due < b.due || (a.due == b.due && a.order < b.order);
        });
        if (next == pending.end() || next->due > now)
            return;
        // The closure is moved out and its entry erased before the call, because the call may push
        // to pending and move the vector's storage, which would leave next dangling.
        std::function<void()> deliver = std::move(next->deliver);
        pending.erase(next);
        deliver();
    }
}

void DesktopAdSdk::DeliverInput(World&) {
    // Events go first because they can open or close an ad; covering is read after them, so an ad
    // opened in this tick is ticked at once.
    DeliverDueEvents();
    if (covering != nullptr)
        covering->Tick(Now());
    // True in about one tick per half second, the first after each boundary. With ticks of 0.0167
    // s, time 10.51 leaves 0.01 and refreshes, while the next tick leaves about 0.027 and does
    // not.
    if (overlay.IsDebuggerShown() && std::fmod(Now(), DEBUGGER_REFRESH_SECONDS) < world.DeltaTime()) {
        std::string text = DescribeState();
        if (text != debuggerText) {
            debuggerText = std::move(text);
            overlay.SetDebuggerText(debuggerText);
        }
    }
}

}  // namespace platform
