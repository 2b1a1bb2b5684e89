/*
 * Converts single JSON values into the plain field types and supplies the path and template
 * helpers that the code in Reflector.h calls. Reflector::Read comes here for enums, which it reads
 * as int, and for types it has no branch of its own for. A Read overload reports only a reason;
 * the caller knows the place and logs the two together. Compound values are gathered in a local
 * and assigned at the end, so a bad second element does not leave the field half changed.
 */
#include "platform/scene/Reflector.h"

#include <cerrno>
#include <cstdlib>

#include "platform/scene/Template.h"

namespace platform {

namespace reflect {

// Each reader says why it cannot (the reason, false) rather than throwing: a template may come from a
// download, and the page is built without exceptions.
bool Fail(std::string& why, const char* reason) {
    why = reason;
    return false;
}

bool Number(const nlohmann::json& j, float& out, std::string& why) {
    if (!j.is_number())
        return Fail(why, "expected a number");
    out = j.get<float>();
    return true;
}

bool Read(const nlohmann::json& j, bool& out, std::string& why) {
    if (!j.is_boolean())
        return Fail(why, "expected true or false");
    out = j.get<bool>();
    return true;
}

bool Read(const nlohmann::json& j, int& out, std::string& why) {
    // A number written as 3.0 is refused as well, because nlohmann::json stores it as floating
    // point.
    if (!j.is_number_integer())
        return Fail(why, "expected a whole number");
    out = j.get<int>();
    return true;
}

bool Read(const nlohmann::json& j, float& out, std::string& why) {
    return Number(j, out, why);
}

bool Read(const nlohmann::json& j, std::string& out, std::string& why) {
    if (!j.is_string())
        return Fail(why, "expected a string");
    out = j.get<std::string>();
    return true;
}

bool Read(const nlohmann::json& j, Vector2& out, std::string& why) {
    if (!j.is_array() || j.size() != 2)
        return Fail(why, "expected [x, y]");
    Vector2 v;
    if (!Number(j[0], v.x, why) || !Number(j[1], v.y, why))
        return false;
    out = v;
    return true;
}

bool Read(const nlohmann::json& j, Vector3& out, std::string& why) {
    // A lone number fills all three axes, so 2 gives {2, 2, 2}. The array form may leave out z,
    // which then stays 0: [2, 3] gives {2, 3, 0}.
    if (j.is_number()) {
        float v = 0;
        Number(j, v, why);
        out = {v, v, v};
        return true;
    }
    if (!j.is_array() || (j.size() != 2 && j.size() != 3))
        return Fail(why, "expected [x, y, z]");
    Vector3 v{0, 0, 0};
    if (!Number(j[0], v.x, why) || !Number(j[1], v.y, why) || (j.size() == 3 && !Number(j[2], v.z, why)))
        return false;
    out = v;
    return true;
}

namespace {

// Two hexadecimal digits at `at`, as std::stoi(..., 16) reads them, whose reason ("stoi") a bad one gives.
bool Channel(const std::string& s, std::size_t at, float& out, std::string& why) {
    const std::string digits = s.substr(at, 2);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(digits.c_str(), &end, 16);
    // "80" gives 128 / 255, about 0.502. "G8" has no leading digit and fails here, while "8G"
    // stops after one digit and fails at the length check below.
    if (end == digits.c_str() || errno == ERANGE)
        return Fail(why, "stoi");
    if (end - digits.c_str() != 2) {
        why = "expected hexadecimal digits in \"" + s + "\"";
        return false;
    }
    out = static_cast<float>(v) / 255.0f;
    return true;
}

}  // namespace

bool Read(const nlohmann::json& j, Color& out, std::string& why) {
    // Alpha starts at 1, so "#RRGGBB" and [r, g, b] are opaque. Array elements are taken as they
    // stand; only the string form is divided by 255.
    Color c{0, 0, 0, 1};
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The length is settled first, which keeps the offsets 1, 3, 5 and 7 used below inside the
        // string.
        if (s.size() != 7 && s.size() != 9)
            return Fail(why, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (s[0] != '#')
            return Fail(why, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (!Channel(s, 1, c.r, why) || !Channel(s, 3, c.g, why) || !Channel(s, 5, c.b, why) ||
            (s.size() == 9 && !Channel(s, 7, c.a, why)))
            return false;
        out = c;
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return Fail(why, "expected [r, g, b, a]");
    if (!Number(j[0], c.r, why) || !Number(j[1], c.g, why) || !Number(j[2], c.b, why) ||
        (j.size() == 4 && !Number(j[3], c.a, why)))
        return false;
    out = c;
    return true;
}

// Splits at the last colon: "Bar/Icon:1" becomes "Bar/Icon" with index 1. When nothing follows the
// colon, or something other than digits does, as in "Bar:x", the path stays whole and the index is
// 0.
void SplitComponentIndex(std::string& path, std::size_t& index) {
    index = 0;
    std::size_t colon = path.rfind(':');
    if (colon == std::string::npos || colon + 1 == path.size())
        return;
    std::size_t value = 0;
    for (std::size_t i = colon + 1; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9')
            return;
        value = value * 10 + static_cast<std::size_t>(path[i] - '0');
    }
    index = value;
    path.erase(colon);
}

GameObject* FindPath(GameObject& root, std::string_view path) {
    return root.Find(path);
}

// Without an asset store the result is null, which callers report as a template that cannot be
// loaded.
const Template* LoadTemplate(Assets* assets, const std::string& path) {
    return assets ? assets->Load<Template>(path) : nullptr;
}

}  // namespace reflect
}  // namespace platform
