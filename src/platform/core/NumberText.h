#pragma once
// Numbers read from text the program was given (a script, the command line): the whole text or nothing,
// in the C locale, as std::from_chars reads them. Some standard libraries (the web build's) have no
// floating-point from_chars; there a strtod-based reader that accepts exactly the same texts stands in.
#include <string_view>

namespace platform {

/// True when all of `text` is one decimal number (no leading space or '+', no hexadecimal); `out` then
/// holds it. "inf" and "nan" are numbers here as they are to from_chars: callers check isfinite.
bool ParseDouble(std::string_view text, double& out);

/// The stand-in reader, built everywhere so that it is tested where from_chars can check it.
bool ParseDoubleByStrtod(std::string_view text, double& out);

}  // namespace platform
