// The trigger endpoint's directory, lock, socket and requests, and `zorvend --trigger`'s side.
#include "platform/qt/trigger_endpoint.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvend {

namespace {

using namespace std::chrono_literals;

constexpr char kLockName[] = "zorvend.lock";
constexpr char kSocketName[] = "zorvend.socket";
constexpr std::string_view kRequest = "trigger\n";
constexpr std::string_view kDone = "done\n";
// How long the running Zorvend gives a client for its whole request: both
// are on this machine, and `zorvend --trigger` sends it at once.
constexpr auto kRequestDeadline = 2s;
// How long `zorvend --trigger` waits for each byte of the answer.
constexpr int kAnswerTimeoutMs = 5000;
// Only the user may reach the socket and the lock.
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateDirectoryMode = 0700;

std::string PathIn(const std::string& directory, const char* name)
{
    return directory + "/" + name;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// What keeps `path` from being a directory of this user's own that only
// they may enter, as a phrase after its name; none when it is one. A link
// is not followed: it is not such a directory.
std::optional<std::string> PrivacyProblem(const std::string& path)
{
    struct stat status{};
    if (lstat(path.c_str(), &status) != 0)
        return std::string("cannot be used: ") + std::strerror(errno);
    if (S_ISLNK(status.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(status.st_mode))
        return "is not a directory";
    if (status.st_uid != geteuid())
        return "belongs to user " + std::to_string(status.st_uid);
    if ((status.st_mode & 0777) != kPrivateDirectoryMode) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 0777));
        return std::string("has mode ") + mode + ", not 0700";
    }
    return std::nullopt;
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

// Reads up to a newline or `limit` bytes, waiting at most the answer
// timeout for each: what `zorvend --trigger` does, which has nothing else to
// do meanwhile.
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

TriggerDirectory FindTriggerDirectory(const char* runtimeDirectory, const std::string& fallbackParent)
{
    std::string problem;
    if (!runtimeDirectory || !*runtimeDirectory)
        problem = "XDG_RUNTIME_DIR is not set";
    else if (runtimeDirectory[0] != '/')
        problem = "XDG_RUNTIME_DIR " + Quoted(runtimeDirectory) + " is not an absolute path";
    else if (const auto wrong = PrivacyProblem(runtimeDirectory))
        problem = "XDG_RUNTIME_DIR " + Quoted(runtimeDirectory) + " " + *wrong;
    else
        return {runtimeDirectory, {}};
    // A name of this user's own in a directory that everyone may write in:
    // another user may have taken it first, which the check finds.
    const std::string fallback = fallbackParent + "/zorvend-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST)
        return {{}, problem + ", and " + Quoted(fallback) + " cannot be made: " + std::strerror(errno)};
    if (const auto wrong = PrivacyProblem(fallback))
        return {{}, problem + ", and " + Quoted(fallback) + " " + *wrong};
    return {fallback, problem};
}

TriggerDirectory SessionTriggerDirectory()
{
    return FindTriggerDirectory(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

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
    lock_ = FileDescriptor(open(PathIn(directory, kLockName).c_str(),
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
    const std::string path = PathIn(directory, kSocketName);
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
        unlink(PathIn(directory_.path, kSocketName).c_str());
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
    char bytes[kRequest.size()];
    const ssize_t count =
        recv(request->connection.Get(), bytes, kRequest.size() - request->received.size(), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (count <= 0) {
        // Closed or broken before the request was in.
        requests_.erase(request);
        return;
    }
    request->received.append(bytes, static_cast<std::size_t>(count));
    if (request->received.size() < kRequest.size() && request->received.back() != '\n')
        return;
    // The line is in. The connection leaves the list before the trigger runs,
    // which may run a loop of its own (a box) that sees the list change.
    std::list<Request> answering;
    answering.splice(answering.end(), requests_, request);
    request->readable.setEnabled(false);
    request->deadline.stop();
    if (request->received == kRequest) {
        onTrigger_();
        // Answered only now, so that `zorvend --trigger` returns once the
        // trigger has run.
        WriteAll(request->connection.Get(), kDone);
    }
}

std::string SendTrigger(const TriggerDirectory& directory)
{
    if (directory.path.empty())
        return "zorvend: " + directory.problem + ": cannot reach a running Zorvend";
    const std::string path = PathIn(directory.path, kSocketName);
    sockaddr_un address;
    const FileDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.Open() || !SocketAddress(path, address) ||
        connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "zorvend: no Zorvend is running";
    const bool answered = WriteAll(connection.Get(), kRequest) && ReadLine(connection.Get(), kDone.size()) == kDone;
    return answered ? "" : "zorvend: the running Zorvend did not answer";
}

} // namespace zorvend
