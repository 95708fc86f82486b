// SIGTERM, SIGINT and SIGHUP as loop events, so they end the program through its clean exit.

#include "platform/qt/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zorvend {
namespace {

sigset_t QuitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

QuitSignals::QuitSignals()
{
    const sigset_t set = QuitSet();
    if (const int rc = pthread_sigmask(SIG_BLOCK, &set, &previousMask_); rc != 0)
        throw std::runtime_error(std::string("cannot block the quit signals: ") + std::strerror(rc));
    fd_ = FileDescriptor(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!fd_.Open()) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        throw std::runtime_error(std::string("cannot watch the quit signals: ") + std::strerror(error));
    }
}

QuitSignals::~QuitSignals()
{
    notifier_.reset();
    // Take every signal still pending, or unblocking would deliver it now
    // and kill a process that is ending cleanly.
    signalfd_siginfo info;
    while (read(fd_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    fd_.Close();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void QuitSignals::Watch(std::function<void()> onQuit)
{
    notifier_ = std::make_unique<QSocketNotifier>(fd_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, onQuit = std::move(onQuit)] {
        signalfd_siginfo info;
        while (read(fd_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            onQuit();
    });
}

} // namespace zorvend
