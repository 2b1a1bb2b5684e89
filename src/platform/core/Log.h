#pragma once
// The engine's log: info, warning (with an optional context object) and error lines, sent to every
// registered sink. The game's log texts are written exactly as given; fmt formats `{0}` placeholders.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

enum class LogLevel { INFO, WARNING, ERROR };

/// The tag of a level as it stands in the log file: "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

/// Text from outside (a name in a script, a value in a file) cut to at most `limit` bytes, whole UTF-8
/// characters kept, with "..." after a cut: what an error line quotes, so that a huge one cannot flood it.
std::string Abridged(std::string_view text, std::size_t limit = 60);

/// One log message as sinks receive it.
struct LogLine {
    LogLevel level;
    std::string text;
    const Object* context = nullptr;
};

/// Receives every log message. Sinks are called on the thread that logs (the main thread).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text, const Object* context = nullptr);
    static void Error(std::string_view text);

    template <class... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Info(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Error(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
    }

    static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

    /// Sinks are not owned; a sink removes itself before it dies.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

    /// One line of the log file: "[info] TEXT", with a line break inside TEXT written as "\n".
    static std::string FormatLine(const LogLine& line);
};

/// Writes formatted lines to standard error.
class StderrLogSink : public LogSink {
public:
    void Write(const LogLine& line) override;
};

/// Writes formatted lines to a file, flushed after each line so that a crash keeps what came before.
/// A line the file does not take (a full disk) is the last one tried: one error line, naming the file,
/// goes to the other sinks, and the file gets nothing more.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file != nullptr; }
    /// True once a line could not be written.
    bool Lost() const { return lost; }
    void Write(const LogLine& line) override;

private:
    std::string path;
    std::FILE* file = nullptr;
    bool lost = false;
};

}  // namespace platform
