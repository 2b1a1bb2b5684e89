#include "stage/MouthSync.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "common/PlayerSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Image.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MouthSync);
PLATFORM_REGISTER_ASSET_LOADER(Envelope, Envelope::LoadFile);

float Envelope::ValueAt(double seconds) const {
    // Negated so that NaN is refused as well. Negative times are normal: the latency produces them
    // at the start of each clip.
    if (!(seconds >= 0))
        return 0;
    // At 60 frames a second, 0.51 s gives 30.6, so values[30] is used. The range is tested on the
    // double before the cast, so a very large time cannot overflow the index, and an empty list
    // gives 0.
    const double frame = std::floor(seconds * frameRate);
    if (frame >= static_cast<double>(values.size()))
        return 0;
    return values[static_cast<std::size_t>(frame)];
}

std::unique_ptr<Envelope> Envelope::Parse(const std::string& text, const std::string& file) {
    // A stage's envelopes come with its download: read without a throw, which the page could not survive.
    std::string why;
    auto refuse = [&](const std::string& reason) {
        platform::Log::Error("Envelope => cannot read \"{0}\": {1}", file, reason);
        return nullptr;
    };
    nlohmann::json json;
    if (!platform::ParseJson(text, json, why))
        return refuse(why);
    if (!json.is_object())
        return refuse("expected an object at the top");
    auto envelope = std::make_unique<Envelope>();
    const nlohmann::json* frameRate = platform::At(json, "frameRate", why);
    if (!frameRate || !platform::ReadNumber(*frameRate, envelope->frameRate, why))
        return refuse(why);
    if (!(envelope->frameRate > 0))
        return refuse("frameRate must be above 0");
    if (json.contains("sampleRate") && !platform::ReadNumber(json["sampleRate"], envelope->sampleRate, why))
        return refuse(why);
    if (envelope->sampleRate <= 0)
        return refuse("sampleRate must be above 0");
    const nlohmann::json* values = platform::At(json, "values", why);
    if (!values)
        return refuse(why);
    if (!values->is_array())
        return refuse("values must be an array of numbers");
    envelope->values.reserve(values->size());
    for (const nlohmann::json& v : *values) {
        if (!v.is_number())
            return refuse("values must be an array of numbers");
        envelope->values.push_back(std::clamp(v.get<float>(), 0.0f, 1.0f));
    }
    if (json.contains("loopSamples")) {
        if (!platform::ReadNumber(json["loopSamples"], envelope->loopSamples, why))
            return refuse(why);
    } else {
        envelope->loopSamples = static_cast<std::int64_t>(std::llround(
            static_cast<double>(envelope->values.size()) / envelope->frameRate * envelope->sampleRate));
    }
    if (envelope->loopSamples < 0)
        return refuse("loopSamples must not be negative");
    return envelope;
}

std::unique_ptr<Envelope> Envelope::LoadFile(const std::string& fullPath, platform::Assets&) {
    std::string text;
    if (!platform::ReadTextFile(fullPath, text)) {
        platform::Log::Error("Envelope => cannot read \"{0}\": no such file", fullPath);
        return nullptr;
    }
    return Parse(text, fullPath);
}

void MouthSync::Reflect(platform::Reflector& r) {
    r.Field("envelope_1", envelope_1);
    r.Field("envelope_2", envelope_2);
    r.Field("audioSource_1", audioSource_1);
    r.Field("audioSource_2", audioSource_2);
    r.Field("mouthOpen", mouthOpen);
    r.Field("mouthClosed", mouthClosed);
    r.Field("threshold", threshold);
    r.Field("minOpenScale", minOpenScale);
}

void MouthSync::Awake() {
    // Closes the mouth before the first Update has looked at the sources.
    Show(0);
}

float MouthSync::Track(Tracked& t, const platform::AudioSource* source, const Envelope* envelope, float dt,
                       double latency) {
    if (source == nullptr || !source->IsPlaying()) {
        // Forgetting the playback here makes the next start count from 0 again.
        t.wasPlaying = false;
        return 0;
    }
    // A source restarted while it still plays cannot be told from one that plays on; the performer
    // starts each clip a loop after the other one, when it has ended, so every start is seen.
    if (!t.wasPlaying) {
        t.wasPlaying = true;
        t.elapsed = 0;
    }
    // What is heard now left the game `latency` seconds ago.
    const float value = envelope != nullptr ? envelope->ValueAt(t.elapsed - latency) : 0.0f;
    t.elapsed += dt;
    // A muted singer keeps its place in the loop with its mouth shut.
    return source->mute ? 0.0f : value * std::clamp(source->volume, 0.0f, 1.0f);
}

void MouthSync::Update() {
    platform::World& world = GetWorld();
    // Heard: the engine's output latency and this player's calibration.
    const double latency = PlayerSettings::HeardDelay(world);
    const float dt = world.DeltaTime();
    // Both sources are followed every frame, even when one is silent, because Track has to see
    // each stop in order to notice the next start.
    const float a = Track(tracked[0], audioSource_1.Get(), envelope_1, dt, latency);
    const float b = Track(tracked[1], audioSource_2.Get(), envelope_2, dt, latency);
    Show(std::max(a, b));
}

void MouthSync::Show(float value) {
    loudness = std::clamp(value, 0.0f, 1.0f);
    // Strictly above: a loudness equal to the threshold keeps the mouth shut. As loudness is
    // capped at 1, a threshold of 1 or more never opens it.
    open = loudness > threshold;
    if (platform::Image* image = mouthOpen.Get()) {
        image->SetEnabled(open);
        if (open) {
            // Rescales the part above the threshold to 0 to 1. With threshold 0.2, minOpenScale
            // 0.55 and loudness 0.6, t is 0.4 / 0.8 = 0.5, which gives a height of 0.775 and a
            // width of 1.0.
            const float t = threshold < 1 ? (loudness - threshold) / (1 - threshold) : 1.0f;
            const float y = minOpenScale + (1 - minOpenScale) * t;
            // A wide-open mouth also gets a little narrower, as a real one does.
            image->GetTransform().localScale = {1.05f - 0.1f * t, y, 1};
        }
    }
    if (platform::Image* image = mouthClosed.Get())
        image->SetEnabled(!open);
}

}  // namespace quibblo
