// An open file descriptor with one owner, closed when the owner lets it go.

#pragma once

#include <unistd.h>

#include <utility>

namespace zorvend {

// Owns a descriptor (or none, -1) and closes it when it goes. Moves hand
// the descriptor on; there are no copies.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) { }
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) { }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int Get() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    // Closes it now; false when close() reports an error, as a file system
    // may for data it has not written yet.
    bool Close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

} // namespace zorvend
