/*
 * Fans each log message out to the registered sinks, in order of registration, on the caller's
 * thread. Info, Warning and Error end in Log::Write, which builds one LogLine and hands it to the
 * sinks; the two sinks here turn it into text with FormatLine. The sink list is shared by the
 * whole process and has no lock. A message logged while no sink is registered is dropped.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
// Built on first use, so a sink registered during another file's static initialization finds a
// ready list.
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::INFO:
            return "info";
        case LogLevel::WARNING:
            return "warning";
        case LogLevel::ERROR:
            return "error";
    }
    return "info";
}

std::string Abridged(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    // With limit 2, "aé" (three bytes) starts at cut 2, inside the é, steps back to 1 and gives
    // "a...": the dots come on top of the limit.
    std::size_t cut = limit;
    // Back off continuation bytes (10xxxxxx) so that the cut falls between two characters.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string out(text.substr(0, cut));
    out += "...";
    return out;
}

void Log::Info(std::string_view text) {
    Write(LogLevel::INFO, text);
}
void Log::Warning(std::string_view text, const Object* context) {
    Write(LogLevel::WARNING, text, context);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::ERROR, text);
}

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
    auto& sinks = Sinks();
    if (sinks.empty())
        return;
    LogLine line{level, std::string(text), context};
    // A sink may remove itself while it writes; walk a copy of the few pointers.
    LogSink* snapshot[16];
    // Sinks after the sixteenth get no line.
    std::size_t n = std::min<std::size_t>(sinks.size(), 16);
    std::copy_n(sinks.begin(), n, snapshot);
    for (std::size_t i = 0; i < n; ++i)
        snapshot[i]->Write(line);
}

void Log::AddSink(LogSink* sink) {
    Sinks().push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    // Drops every registration of this sink; an unknown one changes nothing.
    std::erase(Sinks(), sink);
}

std::string Log::FormatLine(const LogLine& line) {
    std::string out = "[";
    out += LogLevelName(line.level);
    out += "] ";
    for (char c : line.text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

void StderrLogSink::Write(const LogLine& line) {
    std::string s = Log::FormatLine(line);
    s += '\n';
    std::fwrite(s.data(), 1, s.size(), stderr);
}

FileLogSink::FileLogSink(const std::string& path_) : path(path_), file(std::fopen(path_.c_str(), "w")) {}

FileLogSink::~FileLogSink() {
    if (file)
        std::fclose(file);
}

void FileLogSink::Write(const LogLine& line) {
    if (!file || lost)
        return;
    std::string s = Log::FormatLine(line);
    s += '\n';
    // fwrite may just fill the buffer, so a full disk can first show up in fflush.
    if (std::fwrite(s.data(), 1, s.size(), file) == s.size() && std::fflush(file) == 0)
        return;
    // Copied before the formatting and the other sinks' writes can change errno.
    const int error = errno;
    // Set before the error line goes out, which comes back here and must not be tried on this file.
    lost = true;
    Log::Error(fmt::format("Cannot write the log file {0}: {1}; later lines are not in it", path,
                           std::strerror(error)));
}

}  // namespace platform
