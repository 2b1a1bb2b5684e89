#pragma once
// What a fuzz target says must hold for every input: a broken promise stops the run as a crash would,
// and libFuzzer keeps the input that broke it.
#include <cstdlib>

namespace fuzz {

inline void Holds(bool promise) {
    if (!promise)
        std::abort();
}

}  // namespace fuzz
