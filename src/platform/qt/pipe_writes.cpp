// Bytes written into other programs' pipes from the loop, as fast as each reader takes them.

#include "platform/qt/pipe_writes.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace zorvend {
namespace {

// write() with SIGPIPE held back: a reader that has gone gives EPIPE, and the
// signal it raised is taken before the old mask comes back.
ssize_t WriteWithoutSigpipe(int fd, const std::uint8_t* bytes, std::size_t size)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = write(fd, bytes, size);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec now{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

struct PipeWrites::Write {
    int fd;
    std::vector<std::uint8_t> bytes;
    std::size_t done = 0;
    std::unique_ptr<QSocketNotifier> writable;

    ~Write()
    {
        writable.reset();
        close(fd);
    }
};

PipeWrites::PipeWrites() = default;
PipeWrites::~PipeWrites() = default;

void PipeWrites::Start(int fd, std::vector<std::uint8_t> bytes)
{
    Write& write = writes_.emplace_back(fd, std::move(bytes));
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (!Continue(write)) {
        writes_.pop_back();
        return;
    }
    const auto at = std::prev(writes_.end());
    write.writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(write.writable.get(), &QSocketNotifier::activated, [this, at] {
        if (!Continue(*at))
            writes_.erase(at);
    });
}

bool PipeWrites::Continue(Write& write)
{
    while (write.done < write.bytes.size()) {
        const ssize_t written =
            WriteWithoutSigpipe(write.fd, write.bytes.data() + write.done, write.bytes.size() - write.done);
        if (written > 0)
            write.done += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            // Full for now, or the reader has gone.
            return written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return false;
}

} // namespace zorvend
