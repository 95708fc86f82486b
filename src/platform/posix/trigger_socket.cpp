// The trigger's socket: where it lives, what is said on it, and `zorvend --trigger`'s side of it.
#include "platform/posix/trigger_socket.h"

#include "platform/posix/file_descriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvend {

namespace {

// How long `zorvend --trigger` waits for each byte of the answer.
constexpr int kAnswerTimeoutMs = 5000;
// Only the user may enter the trigger directory.
constexpr mode_t kPrivateDirectoryMode = 0700;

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

} // namespace

std::string PathIn(const std::string& directory, const char* name)
{
    return directory + "/" + name;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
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

std::string SendTrigger(const TriggerDirectory& directory)
{
    if (directory.path.empty())
        return "zorvend: " + directory.problem + ": cannot reach a running Zorvend";
    const std::string path = PathIn(directory.path, kTriggerSocketName);
    sockaddr_un address;
    const FileDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.Open() || !SocketAddress(path, address) ||
        connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "zorvend: no Zorvend is running";
    const bool answered = WriteAll(connection.Get(), kTriggerRequest) &&
        ReadLine(connection.Get(), kTriggerDone.size()) == kTriggerDone;
    return answered ? "" : "zorvend: the running Zorvend did not answer";
}

} // namespace zorvend
