/*
 * Runs a child with one pipe behind both its outputs and cuts what arrives into lines. Start makes
 * the pipe and the child, Poll drains the pipe until its end and then collects the exit status,
 * and Kill cuts this short. A pid above 0 means a child not yet reaped, and a pipeFd of 0 or more
 * means output may still come.
 */
#include "platform/app/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace platform {

ChildProcess::~ChildProcess() {
    Kill();
}

std::string ChildProcess::ThisProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         std::string& error) {
    // One object holds one child: an earlier one is killed and reaped before its pid and pipe are
    // overwritten.
    Kill();
    int fds[2];
    // O_CLOEXEC closes both ends in the child; the copies made by dup2 below lack the flag and
    // stay open as its outputs.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    const int failed = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        error = "cannot start " + program + ": " + std::strerror(failed);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid = child;
    pipeFd = fds[0];
    status = -1;
    partial.clear();
    return true;
}

bool ChildProcess::Poll(std::vector<std::string>& lines, bool wait) {
    if (pipeFd < 0)
        return false;
    const std::size_t before = lines.size();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFd, buffer, sizeof buffer);
        if (n > 0) {
            partial.append(buffer, static_cast<std::size_t>(n));
            // After "ab\ncd" the caller gets "ab", and "cd" stays in partial until its newline
            // comes.
            for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                lines.push_back(partial.substr(0, end));
                partial.erase(0, end + 1);
            }
            continue;
        }
        if (n == 0) {  // every writer has gone: the child has ended
            // A last line without a newline is still delivered.
            if (!partial.empty())
                lines.push_back(std::move(partial));
            partial.clear();
            ::close(pipeFd);
            pipeFd = -1;
            Reap(true);
            // The call that reads the last lines still answers true; the next finds no pipe and
            // answers false.
            return lines.size() > before;
        }
        if (errno == EINTR)
            continue;
        // EAGAIN means the pipe is empty for now; sleeping is right only if the caller waits and
        // this call has added no line.
        if (errno != EAGAIN || !wait || lines.size() > before)
            return true;
        pollfd p{pipeFd, POLLIN, 0};
        ::poll(&p, 1, -1);
    }
}

void ChildProcess::Reap(bool wait) {
    if (pid <= 0)
        return;
    int raw = 0;
    if (::waitpid(pid, &raw, wait ? 0 : WNOHANG) == pid) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        pid = -1;
    }
}

void ChildProcess::Kill() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        Reap(true);
    }
    if (pipeFd >= 0)
        ::close(pipeFd);
    pipeFd = -1;
    partial.clear();
}

}  // namespace platform
