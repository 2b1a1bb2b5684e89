#include "platform/scene/Template.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_ASSET_LOADER(Template, Template::LoadFile);

namespace {

void ReadRect(const nlohmann::json& j, RectTransform& t, LoadContext& ctx, const std::string& where) {
    if (!j.is_object()) {
        ctx.Error(where, "expected an object");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string at = where + "/" + key;
        try {
            if (key == "anchorMin") {
                reflect::Read(*it, t.anchorMin);
            } else if (key == "anchorMax") {
                reflect::Read(*it, t.anchorMax);
            } else if (key == "anchor") {  // both anchors at one point
                reflect::Read(*it, t.anchorMin);
                t.anchorMax = t.anchorMin;
            } else if (key == "stretch") {  // anchors at the parent's corners
                bool stretch = false;
                reflect::Read(*it, stretch);
                if (stretch) {
                    t.anchorMin = {0, 0};
                    t.anchorMax = {1, 1};
                    t.sizeDelta = {0, 0};
                }
            } else if (key == "pivot") {
                reflect::Read(*it, t.pivot);
            } else if (key == "pos") {
                reflect::Read(*it, t.anchoredPosition);
            } else if (key == "size") {
                reflect::Read(*it, t.sizeDelta);
            } else if (key == "scale") {
                reflect::Read(*it, t.localScale);
            } else if (key == "rotation") {
                reflect::Read(*it, t.localRotation);
            } else if (key == "z") {
                reflect::Read(*it, t.localZ);
            } else {
                ctx.Error(at, "unknown rect field");
            }
        } catch (const std::exception& e) {
            ctx.Error(at, e.what());
        }
    }
}

void ReadFields(Component& c, const nlohmann::json& fields, LoadContext& ctx, const std::string& where,
                bool skipReserved) {
    Reflector r(&ctx, &fields, where);
    c.Reflect(r);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (skipReserved && (it.key() == "type" || it.key() == "enabled"))
            continue;
        const auto& known = r.Names();
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            ctx.Error(where + "/" + it.key(), "unknown field of " + std::string(c.TypeName()));
    }
}

GameObject* Build(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                  const std::string& where, int depth);

// An instance of another template: built with its own context (paths inside it resolve from its root).
GameObject* BuildInstance(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                          const std::string& where, int depth) {
    std::string path = node["template"].is_string() ? node["template"].get<std::string>() : "";
    const Template* t = reflect::LoadTemplate(ctx.GetAssets(), path);
    if (!t) {
        ctx.Error(where + "/template", "cannot load the template \"" + path + "\"");
        return nullptr;
    }
    LoadContext inner(t->File(), ctx.GetAssets(), ctx.IsQuiet());
    GameObject* root = Build(world, parent, t->Json(), inner, "", depth + 1);
    if (!root)
        return nullptr;
    inner.RunDeferred(*root);

    if (node.contains("name") && node["name"].is_string())
        root->SetName(node["name"].get<std::string>());
    if (node.contains("rect"))
        ReadRect(node["rect"], root->GetTransform(), ctx, where + "/rect");
    if (node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>())
        root->SetActive(false);
    if (node.contains("override")) {
        const auto& overrides = node["override"];
        if (!overrides.is_object()) {
            ctx.Error(where + "/override", "expected an object of component types");
        } else {
            for (auto it = overrides.begin(); it != overrides.end(); ++it) {
                Component* target = nullptr;
                for (std::size_t i = 0; i < root->ComponentCount() && !target; ++i)
                    if (root->GetComponentAt(i)->TypeName() == it.key())
                        target = root->GetComponentAt(i);
                std::string at = where + "/override/" + it.key();
                if (!target) {
                    ctx.Error(at, "the template's root has no " + it.key());
                } else if (!it->is_object()) {
                    ctx.Error(at, "expected an object of fields");
                } else {
                    ReadFields(*target, *it, ctx, at, false);
                }
            }
        }
    }
    return root;
}

GameObject* Build(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                  const std::string& where, int depth) {
    if (depth > 32) {
        ctx.Error(where, "templates nested too deep (a template that contains itself?)");
        return nullptr;
    }
    if (!node.is_object()) {
        ctx.Error(where, "expected an object");
        return nullptr;
    }
    if (node.contains("template"))
        return BuildInstance(world, parent, node, ctx, where, depth);

    std::string name =
        node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    GameObject* g = world.CreateGameObject(name, parent);
    // Built inactive: no hook runs until the whole tree has its fields and references.
    bool active = true;
    if (node.contains("active")) {
        if (node["active"].is_boolean()) {
            active = node["active"].get<bool>();
        } else {
            ctx.Error(where + "/active", "expected true or false");
        }
    }
    g->SetActive(false);
    g->SetName(name);
    if (node.contains("rect"))
        ReadRect(node["rect"], g->GetTransform(), ctx, where + "/rect");

    if (node.contains("components")) {
        const auto& list = node["components"];
        if (!list.is_array()) {
            ctx.Error(where + "/components", "expected an array");
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto& entry = list[i];
                std::string at = where + "/components/" + std::to_string(i);
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                    ctx.Error(at, "expected an object with a \"type\"");
                    continue;
                }
                std::string type = entry["type"].get<std::string>();
                std::unique_ptr<Component> c = ComponentRegistry::Create(type);
                if (!c) {
                    ctx.Error(at + "/type", "unknown component \"" + type + "\"");
                    continue;
                }
                if (entry.contains("enabled") && entry["enabled"].is_boolean())
                    c->SetEnabled(entry["enabled"].get<bool>());
                ReadFields(*c, entry, ctx, at, true);
                g->AddComponent(std::move(c));
            }
        }
    }
    if (node.contains("children")) {
        const auto& list = node["children"];
        if (!list.is_array()) {
            ctx.Error(where + "/children", "expected an array");
        } else {
            for (std::size_t i = 0; i < list.size(); ++i)
                Build(world, g, list[i], ctx, where + "/children/" + std::to_string(i), depth + 1);
        }
    }
    // The root of the whole copy stays off until Instantiate switches it on; the rest is as described.
    if (depth > 0)
        g->SetActive(active);
    return g;
}

}  // namespace

std::unique_ptr<Template> Template::Parse(const std::string& text, const std::string& file) {
    auto t = std::make_unique<Template>();
    t->file = file;
    try {
        t->json = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(file + ": does not parse: " + e.what());
        return nullptr;
    }
    if (!t->json.is_object()) {
        Log::Error(file + ": expected an object at the top");
        return nullptr;
    }
    return t;
}

std::unique_ptr<Template> Template::LoadFile(const std::string& fullPath, Assets&) {
    std::string text;
    if (!ReadTextFile(fullPath, text)) {
        Log::Error(fullPath + ": cannot be read");
        return nullptr;
    }
    return Parse(text, fullPath);
}

GameObject* Template::Instantiate(World& world, GameObject* parent, Assets* assets) const {
    LoadContext ctx(file, assets);
    GameObject* root = Build(world, parent, json, ctx, "", 0);
    if (!root)
        return nullptr;
    ctx.RunDeferred(*root);
    bool active = !json.contains("active") || !json["active"].is_boolean() || json["active"].get<bool>();
    root->SetActive(active);
    return root;
}

void Template::LoadAssets(World& world, Assets* assets) const {
    // The fields are read, which loads what they name; the copy is never switched on, so no hook runs,
    // and it goes at the end of the tick. Its errors are for the real copy to report.
    LoadContext ctx(file, assets, true);
    if (GameObject* root = Build(world, nullptr, json, ctx, "", 0))
        world.Destroy(root);
}

bool LoadScene(World& world, Assets& assets, const std::string& path) {
    std::string text;
    std::string full = assets.FullPath(path);
    if (!ReadTextFile(full, text)) {
        Log::Error(full + ": cannot be read");
        return false;
    }
    nlohmann::json scene;
    try {
        scene = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(full + ": does not parse: " + e.what());
        return false;
    }
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        Log::Error(full + ": expected { \"objects\": [ ... ] }");
        return false;
    }
    world.UnloadScene();
    for (std::size_t i = 0; i < scene["objects"].size(); ++i) {
        const nlohmann::json& node = scene["objects"][i];
        LoadContext ctx(full, &assets);
        GameObject* root = Build(world, nullptr, node, ctx, "/objects/" + std::to_string(i), 0);
        if (!root)
            continue;
        ctx.RunDeferred(*root);
        bool active = !node.contains("active") || !node["active"].is_boolean() || node["active"].get<bool>();
        root->SetActive(active);
    }
    return true;
}

}  // namespace platform
