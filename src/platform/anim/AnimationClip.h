#pragma once
// AnimationClip: keyframed tracks on the properties of an animator's object and its children, played by
// an Animator through the states of an AnimatorController.
//
// A clip file (or a state's inline "clip" object in a controller) looks like this:
//
//   { "loop": true, "length": 1.0,
//     "tracks": [
//       { "path": "",            "property": "scale",    "keys": [[0, 1], [0.5, [1.1, 1.1]], [1, 1]] },
//       { "path": "Eyes/Pupils", "property": "position", "keys": [[0, [0, 0]], [0.3, [6, 0]]] },
//       { "path": "Eyes/Closed", "property": "active",   "keys": [[0, false], [0.1, true], [0.2, false]] },
//       { "path": "Mouth",       "property": "sprite",   "keys": [[0, "art/mouth_open.png"], [0.5, null]] },
//       { "path": "",            "property": "color",    "keys": [[0, "#FFFFFF"], [1, [1, 0.8, 0.8]]] },
//       { "path": "",            "property": "alpha",    "keys": [[0, 1], [1, 0]] },
//       { "path": "",            "property": "rotation", "keys": [[0, 0], [1, 360]] } ] }
//
// "loop" (default false): the clip starts over at its end; otherwise it holds its last values.
// "length" (seconds, optional): the clip's duration; by default the time of its latest key.
// "path": the target object below the animator's object, names joined with '/'; "" is the object itself.
// "keys": [time in seconds, value] pairs; between keys the value is interpolated linearly ("sprite" and
// "active" step: a key holds until the next one). Before the first key the first value holds, after the
// last key the last one.
// Values by property:
//   "position"  [x, y]: an offset added to where the game put the target (see Animator.h)
//   "scale"     a number (all three axes), [x, y] (z stays 1) or [x, y, z]
//   "rotation"  degrees about z, counter-clockwise
//   "color"     [r, g, b, a] or "#RRGGBBAA" sets the colour of the target's Image (or other graphic);
//               [r, g, b] or "#RRGGBB" sets only the red, green and blue and leaves alpha alone
//   "alpha"     the alpha of the target's graphic
//   "sprite"    an asset path of a picture, or null for none (the target's Image)
//   "active"    true or false: the target's own active switch
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Assets.h"

namespace platform {

class LoadContext;
class Sprite;

enum class ClipProperty { POSITION, SCALE, ROTATION, COLOR, ALPHA, SPRITE, ACTIVE };

/// The name of a property as clip files spell it ("position", "scale", ...).
std::string_view ClipPropertyName(ClipProperty property);

/// One sampled value of a track: x, y, z, w carry the numbers (a position in x, y; a scale in x, y, z;
/// a colour in x, y, z, w as r, g, b, a; a rotation, an alpha or an active switch in x).
struct ClipValue {
    float x = 0, y = 0, z = 0, w = 0;
    Sprite* sprite = nullptr;
};

struct ClipKey {
    float time = 0;
    ClipValue value;
};

struct ClipTrack {
    /// The target's path below the animator's object, "" for the object itself.
    std::string path;
    ClipProperty property = ClipProperty::POSITION;
    /// A colour track whose keys give only red, green and blue.
    bool rgbOnly = false;
    /// Sorted by time; never empty in a loaded clip.
    std::vector<ClipKey> keys;

    /// Whether the track holds each key until the next (sprites, active switches) instead of blending.
    bool IsStepped() const { return property == ClipProperty::SPRITE || property == ClipProperty::ACTIVE; }
    /// The track's value at time seconds into the clip.
    ClipValue Sample(float time) const;
};

class AnimationClip : public Asset {
public:
    bool loop = false;
    /// Seconds; 0 for a clip that only sets values.
    float length = 0;
    std::vector<ClipTrack> tracks;

    /// Reads a clip from its JSON description; errors go to context at places below place. Sprite keys
    /// are loaded through the context's asset store. Returns null (after an error) when json is not a
    /// clip at all; a bad track or key is reported and left out.
    static std::unique_ptr<AnimationClip> FromJson(const nlohmann::json& json, LoadContext& context,
                                                   const std::string& place);
    /// Parses a clip file's text; file names it in error lines.
    static std::unique_ptr<AnimationClip> Parse(const std::string& text, const std::string& file,
                                                Assets* assets);
    static std::unique_ptr<AnimationClip> LoadFile(const std::string& fullPath, Assets& assets);
};

/// Interpolates between two sampled values of a continuous property.
ClipValue Lerp(const ClipValue& a, const ClipValue& b, float t);

}  // namespace platform
