// The trigger's socket: where it lives, what is said on it, and `zorvend --trigger`'s side of it.

#pragma once

#include <string>
#include <string_view>
#include <sys/un.h>

namespace zorvend {

// Where the trigger's socket and lock live.
struct TriggerDirectory {
    std::string path; // empty: nowhere fit
    // Why it is not $XDG_RUNTIME_DIR and, when `path` is empty, why the
    // fallback did not fit either; empty when $XDG_RUNTIME_DIR is used.
    std::string problem;
};

// `runtimeDirectory` ($XDG_RUNTIME_DIR, null when unset) where it is as the
// XDG base directory rules ask: an absolute path to a directory of this
// user's own that only they may enter (mode 0700), not a link. Elsewhere
// "zorvend-UID" in `fallbackParent`, made when missing, on the same terms.
TriggerDirectory FindTriggerDirectory(const char* runtimeDirectory, const std::string& fallbackParent);

// The trigger directory of this session: $XDG_RUNTIME_DIR, else /tmp's.
TriggerDirectory SessionTriggerDirectory();

// What `zorvend --trigger` does: asks the Zorvend running in `directory` for
// a trigger and waits until it has acted on it. Returns an empty string on
// success, else the line to print.
std::string SendTrigger(const TriggerDirectory& directory);

// The names in the trigger directory, and the request and its answer.
constexpr char kTriggerLockName[] = "zorvend.lock";
constexpr char kTriggerSocketName[] = "zorvend.socket";
constexpr std::string_view kTriggerRequest = "trigger\n";
constexpr std::string_view kTriggerDone = "done\n";

// `name` in `directory`.
std::string PathIn(const std::string& directory, const char* name);
// A path in single quotes, for messages.
std::string Quoted(const std::string& path);
// The address of the socket at `path`; false when the path is too long.
bool SocketAddress(const std::string& path, sockaddr_un& address);
// Sends all of `text`; false when the connection broke.
bool WriteAll(int fd, std::string_view text);

} // namespace zorvend
