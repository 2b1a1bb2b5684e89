#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

GameObject::GameObject(World& world, std::string name)
    : world(world), name(std::move(name)), transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
    if (activeSelf == value)
        return;
    activeSelf = value;
    bool parentActive = parent ? parent->activeInHierarchy : true;
    PropagateActive(parentActive && activeSelf);
}

void GameObject::PropagateActive(bool nowActive) {
    if (activeInHierarchy == nowActive)
        return;
    activeInHierarchy = nowActive;
    // Index loops: a hook may add components or children while we walk.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (nowActive) {
            world.ComponentBecameActive(c);
        } else {
            world.ComponentBecameInactive(c, true);
        }
        if (activeInHierarchy != nowActive)
            return;  // a hook switched us back; that call finished the job
    }
    if (children.empty())
        return;
    // The children as they were: a hook may move a child away (a manager kept across loads becomes a
    // root in its Awake), and an index into the live list would then skip the next sibling. A child
    // that left is no longer ours to switch; one that arrives was switched by its own SetParent.
    std::vector<Ref<GameObject>> walk;
    walk.reserve(children.size());
    for (const auto& child : children)
        walk.emplace_back(child.get());
    for (const Ref<GameObject>& ref : walk) {
        GameObject* child = ref.Get();
        if (child && child->parent == this)
            child->PropagateActive(nowActive && child->activeSelf);
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent)
        return;
    for (GameObject* p = newParent; p; p = p->parent)
        if (p == this)
            return;  // would make a cycle
    Vector3 worldPos = transform.GetWorldPosition();

    auto& from = parent ? parent->children : world.roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent = newParent;
    (newParent ? newParent->children : world.roots).push_back(std::move(self));
    if (worldPositionStays)
        transform.SetWorldPosition(worldPos);

    bool parentActive = parent ? parent->activeInHierarchy : true;
    PropagateActive(parentActive && activeSelf);
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        const GameObject* next = nullptr;
        if (part == "..") {
            next = node->parent;
        } else {
            for (const auto& child : node->children)
                if (child->name == part) {
                    next = child.get();
                    break;
                }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return const_cast<GameObject*>(node);
}

std::string GameObject::GetPath() const {
    std::string path = name;
    for (const GameObject* p = parent; p; p = p->parent)
        path = p->name + "/" + path;
    return path;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner = this;
    raw->destroyQueued = destroyQueued;
    components.push_back(std::move(component));
    world.ComponentAttached(*raw);
    return raw;
}

}  // namespace platform
