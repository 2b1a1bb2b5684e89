#pragma once
// SingletonBehaviour<T>: the base of the game's one-instance components. T::Instance() returns the live
// instance, finds one in the scene when none is registered, creates one when the scene has none, and
// returns null once the application is quitting. A second instance removes its own object when created.
//
// The class-wide state (registered instance, shutting-down flag, lock) lives in the current World, so
// worlds built one after another in one process each start unregistered.
#include <mutex>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/TypeName.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"

namespace quibblo {

template <class T>
class SingletonBehaviour : public platform::Component {
public:
    /// Set in the editor: the instance becomes a root object that survives scene loads.
    bool dontDestroy = false;

    static T* Instance() {
        platform::World* world = platform::World::Current();
        if (!world)
            return nullptr;
        ClassWide& s = State(*world);
        if (s.m_ShuttingDown) {
            platform::Log::Warning("[Singleton] Instance '" + platform::ShortTypeName<T>() +
                                   "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
        if (!s.m_Instance) {
            s.m_Instance = world->FindObjectOfType<T>();
            if (!s.m_Instance) {
                platform::GameObject* object = world->CreateGameObject("");
                T* added = object->AddComponent<T>();
                s.m_Instance = added;
                object->SetName(platform::ShortTypeName<T>() + " (Singleton)");
                world->DontDestroyOnLoad(*object);
            }
        }
        return s.m_Instance.Get();
    }

    void Reflect(platform::Reflector& r) override { r.Field("dontDestroy", dontDestroy); }

protected:
    /// Registers this component, or removes its object when another instance is registered already.
    /// A deriving class that extends it calls this first.
    void Awake() override {
        ClassWide& s = State(GetWorld());
        if (s.m_Instance) {
            GetWorld().Destroy(&GetGameObject());
            return;
        }
        s.m_Instance = static_cast<T*>(this);
        if (dontDestroy)
            GetWorld().DontDestroyOnLoad(GetGameObject());
    }

    void OnApplicationQuit() override { State(GetWorld()).m_ShuttingDown = true; }

    void OnDestroy() override {}

private:
    struct ClassWide {
        bool m_ShuttingDown = false;
        std::recursive_mutex m_Lock;  // re-entered when the added component's Awake runs under it
        platform::Ref<T> m_Instance;
    };
    static ClassWide& State(platform::World& world) { return world.ClassState<ClassWide>(); }
};

}  // namespace quibblo
