// The trigger endpoint: a socket for `zorvend --trigger`, and the lock that allows one Zorvend.

#pragma once

#include "platform/posix/file_descriptor.h"
#include "platform/posix/trigger_socket.h"
#include "tray/hotkey.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

class QSocketNotifier;

namespace zorvend {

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

} // namespace zorvend
