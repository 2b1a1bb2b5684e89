/*
 * Turns JSON into keyframed clips and samples their tracks at a given time. Control runs from a
 * file's text through parsing to FromJson, which reads each track, and each track reads its keys,
 * so everything ends in one helper that decodes a value according to the track's property. Errors
 * are reported to the shared LoadContext with the place they occurred, and a bad key or track is
 * dropped while the rest of the clip survives. Sampling relies on what loading establishes: keys
 * sorted by time, and at least one per track.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/media/Sprite.h"
#include "platform/scene/Reflector.h"

namespace platform {

namespace {

struct PropertyName {
    ClipProperty property;
    std::string_view name;
};
// Serves both directions, spelling to property when reading and property to spelling in
// ClipPropertyName. A new property needs a row here and its own case in ReadValue; without the
// case, ReadValue would accept whatever the key holds and leave the value at zeros.
constexpr PropertyName PROPERTY_NAMES[] = {
    {ClipProperty::POSITION, "position"}, {ClipProperty::SCALE, "scale"},
    {ClipProperty::ROTATION, "rotation"}, {ClipProperty::COLOR, "color"},
    {ClipProperty::ALPHA, "alpha"},       {ClipProperty::SPRITE, "sprite"},
    {ClipProperty::ACTIVE, "active"},
};

using reflect::Number;

// Reads one key's value; sets rgbOnly for a colour given without alpha. False with the reason, never a
// throw: a stage's clips may come with its download, and the page is built without exceptions.
bool ReadValue(const nlohmann::json& j, ClipProperty property, LoadContext& context, bool& rgbOnly,
               ClipValue& v, std::string& why) {
    // Returns false itself, so a case can set the reason and leave in one statement.
    auto fail = [&why](std::string reason) {
        why = std::move(reason);
        return false;
    };
    // Clears what the chosen case does not set, so a number-only key carries no sprite and a null
    // sprite key can return at once.
    v = ClipValue{};
    switch (property) {
        case ClipProperty::POSITION:
            if (!j.is_array() || j.size() != 2)
                return fail("expected an offset [x, y]");
            return Number(j[0], v.x, why) && Number(j[1], v.y, why);
        case ClipProperty::SCALE:
            if (j.is_number()) {
                Number(j, v.x, why);
                // One number scales all the axes: 1.1 becomes (1.1, 1.1, 1.1), whereas [1.1, 1.1]
                // becomes (1.1, 1.1, 1).
                v.y = v.z = v.x;
                return true;
            }
            if (!j.is_array() || (j.size() != 2 && j.size() != 3))
                return fail("expected a scale: a number, [x, y] or [x, y, z]");
            // Set before the elements are read, so a pair keeps depth unscaled and a third element
            // replaces it.
            v.z = 1.0f;
            return Number(j[0], v.x, why) && Number(j[1], v.y, why) &&
                   (j.size() != 3 || Number(j[2], v.z, why));
        case ClipProperty::ROTATION:
        case ClipProperty::ALPHA:
            return Number(j, v.x, why);
        case ClipProperty::COLOR: {
            Color c;
            if (!reflect::Read(j, c, why))
                return false;
            // The parsed Color no longer tells whether alpha was given, so the spelling is checked
            // instead: three array elements, or seven characters as in "#FFCC00". "#FFCC00FF" has
            // nine and counts as having alpha.
            rgbOnly = (j.is_array() && j.size() == 3) || (j.is_string() && j.get<std::string>().size() == 7);
            v = {c.r, c.g, c.b, c.a, nullptr};
            return true;
        }
        case ClipProperty::SPRITE: {
            // Tested before the asset store is needed, so a null key can be read even when the
            // context has no store.
            if (j.is_null())
                return true;
            if (!j.is_string())
                return fail("expected a picture's asset path or null");
            Assets* assets = context.GetAssets();
            if (!assets)
                return fail("no asset store to load \"" + j.get<std::string>() + "\"");
            v.sprite = assets->Load<Sprite>(j.get<std::string>());
            if (!v.sprite)
                return fail("cannot load the picture \"" + j.get<std::string>() + "\"");
            return true;
        }
        case ClipProperty::ACTIVE:
            if (!j.is_boolean())
                return fail("expected true or false");
            v.x = j.get<bool>() ? 1.0f : 0.0f;
            return true;
    }
    return true;
}

// The track's keys (a non-empty list), in time order; false after an error line when none can be used.
bool ReadKeys(const nlohmann::json& keys, LoadContext& context, const std::string& where, ClipTrack& track) {
    bool sawRgb = false, sawRgba = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const nlohmann::json& k = keys[i];
        std::string at = where + "/keys/" + std::to_string(i);
        std::string why;
        ClipKey key;
        bool rgbOnly = false;
        // Gathers the ways a key can fail into one result, so each bad key gets a single error
        // line and the loop moves on to the next. A rejected key also leaves the colour flags
        // below untouched.
        auto read = [&] {
            if (!k.is_array() || k.size() != 2) {
                why = "expected [time, value]";
                return false;
            }
            if (!Number(k[0], key.time, why))
                return false;
            if (key.time < 0) {
                why = "a key's time cannot be negative";
                return false;
            }
            return ReadValue(k[1], track.property, context, rgbOnly, key.value, why);
        };
        if (!read()) {
            context.Error(at, why);
            continue;
        }
        (rgbOnly ? sawRgb : sawRgba) = true;
        track.keys.push_back(key);
    }
    // Reached with no keys when each one was rejected. Refusing the track here is what lets
    // FromJson call back() on its keys.
    if (track.keys.empty())
        return false;
    if (track.property == ClipProperty::COLOR) {
        // The rgbOnly flag belongs to the whole track, so it cannot describe a mixture; the track
        // is given up even though its keys were read.
        if (sawRgb && sawRgba) {
            context.Error(where + "/keys", "colours with and without alpha in one track");
            return false;
        }
        track.rgbOnly = sawRgb;
    }
    // Stability keeps keys of equal time in file order, which makes a jump possible. With values 1
    // then 3 both at 0.5 between other keys, sampling approaches 1 before 0.5 and gives 3 at 0.5.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return true;
}

// A track (an object), or false after an error line when it cannot be used at all.
bool ReadTrack(const nlohmann::json& j, LoadContext& context, const std::string& where, ClipTrack& track) {
    context.ReportUnknownFields(j, {"path", "property", "keys"}, where);
    auto path = j.find("path");
    if (path != j.end()) {
        if (!path->is_string()) {
            context.Error(where + "/path", "expected an object path");
            return false;
        }
        // "." is stored as the empty path, so both spellings name the animator's own object.
        track.path = path->get<std::string>();
        if (track.path == ".")
            track.path.clear();
    }
    auto property = j.find("property");
    if (property == j.end() || !property->is_string()) {
        context.Error(where + "/property",
                      "expected one of position, scale, rotation, color, alpha, sprite, active");
        return false;
    }
    std::string name = property->get<std::string>();
    auto known = std::find_if(std::begin(PROPERTY_NAMES), std::end(PROPERTY_NAMES),
                              [&](const PropertyName& p) { return p.name == name; });
    if (known == std::end(PROPERTY_NAMES)) {
        context.Error(where + "/property", "unknown property \"" + name + "\"");
        return false;
    }
    // Must be set before ReadKeys, which decodes values by the track's property.
    track.property = known->property;
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) {
        context.Error(where + "/keys", "expected a list of [time, value] keys");
        return false;
    }
    return ReadKeys(*keys, context, where, track);
}

}  // namespace

std::string_view ClipPropertyName(ClipProperty property) {
    for (const PropertyName& p : PROPERTY_NAMES)
        if (p.property == property)
            return p.name;
    return "?";
}

ClipValue Lerp(const ClipValue& a, const ClipValue& b, float t) {
    // A sprite cannot be blended, so the first one holds until t reaches 1.
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t),
            t < 1 ? a.sprite : b.sprite};
}

ClipValue ClipTrack::Sample(float time) const {
    if (keys.empty())
        return {};
    // Together with the next check this leaves only times strictly between the first and last key,
    // so the search below always finds a key that has another before it.
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The first key after time; the one before it is at or before time, so the span is never empty.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& a = *(next - 1);
    const ClipKey& b = *next;
    if (IsStepped())
        return a.value;
    // For keys 1 at 0 s and 1.1 at 0.5 s, time 0.25 gives t = 0.5 and a value of 1.05.
    return Lerp(a.value, b.value, (time - a.time) / (b.time - a.time));
}

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, LoadContext& context,
                                                       const std::string& place) {
    if (!json.is_object()) {
        context.Error(place, "expected a clip { \"loop\", \"length\", \"tracks\" }");
        return nullptr;
    }
    context.ReportUnknownFields(json, {"loop", "length", "tracks"}, place);
    auto clip = std::make_unique<AnimationClip>();
    if (auto loop = json.find("loop"); loop != json.end()) {
        if (loop->is_boolean())
            clip->loop = loop->get<bool>();
        else
            context.Error(LoadContext::Join(place, "loop"), "expected true or false");
    }
    if (const nlohmann::json* tracks = context.List(json, "tracks", place, "expected a list of tracks")) {
        context.ForEachObject(*tracks, LoadContext::Join(place, "tracks"),
                              "expected a track { \"path\", \"property\", \"keys\" }",
                              [&](const nlohmann::json& j, const std::string& where) {
                                  ClipTrack track;
                                  if (ReadTrack(j, context, where, track))
                                      clip->tracks.push_back(std::move(track));
                              });
    }
    // Keys are sorted, so each track's last one is its latest. Tracks ending at 0.3 and 0.5 give
    // 0.5; a clip without tracks gives 0.
    float lastKey = 0;
    for (const ClipTrack& t : clip->tracks)
        lastKey = std::max(lastKey, t.keys.back().time);
    clip->length = lastKey;
    // A valid length replaces the derived one, even when it is shorter than the last key; a
    // negative or non-numeric one is reported and the derived length stays.
    if (auto length = json.find("length"); length != json.end()) {
        if (length->is_number() && length->get<float>() >= 0)
            clip->length = length->get<float>();
        else
            context.Error(LoadContext::Join(place, "length"), "expected a length in seconds, 0 or more");
    }
    return clip;
}

std::unique_ptr<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& file,
                                                    Assets* assets) {
    // With null assets, sprite keys that name a picture are reported and left out; other keys do
    // not need the store.
    LoadContext context(file, assets);
    nlohmann::json json;
    if (!context.Parse(text, json))
        return nullptr;
    return FromJson(json, context, "");
}

std::unique_ptr<AnimationClip> AnimationClip::LoadFile(const std::string& fullPath, Assets& assets) {
    std::string text;
    if (!LoadContext::ReadText(fullPath, text))
        return nullptr;
    return Parse(text, fullPath, &assets);
}

PLATFORM_REGISTER_ASSET_LOADER(AnimationClip, AnimationClip::LoadFile);

}  // namespace platform
