#pragma once
// Component: a unit of behaviour attached to a GameObject. The World calls its hooks:
//   Awake             when the component is created (or its object first becomes active)
//   OnEnable          when it becomes enabled and its object active
//   Start             lazily, at the start of the first tick after it was created (once)
//   Update            every tick while enabled and active
//   OnDisable         when it stops being enabled and active (also before it is destroyed)
//   OnDestroy         when it is destroyed (children's components first)
//   OnApplicationQuit when the application quits, before everything is torn down
// A derived class overrides the hooks it needs; it never has to call a base hook for the engine to work.
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class RectTransform;
class Reflector;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *owner; }
    RectTransform& GetTransform() const;
    World& GetWorld() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return live; }

    template <class T>
    T* GetComponent() const;

    /// Starts a timed task owned by this component: runs it up to its first wait inside this call.
    /// Starts nothing when this component's object is not active in the hierarchy.
    void StartTask(Routine routine);

    /// The registered type name of the component ("Stage", "Image"), empty when unregistered.
    virtual std::string_view TypeName() const { return {}; }
    /// The component's editor fields, visited by name (see platform/scene/Reflector.h).
    virtual void Reflect(Reflector&) {}

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool live = false;  // OnEnable ran and OnDisable has not
    bool started = false;
    bool startQueued = false;
    bool destroying = false;
    bool destroyQueued = false;  // its destruction is due at the end of this tick: no further hooks
    int updateSlot = -1;
};

}  // namespace platform

// GameObject completes Component's templates.
#include "platform/core/GameObject.h"
