/*
 * Keeps the player's choices in fields that mirror the preference store, and answers static
 * queries about them for a world. Awake reads the store and registers the component as a service;
 * from then on the queries use its fields, and without it they read the store directly. Setters
 * update the field, then the store, then tell listeners. Age and found combos have no field here
 * and are read from the store each time.
 */
#include "common/PlayerSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/services/PreferenceStore.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(PlayerSettings);

namespace {
float ClampOffset(float seconds) {
    // Tested first because std::clamp would pass a NaN through. Infinities become 0 too, not the
    // nearest limit.
    if (!std::isfinite(seconds))
        return 0;
    return std::clamp(seconds, -PlayerSettings::MAX_LATENCY_OFFSET, PlayerSettings::MAX_LATENCY_OFFSET);
}
}  // namespace

void PlayerSettings::Awake() {
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    // Only a stored 1 turns safe mode or reduced motion on, while any nonzero value means the
    // tutorial is done. The static queries use the same tests, so both ways give the same answer.
    safeMode = prefs.GetInt(SAFE_MODE_KEY, 0) == 1;
    reducedMotion = prefs.GetInt(REDUCED_MOTION_KEY, 0) == 1;
    // A hand-edited file may hold anything: an offset out of range is taken at its limit.
    audioLatencyOffset = ClampOffset(prefs.GetFloat(AUDIO_LATENCY_OFFSET_KEY, 0));
    tutorialDone = prefs.GetInt(TUTORIAL_DONE_KEY, 0) != 0;
    GetWorld().SetService<PlayerSettings>(this);
}

void PlayerSettings::OnDestroy() {
    // Another instance may have registered itself since, and its registration must stay.
    if (GetWorld().GetService<PlayerSettings>() == this)
        GetWorld().SetService<PlayerSettings>(nullptr);
}

void PlayerSettings::Store(const char* key, int value) {
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    prefs.SetInt(key, value);
    prefs.Save();
}

void PlayerSettings::SetSafeMode(bool on) {
    // Compared before the field is overwritten. Setting the same value again still writes the
    // store but does not call the listeners.
    const bool changed = on != safeMode;
    safeMode = on;
    Store(SAFE_MODE_KEY, on ? 1 : 0);
    if (changed)
        onSafeModeChanged.Invoke(on);
}

void PlayerSettings::SetReducedMotion(bool on) {
    reducedMotion = on;
    Store(REDUCED_MOTION_KEY, on ? 1 : 0);
}

void PlayerSettings::SetAudioLatencyOffset(float seconds) {
    // The clamped value is what gets stored, so that the field and the store agree.
    audioLatencyOffset = ClampOffset(seconds);
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(GetWorld());
    prefs.SetFloat(AUDIO_LATENCY_OFFSET_KEY, audioLatencyOffset);
    prefs.Save();
}

void PlayerSettings::SetTutorialDone(bool done) {
    const bool changed = done != tutorialDone;
    tutorialDone = done;
    Store(TUTORIAL_DONE_KEY, done ? 1 : 0);
    if (changed)
        onTutorialDoneChanged.Invoke(done);
}

PlayerSettings* PlayerSettings::Of(platform::World& world) {
    return world.GetService<PlayerSettings>();
}

bool PlayerSettings::IsSafeMode(platform::World& world) {
    if (const PlayerSettings* settings = Of(world))
        return settings->safeMode;
    return platform::PreferenceStore::Of(world).GetInt(SAFE_MODE_KEY, 0) == 1;
}

bool PlayerSettings::IsReducedMotion(platform::World& world) {
    if (const PlayerSettings* settings = Of(world))
        return settings->reducedMotion;
    return platform::PreferenceStore::Of(world).GetInt(REDUCED_MOTION_KEY, 0) == 1;
}

bool PlayerSettings::IsTutorialDone(platform::World& world) {
    if (const PlayerSettings* settings = Of(world))
        return settings->tutorialDone;
    return platform::PreferenceStore::Of(world).GetInt(TUTORIAL_DONE_KEY, 0) != 0;
}

void PlayerSettings::StoreTutorialDone(platform::World& world, bool done) {
    // Goes through the live component when there is one, so that its field and listeners follow
    // the change.
    if (PlayerSettings* settings = Of(world)) {
        settings->SetTutorialDone(done);
        return;
    }
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(world);
    prefs.SetInt(TUTORIAL_DONE_KEY, done ? 1 : 0);
    prefs.Save();
}

void PlayerSettings::SwitchSafeModeOn(platform::World& world) {
    // Does not call Save, which is left to the caller; AcceptAge saves once for all its values.
    // Listeners are called only if the mode was off.
    platform::PreferenceStore::Of(world).SetInt(SAFE_MODE_KEY, 1);
    if (PlayerSettings* settings = Of(world); settings && !settings->safeMode) {
        settings->safeMode = true;
        settings->onSafeModeChanged.Invoke(true);
    }
}

std::optional<int> PlayerSettings::KnownAge(platform::World& world) {
    const platform::PreferenceStore& prefs = platform::PreferenceStore::Of(world);
    if (prefs.GetInt(AGE_ANSWERED_KEY, 0) == 0)
        return std::nullopt;
    // INT_MIN stands for "not stored as an int": it is outside the range like any other odd value.
    const int age = prefs.GetInt(AGE_KEY, INT_MIN);
    // AcceptAge stores an age without checking its range, so an answered age outside the limits is
    // reported here as unknown.
    if (age < MIN_AGE || age > MAX_AGE)
        return std::nullopt;
    return age;
}

void PlayerSettings::AcceptAge(platform::World& world, int age) {
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(world);
    // Both age values are set before safe mode is switched on, so that a listener called by that
    // switch already finds the new age through KnownAge.
    prefs.SetInt(AGE_ANSWERED_KEY, 1);
    prefs.SetInt(AGE_KEY, age);
    // A child gets the game without its horror; a grown-up can switch it back in the settings.
    if (age < SAFE_MODE_BELOW_AGE)
        SwitchSafeModeOn(world);
    prefs.Save();
    if (PlayerSettings* settings = Of(world))
        settings->onAgeChanged.Invoke();
}

bool PlayerSettings::IsComboFound(platform::World& world, const std::string& stage,
                                  const std::string& combo) {
    return platform::PreferenceStore::Of(world).GetInt(fmt::format(FOUND_COMBO_KEY, stage, combo), 0) == 1;
}

bool PlayerSettings::StoreComboFound(platform::World& world, const std::string& stage,
                                     const std::string& combo) {
    // True is returned just for the first find of a combo on a stage; a repeat writes nothing.
    if (IsComboFound(world, stage, combo))
        return false;
    platform::PreferenceStore& prefs = platform::PreferenceStore::Of(world);
    prefs.SetInt(fmt::format(FOUND_COMBO_KEY, stage, combo), 1);
    prefs.Save();
    return true;
}

double PlayerSettings::HeardDelay(platform::World& world) {
    double delay = 0;
    if (const platform::AudioEngine* engine = world.GetService<platform::AudioEngine>())
        delay = static_cast<double>(engine->LatencySamples()) / engine->SampleRate();
    if (const PlayerSettings* settings = Of(world))
        delay += settings->audioLatencyOffset;
    // A negative offset can outweigh the engine's latency: 0.021 s with an offset of -0.03 would
    // give -0.009, which is returned as 0.
    return std::max(delay, 0.0);
}

}  // namespace quibblo
