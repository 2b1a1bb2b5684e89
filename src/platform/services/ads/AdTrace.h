#pragma once
// The "--ads-trace FILE" record of the stand-in ad SDK: one line per call into the SDK and per event it
// delivers, "SECONDS\tNAME\tARGUMENTS" with the game time to three decimals and the arguments separated
// by blanks. Events are named "event", with the format and the kind as arguments ("event\tinterstitial
// loaded"). Each line is flushed, so a run that is killed keeps what came before.
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class AdTrace {
public:
    AdTrace() = default;
    ~AdTrace() { Close(); }
    AdTrace(const AdTrace&) = delete;
    AdTrace& operator=(const AdTrace&) = delete;

    /// False when the file cannot be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return file != nullptr; }
    void Line(double gameTime, std::string_view name, std::string_view arguments);
    void Close();

private:
    std::FILE* file = nullptr;
};

}  // namespace platform
