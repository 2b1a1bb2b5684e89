#include "support/Throws.h"

#include <dlfcn.h>

#include <atomic>
#include <typeinfo>

namespace {

std::atomic<std::size_t> thrown{0};

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

}  // namespace

// Every throw goes through here on its way to the C++ runtime's own, which does the rest.
extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type, void (*destroy)(void*)) {
    thrown.fetch_add(1, std::memory_order_relaxed);
    static const auto runtime = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    runtime(exception, type, destroy);
    __builtin_unreachable();
}

namespace platform::test {

std::size_t ThrowsSoFar() {
    return thrown.load(std::memory_order_relaxed);
}

}  // namespace platform::test
