#include "platform/qt/trigger_endpoint.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvend {

namespace {

constexpr char kLockName[] = "zorvend.lock";
constexpr char kSocketName[] = "zorvend.socket";
constexpr std::string_view kRequest = "trigger\n";
constexpr std::string_view kDone = "done\n";
// How long either side waits for the other's line: both are on this
// machine, and a trigger is handled at once.
constexpr int kAnswerTimeoutMs = 5000;

std::string PathIn(const std::string& directory, const char* name)
{
    return directory + "/" + name;
}

bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads up to a newline or `limit` bytes, waiting at most the answer timeout.
std::string ReadLine(int fd, std::size_t limit)
{
    std::string line;
    char c = 0;
    while (line.size() < limit) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, kAnswerTimeoutMs) <= 0)
            break;
        if (read(fd, &c, 1) != 1)
            break;
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string RuntimeDirectory()
{
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    return directory ? directory : "";
}

TriggerEndpoint::TriggerEndpoint(std::string directory, std::function<void()> onTrigger)
    : directory_(std::move(directory)), onTrigger_(std::move(onTrigger))
{
}

TriggerEndpoint::~TriggerEndpoint()
{
    Unregister();
}

bool TriggerEndpoint::Register()
{
    if (lock_ >= 0)
        return true;
    if (directory_.empty()) {
        std::fprintf(stderr, "zorvend: XDG_RUNTIME_DIR is not set: no trigger for `zorvend --trigger`\n");
        return true;
    }
    lock_ = open(PathIn(directory_, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        std::fprintf(
            stderr, "zorvend: no trigger: cannot open the lock in %s: %s\n", directory_.c_str(), std::strerror(errno));
        return true;
    }
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        close(lock_);
        lock_ = -1;
        return false;
    }
    // The lock is ours, so a socket left there is a dead Zorvend's.
    const std::string path = PathIn(directory_, kSocketName);
    sockaddr_un address;
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    unlink(path.c_str());
    if (listener_ < 0 || !SocketAddress(path, address) ||
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0) {
        std::fprintf(stderr, "zorvend: no trigger: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        if (listener_ >= 0)
            close(listener_);
        listener_ = -1;
        return true;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Accept(); });
    return true;
}

void TriggerEndpoint::Unregister()
{
    notifier_.reset();
    if (listener_ >= 0) {
        unlink(PathIn(directory_, kSocketName).c_str());
        close(listener_);
        listener_ = -1;
    }
    if (lock_ >= 0) {
        close(lock_);
        lock_ = -1;
    }
}

void TriggerEndpoint::Accept()
{
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    if (ReadLine(client, kRequest.size()) == kRequest) {
        onTrigger_();
        WriteAll(client, kDone);
    }
    close(client);
}

std::string SendTrigger(const std::string& directory)
{
    if (directory.empty())
        return "zorvend: XDG_RUNTIME_DIR is not set: cannot reach a running Zorvend";
    const std::string path = PathIn(directory, kSocketName);
    sockaddr_un address;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !SocketAddress(path, address) ||
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return "zorvend: no Zorvend is running";
    }
    const bool answered = WriteAll(fd, kRequest) && ReadLine(fd, kDone.size()) == kDone;
    close(fd);
    return answered ? "" : "zorvend: the running Zorvend did not answer";
}

} // namespace zorvend
