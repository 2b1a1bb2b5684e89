#pragma once
// Template: a prepared tree of objects described in JSON, copied into the scene under a parent.
//
//   { "name": "Stage", "active": true,
//     "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//               "pos": [0, 0], "size": [0, 0], "scale": [1, 1, 1], "rotation": 0 },
//     "components": [ { "type": "Stage", "enabled": true, "tempo": 100, "exitButton": "UI/ExitButton" } ],
//     "children": [ { ... }, { "template": "templates/loop_icon.json", "name": "LoopIcon 3",
//                              "rect": { "pos": [120, 0] }, "override": { "LoopIcon": { "ID": 3 } } } ] }
//
// A child may be an instance of another template ("template"), whose root takes the child's name, rect
// values and active switch, and whose root components take the "override" fields by type name.
// A scene file is { "objects": [ node, ... ] }. Errors (a file that does not parse, an unknown component
// or field, a reference that does not resolve) are logged with the file and the place in it; the rest of
// the tree is still built.
#include <nlohmann/json.hpp>

#include <string>

#include "platform/scene/Assets.h"

namespace platform {

class GameObject;
class LoadContext;
class World;

class Template : public Asset {
public:
    /// Parses a template from text; file names it in error lines. Returns null after an error line.
    static std::unique_ptr<Template> Parse(const std::string& text, const std::string& file);
    static std::unique_ptr<Template> LoadFile(const std::string& fullPath, Assets& assets);
    /// A template of a tree built in code (an object at the top); file names it in error lines.
    static std::unique_ptr<Template> FromJson(nlohmann::json json, const std::string& file);

    /// Builds a fresh copy under parent (null: a root) and runs its creation hooks when it is active.
    GameObject* Instantiate(World& world, GameObject* parent, Assets* assets) const;
    /// Loads every asset the template's fields name (an audio clip starts decoding on the worker threads)
    /// without making a copy that lives, so that a later Instantiate finds them ready.
    void LoadAssets(World& world, Assets* assets) const;

    const nlohmann::json& Json() const { return json; }
    const std::string& File() const { return file; }

private:
    nlohmann::json json;
    std::string file;
};

/// Loads a scene file: unloads the current scene (objects kept across loads stay), then builds every
/// object of the file as a root. Returns false after an error line when the file cannot be read.
bool LoadScene(World& world, Assets& assets, const std::string& path);

}  // namespace platform
