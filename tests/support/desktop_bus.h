// A test's own session bus with a StatusNotifier watcher, a tray and a notification service.

#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

class Xvfb;

// One notification as the notification service received it.
struct Notification {
    std::string app;
    std::string summary;
    std::string body;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// A session bus of the test's own, as a desktop with a StatusNotifierItem
// tray has it: a watcher (status-notifier-watcher), a tray
// (gtk-sni-tray-standalone) and a notification service (dunst) that records what it is sent. Nothing on the
// bus is started on demand. Everything is stopped by process id.
class DesktopBus {
public:
    explicit DesktopBus(const Xvfb& server);
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    // What a program needs to use this bus.
    EnvChanges Environment() const;
    // Whether `name` is on the bus now.
    bool HasName(const std::string& name) const;
    // The items the tray's watcher has registered.
    std::vector<std::string> TrayItems() const;
    // What the notification service has received, oldest first.
    std::vector<Notification> Notifications() const;

private:
    std::string WatcherProperty(const std::string& property) const;

    std::filesystem::path dir_;
    EnvChanges environment_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> watcher_;
    std::optional<ChildProcess> tray_;
    std::optional<ChildProcess> notifications_;
};

} // namespace zorvend::test
