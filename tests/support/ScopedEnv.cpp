/*
 * Swaps an environment variable in the constructor and undoes the swap in the destructor.
 */
#include "support/ScopedEnv.h"

#include <stdlib.h>

namespace platform::test {

// Keeps the name pointer itself, not a copy of the text, so it must stay valid until the
// destructor runs.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name(name) {
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // gave.
    if (const char* old = getenv(name))
        previous = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous)
        setenv(name, previous->c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace platform::test
