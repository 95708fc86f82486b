// SIGTERM, SIGINT and SIGHUP as loop events, so they end the program through its clean exit.

#pragma once

#include "platform/posix/file_descriptor.h"

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zorvend {

// SIGTERM, SIGINT and SIGHUP as events of the loop (a signalfd), so that
// they end the program through its ordinary exit: icon removed, keys
// ungrabbed.
class QuitSignals {
public:
    // Blocks the signals in this thread and so in every thread started
    // after it: construct it before anything starts threads.
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Runs `onQuit` from the loop for each signal; needs the application object.
    void Watch(std::function<void()> onQuit);

private:
    sigset_t previousMask_;
    FileDescriptor fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zorvend
