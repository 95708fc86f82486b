// A client of the trigger endpoint for tests: connects, sends what it is told, or stays silent.

#include "support/trigger_client.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvend::test {

// The socket is made in the initializer; a path of sun_path's size or longer is refused, since the
// copy needs room for the terminating NUL.
TriggerClient::TriggerClient(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.size() >= sizeof address.sun_path)
        throw std::runtime_error("no socket for " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The error text is taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        close(fd_);
        throw std::runtime_error("cannot connect to " + path + ": " + why);
    }
}

TriggerClient::~TriggerClient()
{
    close(fd_);
}

void TriggerClient::Send(std::string_view bytes)
{
    // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE; a partial send also
    // throws.
    if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("the trigger endpoint did not take " + std::string(bytes));
}

std::string TriggerClient::Answer()
{
    char bytes[64];
    // Peeks up to 64 bytes without blocking, leaving them queued, so later calls see the same
    // bytes plus any new ones; nothing yet, or an error, gives an empty string.
    const ssize_t count = recv(fd_, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : std::string();
}

bool TriggerClient::Dropped()
{
    char byte;
    const ssize_t count = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A peek of 0 bytes is an orderly close and any error other than would-block or an interrupt
    // also counts as dropped; no data yet means still connected.
    return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

} // namespace zorvend::test
