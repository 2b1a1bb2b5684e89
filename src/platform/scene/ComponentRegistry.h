#pragma once
// The component registry: every component class that templates may name registers a factory under its
// class name. Registration happens from a static initialiser in the class's .cpp file:
//     PLATFORM_REGISTER_COMPONENT(Stage)     (inside the class's namespace)
// and the class names itself in its declaration with PLATFORM_COMPONENT(Stage).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    static bool Register(std::string_view name, Factory factory);
    /// A new component of the named class, or null when no class has that name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace platform

#define PLATFORM_COMPONENT(Type)                 \
    std::string_view TypeName() const override { \
        return #Type;                            \
    }

#define PLATFORM_REGISTER_COMPONENT(Type)                            \
    [[maybe_unused]] static const bool registered_component_##Type = \
        ::platform::ComponentRegistry::Register(                     \
            #Type, []() -> std::unique_ptr<::platform::Component> { return std::make_unique<Type>(); })
