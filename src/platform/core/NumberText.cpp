#include "platform/core/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

bool ParseDouble(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const char* end = text.data() + text.size();
    double value = 0.0;
    auto [last, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || last != end)
        return false;
    out = value;
    return true;
#else
    return ParseDoubleByStrtod(text, out);
#endif
}

bool ParseDoubleByStrtod(std::string_view text, double& out) {
    // strtod also takes leading space, a '+' and hexadecimal, which from_chars does not.
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text[digits] == '+' || text[digits] == '-' ||
        std::isspace(static_cast<unsigned char>(text[digits])))
        return false;
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        return false;
    const std::string copy(text);  // strtod needs the terminating zero
    char* last = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &last);
    // A value out of range is an error to from_chars as well.
    if (last != copy.c_str() + copy.size() || errno == ERANGE)
        return false;
    out = value;
    return true;
}

}  // namespace platform
