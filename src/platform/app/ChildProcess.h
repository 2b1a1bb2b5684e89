#pragma once
// ChildProcess: another run of this program, started with its own command line (no shell: each argument
// is passed as it is), whose standard output and error the caller reads a line at a time as they come.
// The game uses it to render a song offline while it goes on playing. Polling never blocks unless asked
// (a headless run waits for the child, so that it stays the same run every time). Destroying a
// ChildProcess that still runs ends it.
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// The path of the running program; empty when the platform cannot tell.
    static std::string ThisProgram();

    /// Starts `program` with `args`; false with the reason in `error` (nothing runs then).
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    /// Moves the lines the child has written since the last call into `lines` (standard output and error
    /// together, in the order they came). With `wait`, blocks until at least one line came or the child
    /// ended. Returns false once the child has ended and every line was read.
    bool Poll(std::vector<std::string>& lines, bool wait = false);
    bool Running() const { return pid > 0; }
    /// The exit status once it ended (-1 when killed by a signal or never started).
    int ExitStatus() const { return status; }
    /// Ends the child now (it is then reaped).
    void Kill();

private:
    void Reap(bool wait);

    int pid = -1;
    int pipeFd = -1;
    int status = -1;
    std::string partial;
};

}  // namespace platform
