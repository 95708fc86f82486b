// A pipe read to its end from the event loop while another process writes into it.

#pragma once

#include "platform/posix/file_descriptor.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <optional>

namespace zorvend {

// A pipe whose write end goes to another process (through D-Bus, say) and
// whose read end is read from the event loop as data comes, never waiting
// for it. Both ends are closed when the reader goes.
class PipeReader final : public QObject {
public:
    // Throws std::system_error when no pipe can be made.
    PipeReader();
    ~PipeReader() override;
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // The write end, for handing to the writer; -1 once closed.
    int WriteEnd() const { return writeEnd_.Get(); }
    // Closes this process's copy of the write end, once the writer has its
    // own: the end of the data comes only when no write end is left open.
    void CloseWriteEnd();

    // Run once, with all the data, when the writer has closed its end, or
    // with the reason when reading failed.
    std::function<void(const QByteArray& data, const QString& problem)> OnEnd;

private:
    void OnReadable();
    void End(const QString& problem);

    // What the pipe holds and what one read takes, in bytes.
    static constexpr int kRoom = 1 << 20;

    FileDescriptor readEnd_;
    FileDescriptor writeEnd_;
    std::optional<QSocketNotifier> readable_;
    QByteArray data_;
};

} // namespace zorvend
