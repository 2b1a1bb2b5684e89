/*
 * Builds trees of game objects in a World from parsed JSON, for templates and for scenes. A
 * Template keeps just the JSON, and Build walks it anew for each copy: object, rect, components,
 * then children, with BuildInstance taking over where a node names another template. References to
 * objects are queued in the LoadContext meanwhile, because a path may name an object that comes
 * later in the file. The callers therefore keep one order: Build, RunDeferred on the same context,
 * then SetActive on the root. LoadAssets runs the same Build just for the assets it pulls in.
 */
#include "platform/scene/Template.h"

#include "platform/core/World.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_ASSET_LOADER(Template, Template::LoadFile);

namespace {

// Writes only the keys that are present, so a rect on a template instance changes those and keeps
// the rest of the template's own. Keys come in sorted order, as nlohmann::json keeps its objects,
// not in file order. So "anchor" is applied before "anchorMax" and "anchorMin", which can refine
// it, and "stretch" after "size": {"size": [10, 20], "stretch": true} ends with a sizeDelta of {0,
// 0}.
void ReadRect(const nlohmann::json& j, RectTransform& t, LoadContext& ctx, const std::string& where) {
    if (!j.is_object()) {
        ctx.Error(where, "expected an object");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string at = where + "/" + key;
        // Said, not thrown: a template may come with a download, and the page has no exceptions.
        std::string why;
        bool read = true;
        if (key == "anchorMin") {
            read = reflect::Read(*it, t.anchorMin, why);
        } else if (key == "anchorMax") {
            read = reflect::Read(*it, t.anchorMax, why);
        } else if (key == "anchor") {  // both anchors at one point
            read = reflect::Read(*it, t.anchorMin, why);
            if (read)
                t.anchorMax = t.anchorMin;
        } else if (key == "stretch") {  // anchors at the parent's corners
            bool stretch = false;
            read = reflect::Read(*it, stretch, why);
            // False, or a value that is not a boolean, leaves the anchors and the size alone.
            if (stretch) {
                t.anchorMin = {0, 0};
                t.anchorMax = {1, 1};
                t.sizeDelta = {0, 0};
            }
        } else if (key == "pivot") {
            read = reflect::Read(*it, t.pivot, why);
        } else if (key == "pos") {
            read = reflect::Read(*it, t.anchoredPosition, why);
        } else if (key == "size") {
            read = reflect::Read(*it, t.sizeDelta, why);
        } else if (key == "scale") {
            read = reflect::Read(*it, t.localScale, why);
        } else if (key == "rotation") {
            read = reflect::Read(*it, t.localRotation, why);
        } else if (key == "z") {
            read = reflect::Read(*it, t.localZ, why);
        } else {
            // Here read stays true, so the key is not reported a second time below.
            ctx.Error(at, "unknown rect field");
        }
        if (!read)
            ctx.Error(at, why);
    }
}

// One Reflect call does both jobs: it reads the fields present in the JSON and collects the names
// the component knows, against which the keys are then checked. Fields missing from the JSON keep
// their values. skipReserved is for component entries, where "type" and "enabled" sit among the
// fields; an override object has neither.
void ReadFields(Component& c, const nlohmann::json& fields, LoadContext& ctx, const std::string& where,
                bool skipReserved) {
    Reflector r(&ctx, &fields, where);
    c.Reflect(r);
    std::vector<std::string> known = r.Names();
    if (skipReserved)
        known.insert(known.end(), {"type", "enabled"});
    ctx.ReportUnknownFields(fields, known, where, "unknown field of " + std::string(c.TypeName()));
}

GameObject* Build(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                  const std::string& where, int depth);

// A node's own place, for its keys: "/children/0", or "/" for the root of the file.
std::string NodePlace(const std::string& where) {
    return where.empty() ? "/" : where;
}

// The components of a node, added to g in file order; an entry that cannot be made is reported and left out.
void AddComponents(GameObject& g, const nlohmann::json& list, LoadContext& ctx, const std::string& where) {
    const char* expected = "expected an object with a \"type\"";
    // The lambda returns nothing, so ForEachObject carries on after a bad entry and the components
    // that follow are still added.
    ctx.ForEachObject(list, where, expected, [&](const nlohmann::json& entry, const std::string& at) {
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            ctx.Error(at, expected);
            return;
        }
        std::unique_ptr<Component> c = ComponentRegistry::Create(type->get<std::string>());
        if (!c) {
            ctx.Error(at + "/type", "unknown component \"" + type->get<std::string>() + "\"");
            return;
        }
        if (entry.contains("enabled") && entry["enabled"].is_boolean())
            c->SetEnabled(entry["enabled"].get<bool>());
        // Reference fields queue the address of the member they will fill. Moving the unique_ptr
        // into the object afterwards leaves the component where it is in memory, so those
        // addresses still hold when RunDeferred runs.
        ReadFields(*c, entry, ctx, at, true);
        g.AddComponent(std::move(c));
    });
}

// An instance of another template: built with its own context (paths inside it resolve from its root).
GameObject* BuildInstance(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                          const std::string& where, int depth) {
    std::string path = node["template"].is_string() ? node["template"].get<std::string>() : "";
    const Template* t = reflect::LoadTemplate(ctx.GetAssets(), path);
    if (!t) {
        ctx.Error(where + "/template", "cannot load the template \"" + path + "\"");
        return nullptr;
    }
    // "components" and "children" are not accepted next to "template": an instance is changed
    // through its rect, name, active state and overrides.
    ctx.ReportUnknownFields(node, {"template", "name", "rect", "active", "override"}, NodePlace(where));
    // Faults inside the template are logged under its own file name, and its places start again
    // from its root. Quietness is passed on, so a prefetch stays quiet in nested templates too.
    LoadContext inner(t->File(), ctx.GetAssets(), ctx.IsQuiet());
    GameObject* root = Build(world, parent, t->Json(), inner, "", depth + 1);
    if (!root)
        return nullptr;
    // Must come before the overrides: an override of null clears a reference at once, and a queued
    // fixup running later would fill it again. The fixups also hold a pointer to inner, so they
    // have to run while it exists.
    inner.RunDeferred(*root);

    if (node.contains("name") && node["name"].is_string())
        root->SetName(node["name"].get<std::string>());
    if (node.contains("rect"))
        ReadRect(node["rect"], root->GetTransform(), ctx, where + "/rect");
    // Only false has an effect here; true does not switch on a root that its own template
    // describes as inactive.
    if (node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>())
        root->SetActive(false);
    if (node.contains("override")) {
        const auto& overrides = node["override"];
        if (!overrides.is_object()) {
            ctx.Error(where + "/override", "expected an object of component types");
        } else {
            for (auto it = overrides.begin(); it != overrides.end(); ++it) {
                Component* target = nullptr;
                // The loop stops at the first component whose type name equals the key, so of two
                // components of one type on the root, the first is the one overridden.
                for (std::size_t i = 0; i < root->ComponentCount() && !target; ++i)
                    if (root->GetComponentAt(i)->TypeName() == it.key())
                        target = root->GetComponentAt(i);
                std::string at = where + "/override/" + it.key();
                if (!target) {
                    ctx.Error(at, "the template's root has no " + it.key());
                } else if (!it->is_object()) {
                    ctx.Error(at, "expected an object of fields");
                } else {
                    // Read with the outer context, so object paths in an override resolve from the
                    // root of the outer tree, not from the instance.
                    ReadFields(*target, *it, ctx, at, false);
                }
            }
        }
    }
    return root;
}

GameObject* Build(World& world, GameObject* parent, const nlohmann::json& node, LoadContext& ctx,
                  const std::string& where, int depth) {
    // Children and template instances each add one to depth, so a template that contains itself
    // runs into this limit instead of recursing without end. Depths 0 to 32 are built.
    if (depth > 32) {
        ctx.Error(where, "templates nested too deep (a template that contains itself?)");
        return nullptr;
    }
    if (!node.is_object()) {
        ctx.Error(where, "expected an object");
        return nullptr;
    }
    // Comes before the key check below, since an instance node has a different set of allowed
    // keys.
    if (node.contains("template"))
        return BuildInstance(world, parent, node, ctx, where, depth);
    ctx.ReportUnknownFields(node, {"name", "active", "rect", "components", "children"}, NodePlace(where));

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

    // At the root of a template where is "", so NodePlace supplies "/" for Join, and both the list
    // fault and the element places begin with "/components".
    if (const nlohmann::json* list = ctx.List(node, "components", NodePlace(where), "expected an array"))
        AddComponents(*g, *list, ctx, where + "/components");
    if (const nlohmann::json* list = ctx.List(node, "children", NodePlace(where), "expected an array")) {
        ctx.ForEachObject(*list, where + "/children", "expected an object",
                          [&](const nlohmann::json& child, const std::string& at) {
                              // The result is not needed: a child that cannot be built has been
                              // reported, and its siblings are still built.
                              Build(world, g, child, ctx, at, depth + 1);
                          });
    }
    // The root of the whole copy stays off until Instantiate switches it on; the rest is as described.
    if (depth > 0)
        g->SetActive(active);
    return g;
}

}  // namespace

// Checks only that the text parses and has an object at the top, which Build and Instantiate rely
// on when they look up keys. Faults in nodes and fields come out when a copy is built. No asset
// store is needed, as nothing is loaded here.
std::unique_ptr<Template> Template::Parse(const std::string& text, const std::string& file) {
    auto t = std::make_unique<Template>();
    t->file = file;
    LoadContext ctx(file, nullptr);
    if (!ctx.Parse(text, t->json))
        return nullptr;
    if (!t->json.is_object()) {
        ctx.FileError("expected an object at the top");
        return nullptr;
    }
    return t;
}

std::unique_ptr<Template> Template::FromJson(nlohmann::json json, const std::string& file) {
    if (!json.is_object()) {
        // A temporary context, used just to word and log this one line.
        LoadContext(file, nullptr).FileError("expected an object at the top");
        return nullptr;
    }
    auto t = std::make_unique<Template>();
    t->file = file;
    t->json = std::move(json);
    return t;
}

// The store is not used: templates and assets named in the file are loaded when a copy is built.
std::unique_ptr<Template> Template::LoadFile(const std::string& fullPath, Assets&) {
    std::string text;
    if (!LoadContext::ReadText(fullPath, text))
        return nullptr;
    return Parse(text, fullPath);
}

// The JSON is only read, so one Template can make any number of copies. Null means the root could
// not be built; faults further down are logged and the tree is still returned.
GameObject* Template::Instantiate(World& world, GameObject* parent, Assets* assets) const {
    LoadContext ctx(file, assets);
    GameObject* root = Build(world, parent, json, ctx, "", 0);
    if (!root)
        return nullptr;
    // The whole tree has to exist by now, and the references have to be filled before SetActive
    // below. The fixups point to ctx, so it must outlive this call.
    ctx.RunDeferred(*root);
    // A missing or non-boolean "active" counts as true.
    bool active = !json.contains("active") || !json["active"].is_boolean() || json["active"].get<bool>();
    root->SetActive(active);
    return root;
}

void Template::LoadAssets(World& world, Assets* assets) const {
    // The fields are read, which loads what they name; the copy is never switched on, so no hook runs,
    // and it goes at the end of the tick. Its errors are for the real copy to report.
    LoadContext ctx(file, assets, true);
    // The flag is on just for the span of Build, whose field reads make the loads.
    if (assets)
        assets->SetPrefetching(true);
    // The fixups queued in ctx are not run and are dropped with it, as nobody uses this copy's
    // references.
    if (GameObject* root = Build(world, nullptr, json, ctx, "", 0))
        world.Destroy(root);
    if (assets)
        assets->SetPrefetching(false);
}

// False means the scene was not replaced. True means the file had the right outline; single
// objects may still have been reported and left out.
bool LoadScene(World& world, Assets& assets, const std::string& path) {
    std::string text;
    const std::string full = assets.FullPath(path);
    if (!LoadContext::ReadText(full, text))
        return false;
    LoadContext file(full, &assets);
    nlohmann::json scene;
    if (!file.Parse(text, scene))
        return false;
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        file.FileError("expected { \"objects\": [ ... ] }");
        return false;
    }
    file.ReportUnknownFields(scene, {"objects"}, "/");
    // Comes after the file has been read, parsed and checked, so a file refused above leaves the
    // current scene in place.
    world.UnloadScene();
    // Each object is a root of its own: its object paths resolve from it.
    file.ForEachObject(scene["objects"], "/objects", "expected an object",
                       [&](const nlohmann::json& node, const std::string& where) {
                           // A context for each object keeps its fixups apart, to be run with that
                           // object's root. Places still start from the file, as in
                           // "/objects/2/rect", because where is passed to Build.
                           LoadContext ctx(full, &assets);
                           GameObject* root = Build(world, nullptr, node, ctx, where, 0);
                           if (!root)
                               return;
                           ctx.RunDeferred(*root);
                           root->SetActive(!node.contains("active") || !node["active"].is_boolean() ||
                                           node["active"].get<bool>());
                       });
    return true;
}

}  // namespace platform
