// A pipe read to its end from the event loop while another process writes into it.

#include "platform/portal/pipe_reader.h"

#include <algorithm>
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
    // A screen's picture is megabytes: room for more of it at a time means
    // fewer turns for the writer and the reader. Where the system allows
    // less, the pipe stays as it is.
    fcntl(readEnd_.Get(), F_SETPIPE_SZ, kRoom);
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
    for (;;) {
        // Straight into the data, a pipe's worth at a time.
        const qsizetype had = data_.size();
        data_.resize(had + kRoom);
        const ssize_t got = read(readEnd_.Get(), data_.data() + had, kRoom);
        const int error = errno;
        data_.resize(had + std::max<ssize_t>(got, 0));
        if (got == 0) {
            End({});
            return;
        } else if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            return;
        } else if (got < 0 && error != EINTR) {
            End(QStringLiteral("cannot read the pipe: ") + QString::fromLocal8Bit(std::strerror(error)));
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
