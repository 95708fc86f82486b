// The trigger endpoint: a socket for `zorvend --trigger`, and the lock that allows one Zorvend.

#pragma once

#include "platform/posix/file_descriptor.h"
#include "tray/hotkey.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

class QSocketNotifier;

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

// The running Zorvend's trigger: a socket in the user's private runtime
// directory on which `zorvend --trigger` asks for what Alt+P does, for
// desktops where a program cannot hold a global key (Wayland) or where the
// user binds another. Taking it is also the lock that makes one Zorvend the
// running one: a lock file held with flock for the life of the process,
// which the system lets go when the process ends however it ends, so
// nothing stale can block the next start. A request is read as its bytes
// arrive, never waited for, so a client that is slow or silent cannot hold
// up the program; one not complete within a short deadline is dropped.
class TriggerEndpoint final : public Hotkey {
public:
    TriggerEndpoint(TriggerDirectory directory, std::function<void()> onTrigger);
    ~TriggerEndpoint() override;
    TriggerEndpoint(const TriggerEndpoint&) = delete;
    TriggerEndpoint& operator=(const TriggerEndpoint&) = delete;

    // False when another Zorvend holds the lock. Says once on standard
    // error when the directory is not $XDG_RUNTIME_DIR. Without a directory
    // there is nothing to take: true, with one line on standard error
    // saying the trigger is not available.
    bool Register() override;
    void Unregister() override;

private:
    class Request;

    void OnConnection();
    void OnRequestReadable(std::list<Request>::iterator request);

    TriggerDirectory directory_;
    std::function<void()> onTrigger_;
    FileDescriptor lock_;
    FileDescriptor listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Connections whose request is still coming in.
    std::list<Request> requests_;
};

// What `zorvend --trigger` does: asks the Zorvend running in `directory` for
// a trigger and waits until it has acted on it. Returns an empty string on
// success, else the line to print.
std::string SendTrigger(const TriggerDirectory& directory);

} // namespace zorvend
