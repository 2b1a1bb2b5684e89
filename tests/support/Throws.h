#pragma once
// Throws: counts the C++ exceptions thrown in this process, so that a test can hold a reader of outside
// input to reading without one. The page is built without exceptions: there a throw stops it dead, even one
// the desktop's code would catch a line later.
#include <cstddef>

namespace platform::test {

/// How many exceptions were thrown so far, caught or not.
std::size_t ThrowsSoFar();

}  // namespace platform::test
