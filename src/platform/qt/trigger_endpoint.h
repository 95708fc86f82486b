#pragma once

#include "tray/hotkey.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace zorvend {

// The running Zorvend's trigger: a socket in the user's runtime directory
// ($XDG_RUNTIME_DIR, private to the user) on which `zorvend --trigger` asks
// for what Alt+P does, for desktops where a program cannot hold a global key
// (Wayland) or where the user binds another. Taking it is also the lock
// that makes one Zorvend the running one: a lock file held with flock for
// the life of the process, which the system lets go when the process ends
// however it ends, so nothing stale can block the next start.
class TriggerEndpoint final : public Hotkey {
public:
    // `directory` is where the lock and the socket live.
    TriggerEndpoint(std::string directory, std::function<void()> onTrigger);
    ~TriggerEndpoint() override;
    TriggerEndpoint(const TriggerEndpoint&) = delete;
    TriggerEndpoint& operator=(const TriggerEndpoint&) = delete;

    // False when another Zorvend holds the lock. Without a runtime
    // directory there is nothing to take: true, with one line on standard
    // error saying the trigger is not available.
    bool Register() override;
    void Unregister() override;

private:
    void Accept();

    std::string directory_;
    std::function<void()> onTrigger_;
    int lock_ = -1;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The runtime directory of the user, or empty when the session sets none.
std::string RuntimeDirectory();

// What `zorvend --trigger` does: asks the Zorvend running in `directory` for
// a trigger and waits until it has acted on it. Returns an empty string on
// success, else the line to print.
std::string SendTrigger(const std::string& directory);

} // namespace zorvend
