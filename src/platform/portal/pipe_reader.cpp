// A pipe read to its end from the event loop while another process writes into it.

#include "platform/portal/pipe_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace zorvend {

PipeReader::PipeReader()
{
    int ends[2];
    // Only the read end is non-blocking: the writer may wait for room.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    readEnd_ = FileDescriptor(ends[0]);
    writeEnd_ = FileDescriptor(ends[1]);
    if (fcntl(readEnd_.Get(), F_SETFL, fcntl(readEnd_.Get(), F_GETFL) | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    readable_.emplace(readEnd_.Get(), QSocketNotifier::Read);
    connect(&*readable_, &QSocketNotifier::activated, this, &PipeReader::OnReadable);
}

PipeReader::~PipeReader()
{
    // The notifier goes before the descriptor it watches.
    readable_.reset();
}

void PipeReader::CloseWriteEnd()
{
    writeEnd_.Close();
}

void PipeReader::OnReadable()
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(readEnd_.Get(), buffer, sizeof buffer);
        if (got > 0) {
            data_.append(buffer, got);
        } else if (got == 0) {
            End({});
            return;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            End(QStringLiteral("cannot read the pipe: ") + QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
    }
}

void PipeReader::End(const QString& problem)
{
    readable_->setEnabled(false);
    if (OnEnd)
        OnEnd(data_, problem);
}

} // namespace zorvend
