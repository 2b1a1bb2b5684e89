/*
 * Turns a compiler's type name into a readable one where the GNU C++ ABI offers a demangler;
 * otherwise returns it unchanged.
 */
#include "platform/core/TypeName.h"

#include <cstdlib>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace platform {

std::string Demangle(const char* mangled) {
#if defined(__GNUG__)
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && plain) {
        std::string out(plain);
        // __cxa_demangle allocates its result with malloc, so the caller must free it.
        std::free(plain);
        return out;
    }
#endif
    return mangled;
}

}  // namespace platform
