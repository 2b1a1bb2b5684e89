#pragma once
// Reflector: how a component names its editor fields, once, in its Reflect function:
//     void Stage::Reflect(Reflector& r) { r.Field("tempo", tempo); r.Field("exitButton", exitButton); }
// The template loader passes a Reflector that reads each named field from the template's JSON. Field
// types: bool, int, float, enums (as ints), std::string, Vector2, Vector3, Color, Ref<T> (an object path
// inside the same template, "Bar/Icon"; for a component, the first component of type T on that object,
// or with ":N" the Nth one counted from 0, ".:1" being this object's second component of that type),
// const Template* (another template, by asset path), T* for an asset type T (by asset path), structs
// with a Reflect function, and std::vector of any of these. null leaves a reference absent.
#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Assets.h"
#include "platform/scene/LoadContext.h"

namespace platform {

class Template;

template <class T>
concept Reflectable = requires(T& t, class Reflector& r) {
    t.Reflect(r);
};

class Reflector {
public:
    /// Reads fields from json (an object); with json null, only collects the field names.
    Reflector(LoadContext* context, const nlohmann::json* json, std::string place)
        : context(context), json(json), place(std::move(place)) {}

    template <class T>
    void Field(std::string_view name, T& member) {
        names.emplace_back(name);
        if (!json || !context)
            return;
        auto it = json->find(std::string(name));
        if (it == json->end())
            return;
        std::string where = place + "/" + std::string(name);
        std::string why;
        if (!Read(*it, member, where, why))
            context->Error(where, why);
    }

    /// The names the component visited, in order.
    const std::vector<std::string>& Names() const { return names; }

private:
    // False, with the reason, where the field cannot be read; nothing is thrown (a template may come
    // from a download, and the page is built without exceptions).
    template <class T>
    bool Read(const nlohmann::json& j, T& out, const std::string& where, std::string& why);

    LoadContext* context;
    const nlohmann::json* json;
    std::string place;
    std::vector<std::string> names;
};

namespace reflect {
/// The number j as a float; false with "expected a number" for anything else. Each Read is false, with
/// its reason in why and out as it was, where j is not of out's type.
bool Number(const nlohmann::json& j, float& out, std::string& why);
bool Read(const nlohmann::json& j, bool& out, std::string& why);
bool Read(const nlohmann::json& j, int& out, std::string& why);
bool Read(const nlohmann::json& j, float& out, std::string& why);
bool Read(const nlohmann::json& j, std::string& out, std::string& why);
bool Read(const nlohmann::json& j, Vector2& out, std::string& why);
bool Read(const nlohmann::json& j, Vector3& out, std::string& why);
bool Read(const nlohmann::json& j, Color& out, std::string& why);
/// Takes a trailing ":N" off path into index (0 when there is none).
void SplitComponentIndex(std::string& path, std::size_t& index);
/// The object at a path below root; "" or "." is root itself.
GameObject* FindPath(GameObject& root, std::string_view path);
const Template* LoadTemplate(Assets* assets, const std::string& path);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
}  // namespace reflect

template <class T>
bool Reflector::Read(const nlohmann::json& j, T& out, const std::string& where, std::string& why) {
    auto fail = [&why](std::string reason) {
        why = std::move(reason);
        return false;
    };
    if constexpr (std::is_enum_v<T>) {
        int v = 0;
        if (!reflect::Read(j, v, why))
            return false;
        out = static_cast<T>(v);
    } else if constexpr (reflect::IsRef<T>::value) {
        using Target = typename reflect::IsRef<T>::Target;
        out = Ref<Target>();
        if (j.is_null())
            return true;
        if (!j.is_string())
            return fail("expected an object path or null");
        std::string path = j.get<std::string>();
        std::size_t index = 0;
        reflect::SplitComponentIndex(path, index);
        LoadContext* ctx = context;
        ctx->Defer([&out, path, index, where, ctx](GameObject& root) {
            GameObject* target = reflect::FindPath(root, path);
            if (!target) {
                ctx->Error(where, "no object at \"" + path + "\"");
                return;
            }
            if constexpr (std::is_same_v<Target, GameObject>) {
                static_cast<void>(index);  // an object field takes the object, whichever component is named
                out = Ref<GameObject>(target);
            } else {
                std::vector<Target*> found = target->GetComponents<Target>();
                if (index >= found.size()) {
                    ctx->Error(where, "the object at \"" + path + "\" has no component of the field's type" +
                                          (index ? " at index " + std::to_string(index) : std::string()));
                    return;
                }
                out = Ref<Target>(found[index]);
            }
        });
    } else if constexpr (std::is_same_v<T, const Template*>) {
        out = nullptr;
        if (j.is_null())
            return true;
        if (!j.is_string())
            return fail("expected a template path or null");
        out = reflect::LoadTemplate(context->GetAssets(), j.get<std::string>());
        if (!out)
            context->Error(where, "cannot load the template \"" + j.get<std::string>() + "\"");
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Asset, std::remove_const_t<std::remove_pointer_t<T>>>) {
        using AssetType = std::remove_const_t<std::remove_pointer_t<T>>;
        out = nullptr;
        if (j.is_null())
            return true;
        if (!j.is_string())
            return fail("expected an asset path or null");
        Assets* assets = context->GetAssets();
        if (!assets)
            return fail("no asset store to load \"" + j.get<std::string>() + "\"");
        // A missing file is named by its loader, and here with the first place that asks for it; the
        // places after that (every label of a font) would only repeat it.
        const bool alreadySaid = assets->Failed<AssetType>(j.get<std::string>());
        out = assets->Load<AssetType>(j.get<std::string>());
        if (!out && !alreadySaid)
            context->Error(where, "cannot load the asset \"" + j.get<std::string>() + "\"");
    } else if constexpr (reflect::IsVector<T>::value) {
        if (!j.is_array())
            return fail("expected an array");
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string at = where + "/" + std::to_string(i);
            std::string itemWhy;
            if (!Read(j[i], out[i], at, itemWhy))
                context->Error(at, itemWhy);
        }
    } else if constexpr (Reflectable<T>) {
        if (!j.is_object())
            return fail("expected an object");
        Reflector inner(context, &j, where);
        out.Reflect(inner);
        context->ReportUnknownFields(j, inner.Names(), where);
    } else {
        return reflect::Read(j, out, why);
    }
    return true;
}

}  // namespace platform
