#include "platform/files/CacheFolder.h"

#include <cstdlib>

namespace platform {

#if !defined(__EMSCRIPTEN__)
namespace {

// An environment variable that holds an absolute path; empty otherwise (the base directory rules take a
// relative one as not set).
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0')
        return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace
#endif

std::filesystem::path CacheFolder::Default(const std::string& organisation, const std::string& application) {
#if defined(__EMSCRIPTEN__)
    (void)organisation;
    (void)application;
    return {};
#else
    std::filesystem::path base;
#if defined(_WIN32)
    base = AbsoluteFromEnvironment("LOCALAPPDATA");
#elif defined(__APPLE__)
    base = AbsoluteFromEnvironment("HOME");
    if (!base.empty())
        base /= "Library/Caches";
#else
    base = AbsoluteFromEnvironment("XDG_CACHE_HOME");
    if (base.empty()) {
        base = AbsoluteFromEnvironment("HOME");
        if (!base.empty())
            base /= ".cache";
    }
#endif
    if (base.empty())
        return {};
    return base / organisation / application;
#endif
}

}  // namespace platform
