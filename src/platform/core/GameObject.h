#pragma once
// GameObject: a named node of the scene tree. It owns its children and its components; it has a
// RectTransform, an active switch of its own and an active state in the hierarchy (itself and every
// parent active).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/RectTransform.h"

namespace platform {

class Component;
class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    GameObject* GetParent() const { return parent; }
    /// Moves this object under another parent (null: a root). With worldPositionStays the object keeps its
    /// place on screen; otherwise it keeps its anchored position.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return children.size(); }
    GameObject* GetChild(std::size_t index) const { return children[index].get(); }
    /// A descendant by a path of names joined with '/', or null.
    GameObject* Find(std::string_view path) const;
    /// Names from the root to this object, joined with '/'.
    std::string GetPath() const;

    RectTransform& GetTransform() { return transform; }
    const RectTransform& GetTransform() const { return transform; }
    World& GetWorld() const { return world; }

    /// Adds a component; when the object is active its Awake and OnEnable run inside this call.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    /// Adds an already constructed component (used by the template loader).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    /// The first component of type T on this object or a descendant (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (const auto& child : children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    /// Every component of type T on this object and its descendants, depth first, inactive ones too.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (const auto& child : children)
            child->GetComponentsInChildren(out);
    }
    /// The first component of type T on this object or one of its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent)
            if (T* t = g->GetComponent<T>())
                return t;
        return nullptr;
    }
    std::size_t ComponentCount() const { return components.size(); }
    Component* GetComponentAt(std::size_t index) const { return components[index].get(); }

    /// True from the moment a destruction of this object (or a parent) is carried out.
    bool IsDestroying() const { return destroying; }
    /// True once a destruction of this object (or a parent) is due at the end of the current tick.
    bool IsDestroyQueued() const { return destroyQueued; }

private:
    friend class World;
    GameObject(World& world, std::string name);

    Component* Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool nowActive);

    World& world;
    std::string name;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroying = false;
    bool destroyQueued = false;  // see Component::destroyQueued
    bool keepAcrossLoads = false;
    GameObject* parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    RectTransform transform;
};

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace platform
