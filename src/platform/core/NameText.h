#pragma once
// Names that come from outside (a kept mix's stage name, a pack's name and author) before they are drawn
// on a line of their own or put into a file's name. Such a name may be cut anywhere, hold bytes that are
// no UTF-8 at all, break the line it is drawn on, or turn the text around it right to left; what comes
// out does none of that.
#include <string>
#include <string_view>

namespace platform {

/// `text` as a name: valid UTF-8 (each byte that starts no whole character becomes U+FFFD); a line break
/// or a tab (CR, LF, VT, FF, NEL, U+2028, U+2029) one space, none at the start nor after a space; every
/// other control character (C0, DEL, C1) and every bidirectional embedding, override, isolate and mark
/// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) left out; then at most `maxBytes` bytes,
/// cut between two characters, and no space at the end.
std::string CleanName(std::string_view text, std::size_t maxBytes);

/// The character of UTF-8 text that starts at byte `at`, its length in bytes in `length`; U+FFFD (length 1)
/// where the bytes there are no well-formed UTF-8.
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length);

/// Appends the code point `c` (at most U+10FFFF) to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
