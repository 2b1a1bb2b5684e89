/*
 * Collects findings as finished text lines, each marked as error or warning. Error and Warning
 * compose the line and pass it to Add, which PackManifest::Read calls directly with lines already
 * composed.
 */
#include "packs/PackReport.h"

namespace quibblo {

namespace {

// An empty field is left out with its colon, giving "FILE: MESSAGE".
std::string Join(std::string_view file, std::string_view field, std::string_view message) {
    std::string line(file);
    if (!field.empty())
        line.append(": ").append(field);
    return line.append(": ").append(message);
}

// Gives "no errors", "1 error" or "2 errors"; what must form its plural with a plain s.
std::string Count(int n, const char* what) {
    if (n == 0)
        return std::string("no ") + what + "s";
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

void PackReport::Error(std::string_view file, std::string_view field, std::string_view message) {
    Add(true, Join(file, field, message));
}

void PackReport::Warning(std::string_view file, std::string_view field, std::string_view message) {
    Add(false, Join(file, field, message));
}

void PackReport::Add(bool error, std::string text) {
    if (error)
        ++errors;
    lines.push_back({error, std::move(text)});
}

std::string PackReport::Summary() const {
    return Count(Errors(), "error") + ", " + Count(Warnings(), "warning") +
           (Playable() ? ": ready to play" : ": not playable");
}

}  // namespace quibblo
