/*
 * Writes trace lines to a file it owns while open; with none open, Line and Close do nothing, so
 * callers need no check.
 */
#include "platform/services/ads/AdTrace.h"

#include <fmt/format.h>

namespace platform {

bool AdTrace::Open(const std::string& path) {
    // Ends an earlier trace first, so its handle is not lost.
    Close();
    file = std::fopen(path.c_str(), "w");
    return file != nullptr;
}

void AdTrace::Line(double gameTime, std::string_view name, std::string_view arguments) {
    if (file == nullptr)
        return;
    fmt::print(file, "{:.3f}\t{}\t{}\n", gameTime, name, arguments);
    std::fflush(file);
}

void AdTrace::Close() {
    if (file == nullptr)
        return;
    std::fclose(file);
    file = nullptr;
}

}  // namespace platform
