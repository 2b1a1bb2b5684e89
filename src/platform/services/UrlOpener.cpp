/*
 * Decides what may leave the game for the platform. Web-style addresses are tested by IsAllowed,
 * local files by a check of the disk, and whatever passes is logged and then given to the subclass
 * through HandOver. A refusal ends in a warning and a plain return, so callers get no result to
 * act on. OpenFile does not go through IsAllowed, whose list has no file scheme, and builds its
 * URL itself.
 */
#include "platform/services/UrlOpener.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Where char is signed, bytes from 0x80 up would be negative and pass the "below 0x20" test; the
// cast keeps UTF-8 text from counting as control characters.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The URL as a warning may show it: control characters written as \xNN, so that a refused address
// cannot forge log lines.
std::string Printable(std::string_view url) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : url) {
        if (IsControl(c)) {
            const auto byte = static_cast<unsigned char>(c);
            // A line feed (0x0A) comes out as the four characters \x0A: high half 0, low half A.
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (std::any_of(url.begin(), url.end(), IsControl))
        return false;
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    static constexpr std::array<std::string_view, 4> OPENED = {"http", "https", "mailto", "market"};
    return std::find(OPENED.begin(), OPENED.end(), scheme) != OPENED.end();
}

void UrlOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Log::Warning(
            "Refused to open the URL \"" + Printable(url) +
            "\": only http, https, mailto and market addresses without control characters are opened");
        return;
    }
    Log::Info("Open URL: " + url);
    HandOver(url);
}

std::string UrlOpener::FileUrl(const std::filesystem::path& file) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : file.string()) {
        const auto byte = static_cast<unsigned char>(c);
        // A space (0x20) becomes %20, and a multi-byte character is escaped byte by byte.
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += HEX[byte >> 4];
            url += HEX[byte & 0xF];
        }
    }
    return url;
}

void UrlOpener::OpenFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code passed in, a path whose status cannot be read counts as no regular file
    // instead of throwing.
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec)) {
        Log::Warning("Refused to open \"" + Printable(file.string()) + "\": it is not a file the game wrote");
        return;
    }
    Log::Info("Open file: " + file.string());
    HandOver(FileUrl(file));
}

}  // namespace platform
