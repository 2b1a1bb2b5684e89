/*
 * Maps component names to factories, in a list that static initialisers fill and that is searched
 * by name to create components.
 */
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>

namespace platform {

namespace {
struct Entry {
    std::string name;
    ComponentRegistry::Factory factory;
};
// Built at the first call, so it is ready for registrations from any file.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
const Entry* FindEntry(std::string_view name) {
    for (const Entry& e : Entries())
        if (e.name == name)
            return &e;
    return nullptr;
}
}  // namespace

// The first factory under a name stays; a later one is refused.
bool ComponentRegistry::Register(std::string_view name, Factory factory) {
    if (FindEntry(name))
        return false;
    Entries().push_back({std::string(name), factory});
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    const Entry* e = FindEntry(name);
    return e ? e->factory() : nullptr;
}

bool ComponentRegistry::Has(std::string_view name) {
    return FindEntry(name) != nullptr;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const Entry& e : Entries())
        out.push_back(e.name);
    // Registration order across files is not fixed, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform
