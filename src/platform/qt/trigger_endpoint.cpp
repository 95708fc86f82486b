// The trigger endpoint: the lock, the listening socket and the requests of `zorvend --trigger`.
#include "platform/qt/trigger_endpoint.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvend {

namespace {

using namespace std::chrono_literals;

// How long the running Zorvend gives a client for its whole request: both
// are on this machine, and `zorvend --trigger` sends it at once.
constexpr auto kRequestDeadline = 2s;
// Only the user may reach the socket and the lock.
constexpr mode_t kPrivateFileMode = 0600;

} // namespace

// A client's connection until its request is in or its deadline passes.
class TriggerEndpoint::Request {
public:
    explicit Request(int fd) : connection(fd), readable(fd, QSocketNotifier::Read) { deadline.setSingleShot(true); }

    FileDescriptor connection; // first, so that it is closed after the notifier goes
    QSocketNotifier readable;
    QTimer deadline;
    std::string received;
};

TriggerEndpoint::TriggerEndpoint(TriggerDirectory directory, std::function<void()> onTrigger)
    : directory_(std::move(directory)), onTrigger_(std::move(onTrigger))
{
}

TriggerEndpoint::~TriggerEndpoint()
{
    Unregister();
}

bool TriggerEndpoint::Register()
{
    if (lock_.Open())
        return true;
    const std::string& directory = directory_.path;
    if (directory.empty()) {
        std::fprintf(stderr, "zorvend: %s: no trigger for `zorvend --trigger`\n", directory_.problem.c_str());
        return true;
    }
    if (!directory_.problem.empty())
        std::fprintf(stderr, "zorvend: %s: the trigger's socket and lock are in %s\n", directory_.problem.c_str(),
            Quoted(directory).c_str());
    lock_ = FileDescriptor(open(PathIn(directory, kTriggerLockName).c_str(),
        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, kPrivateFileMode));
    if (!lock_.Open()) {
        std::fprintf(
            stderr, "zorvend: no trigger: cannot open the lock in %s: %s\n", directory.c_str(), std::strerror(errno));
        return true;
    }
    if (flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0) {
        lock_.Close();
        return false;
    }
    // The lock is ours, so a socket left there is a dead Zorvend's. Unlinking
    // it, or a link in its place, follows no link; bind makes the socket file
    // with the socket's own mode, which fchmod sets first, less the umask.
    const std::string path = PathIn(directory, kTriggerSocketName);
    sockaddr_un address;
    listener_ = FileDescriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    unlink(path.c_str());
    if (!listener_.Open() || fchmod(listener_.Get(), kPrivateFileMode) != 0 || !SocketAddress(path, address) ||
        bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_.Get(), 8) != 0) {
        std::fprintf(stderr, "zorvend: no trigger: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        listener_.Close();
        return true;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnConnection(); });
    return true;
}

void TriggerEndpoint::Unregister()
{
    requests_.clear();
    notifier_.reset();
    if (listener_.Open()) {
        unlink(PathIn(directory_.path, kTriggerSocketName).c_str());
        listener_.Close();
    }
    lock_.Close();
}

void TriggerEndpoint::OnConnection()
{
    for (;;) {
        const int client = accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        const auto request = requests_.emplace(requests_.end(), client);
        QObject::connect(
            &request->readable, &QSocketNotifier::activated, [this, request] { OnRequestReadable(request); });
        QObject::connect(&request->deadline, &QTimer::timeout, [this, request] { requests_.erase(request); });
        request->deadline.start(kRequestDeadline);
    }
}

void TriggerEndpoint::OnRequestReadable(std::list<Request>::iterator request)
{
    char bytes[kTriggerRequest.size()];
    const ssize_t count =
        recv(request->connection.Get(), bytes, kTriggerRequest.size() - request->received.size(), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (count <= 0) {
        // Closed or broken before the request was in.
        requests_.erase(request);
        return;
    }
    request->received.append(bytes, static_cast<std::size_t>(count));
    if (request->received.size() < kTriggerRequest.size() && request->received.back() != '\n')
        return;
    // The line is in. The connection leaves the list before the trigger runs,
    // which may run a loop of its own (a box) that sees the list change.
    std::list<Request> answering;
    answering.splice(answering.end(), requests_, request);
    request->readable.setEnabled(false);
    request->deadline.stop();
    if (request->received == kTriggerRequest) {
        onTrigger_();
        // Answered only now, so that `zorvend --trigger` returns once the
        // trigger has run.
        WriteAll(request->connection.Get(), kTriggerDone);
    }
}

} // namespace zorvend
