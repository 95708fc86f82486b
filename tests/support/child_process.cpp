// Processes a test starts: run with environment changes, waited for, stopped by process id.

#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zorvend::test {
namespace {

// Copies every entry of environ whose name `changes` does not mention, then appends each change
// with a non-empty value. An empty value therefore removes the variable: changes {"DISPLAY": ":5",
// "HOME": ""} drops both old entries and adds only "DISPLAY=:5".
std::vector<std::string> MergedEnvironment(const EnvChanges& changes)
{
    std::vector<std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.contains(name))
            merged.push_back(std::move(entry));
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            merged.push_back(name + "=" + value);
    }
    return merged;
}

// The pointers point into `strings`, so that vector must outlive their use and must not grow. The
// trailing nullptr ends the list, as exec-style calls require.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const std::vector<std::string>& argv, const EnvChanges& env, int stdoutFd)
{
    // A copy, because Pointers needs non-const strings.
    std::vector<std::string> args = argv;
    std::vector<std::string> envStrings = MergedEnvironment(env);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a descriptor, the child shares this process's standard output.
    if (stdoutFd != -1)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up in PATH. It returns an error number rather than setting errno.
    const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env, int keepFd)
{
    // Clears close-on-exec so the descriptor survives into the child. The flag stays cleared in
    // this process too.
    if (keepFd != -1)
        fcntl(keepFd, F_SETFD, fcntl(keepFd, F_GETFD) & ~FD_CLOEXEC);
    pid_ = Spawn(argv, env, -1);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_)
{
    // With -1, the moved-from object's destructor neither signals nor waits.
    other.pid_ = -1;
}

ChildProcess::~ChildProcess()
{
    // SIGTERM gets Stop's default grace of 5 s. SIGKILL follows only when the process is still
    // running after it.
    if (pid_ > 0 && Running() && Stop(SIGTERM) == -1)
        Stop(SIGKILL);
}

bool ChildProcess::Running()
{
    // status_ other than -1 means the child was already reaped, so waitpid is never called twice
    // for it.
    if (pid_ <= 0 || status_ != -1)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    // On time-out, status_ is still -1, which is what Wait returns.
    WaitUntil([this] { return !Running(); }, timeout);
    return status_;
}

int ChildProcess::Stop(int signal, std::chrono::milliseconds timeout)
{
    // Signals only a child not yet reaped.
    if (Running())
        kill(pid_, signal);
    return Wait(timeout);
}

CommandResult RunCommand(const std::vector<std::string>& argv, const EnvChanges& env,
                         std::chrono::milliseconds timeout)
{
    int fds[2];
    // With O_CLOEXEC, neither end leaks into the child. The write end still reaches it through the
    // dup2 onto standard output.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    CommandResult result;
    pid_t pid = -1;
    try {
        pid = Spawn(argv, env, fds[1]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // With the parent's write end closed, read returns 0 once the child side closes its output.
    close(fds[1]);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // At the deadline, the child is killed and reading stops. The waitpid below then reaps it.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A poll time-out or interruption loops back to recompute the time left.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as the time-out's SIGKILL, gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace zorvend::test
