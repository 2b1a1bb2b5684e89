#pragma once
// The plain class name of a type ("GameManager" for game::GameManager), for messages.
#include <string>
#include <typeinfo>

namespace platform {

std::string Demangle(const char* mangled);

template <class T>
std::string ShortTypeName() {
    std::string full = Demangle(typeid(T).name());
    std::size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace platform
