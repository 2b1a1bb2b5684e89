/*
 * Converts JSON values into C++ values, with one Read overload for each target type, and resolves
 * the paths and templates that such values name. A value that does not fit throws before out is
 * assigned, so the target keeps what it had. The messages say what was expected but not where,
 * which leaves the file and place to the caller.
 */
#include "platform/scene/Reflector.h"

#include <stdexcept>

#include "platform/scene/Template.h"

namespace platform {

namespace reflect {

float Number(const nlohmann::json& j) {
    if (!j.is_number())
        throw std::runtime_error("expected a number");
    return j.get<float>();
}

void Read(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean())
        throw std::runtime_error("expected true or false");
    out = j.get<bool>();
}

// The JSON type decides, not the value: 3 is taken, while 3.0 is stored as floating point and
// refused.
void Read(const nlohmann::json& j, int& out) {
    if (!j.is_number_integer())
        throw std::runtime_error("expected a whole number");
    out = j.get<int>();
}

void Read(const nlohmann::json& j, float& out) {
    out = Number(j);
}

void Read(const nlohmann::json& j, std::string& out) {
    if (!j.is_string())
        throw std::runtime_error("expected a string");
    out = j.get<std::string>();
}

void Read(const nlohmann::json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2)
        throw std::runtime_error("expected [x, y]");
    out = {Number(j[0]), Number(j[1])};
}

// A single number fills all three axes, so 2 gives (2, 2, 2); a pair leaves z at 0.
void Read(const nlohmann::json& j, Vector3& out) {
    if (j.is_number()) {
        float v = Number(j);
        out = {v, v, v};
        return;
    }
    if (!j.is_array() || (j.size() != 2 && j.size() != 3))
        throw std::runtime_error("expected [x, y, z]");
    out = {Number(j[0]), Number(j[1]), j.size() == 3 ? Number(j[2]) : 0.0f};
}

// "#FF8000" gives red 1, green 128/255 (about 0.5), blue 0 and alpha 1. Numbers in an array are
// taken as they are, without division by 255.
void Read(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9)
            throw std::runtime_error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (s[0] != '#')
            throw std::runtime_error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        auto channel = [&](std::size_t at) {
            std::size_t used = 0;
            int v = std::stoi(s.substr(at, 2), &used, 16);
            // std::stoi stops at the first character that is no digit: "1G" uses one character and
            // is refused here. For "GG" it throws std::invalid_argument itself, so callers have to
            // catch more than runtime_error.
            if (used != 2)
                throw std::runtime_error("expected hexadecimal digits in \"" + s + "\"");
            return static_cast<float>(v) / 255.0f;
        };
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw std::runtime_error("expected [r, g, b, a]");
    out = {Number(j[0]), Number(j[1]), Number(j[2]), j.size() == 4 ? Number(j[3]) : 1.0f};
}

// "Body:2" becomes "Body" with index 2. Unless digits alone follow the last colon, as in "a:b" or
// "Body:", the path stays whole and the index is 0.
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

const Template* LoadTemplate(Assets* assets, const std::string& path) {
    return assets ? assets->Load<Template>(path) : nullptr;
}

}  // namespace reflect
}  // namespace platform
