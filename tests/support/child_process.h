// Processes a test starts: run with environment changes, waited for, stopped by process id.

#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvend::test {

// Environment changes for a child: each entry sets a variable, or removes it
// when the value is empty.
using EnvChanges = std::map<std::string, std::string>;

// A process this test started. It is stopped by process id (SIGTERM, then
// SIGKILL after a grace period) when the object goes away.
class ChildProcess {
public:
    // Starts argv[0] (looked up in PATH) with the current environment plus `env`.
    // `keepFd`, when not -1, stays open in the child.
    ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env = {}, int keepFd = -1);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Sends `signal` and waits up to `timeout` for the exit. Returns the exit
    // status as waitpid gives it, or -1 when the process is still running.
    int Stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the process to exit by itself; -1 on time-out.
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output only
};

// Runs a command to completion, with a time-out after which it is killed.
CommandResult RunCommand(const std::vector<std::string>& argv, const EnvChanges& env = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Polls `condition` every 20 ms until it holds or `timeout` passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace zorvend::test

#include <thread>

template <typename Condition>
bool zorvend::test::WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
