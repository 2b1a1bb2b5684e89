#pragma once
// LogCapture: keeps every log line in memory while it lives; the tests' way to read the log.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

class LogCapture : public LogSink {
public:
    LogCapture() { Log::AddSink(this); }
    ~LogCapture() override { Log::RemoveSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogLine& line) override { lines.push_back(line); }
    /// The texts of all lines, or of one level only.
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    void Clear() { lines.clear(); }

    std::vector<LogLine> lines;
};

}  // namespace platform
