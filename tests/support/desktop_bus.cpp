// A test's own session bus with a StatusNotifier watcher, a tray and a notification service.

#include "support/desktop_bus.h"

#include "support/xvfb.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace zorvend::test {
namespace {

// A session bus on `socket` without service directories: nothing is
// started on demand.
std::string BusConfig(const std::string& socket)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
        socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

DesktopBus::DesktopBus(const Xvfb& server)
{
    char dir[] = "/tmp/zorvend-bus-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    const std::string socket = (dir_ / "bus").string();
    WriteFile(dir_ / "bus.conf", BusConfig(socket));
    // dunst runs the rule's script for every notification with the
    // application, summary and body as its first arguments.
    WriteFile(dir_ / "record", "#!/bin/sh\nprintf '%s\\t%s\\t%s\\n' \"$1\" \"$2\" \"$3\" >>\"$0.log\"\n");
    chmod((dir_ / "record").c_str(), 0755);
    WriteFile(dir_ / "dunstrc",
        "[global]\n    follow = none\n[record]\n    summary = \"*\"\n    script = " + (dir_ / "record").string() +
            "\n");

    environment_ = server.Environment();
    environment_["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket;
    // GTK's accessibility bridge would look for a bus of its own.
    environment_["NO_AT_BRIDGE"] = "1";

    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--nofork", "--config-file", (dir_ / "bus.conf").string()},
        environment_);
    if (!WaitUntil([&] { return std::filesystem::exists(socket) && HasName("org.freedesktop.DBus"); }))
        throw std::runtime_error("the session bus did not come up");
    // The watcher first: the tray's own (--watcher) may not hold its name
    // yet when the tray registers with it, and the tray then ends.
    watcher_.emplace(std::vector<std::string>{"status-notifier-watcher"}, environment_);
    if (!WaitUntil([&] { return HasName("org.kde.StatusNotifierWatcher"); }))
        throw std::runtime_error("the StatusNotifierItem watcher did not come up");
    // The tray reports its layout on standard error: kept in a file, shown
    // only when the tray does not come up.
    tray_.emplace(std::vector<std::string>{"sh", "-c", "exec gtk-sni-tray-standalone --top --end >\"$0\" 2>&1",
                      (dir_ / "tray.log").string()},
        environment_);
    notifications_.emplace(std::vector<std::string>{"dunst", "-config", (dir_ / "dunstrc").string()}, environment_);
    // Programs decide between the tray's items and XEmbed icons when they
    // start, by whether the watcher has a tray registered.
    if (!WaitUntil([&] {
            return HasName("org.freedesktop.Notifications") &&
                WatcherProperty("IsStatusNotifierHostRegistered").find("boolean true") != std::string::npos;
        }))
        throw std::runtime_error(
            "the tray or the notification service did not come up; the tray said: " + ReadFile(dir_ / "tray.log"));
}

DesktopBus::~DesktopBus()
{
    notifications_.reset();
    tray_.reset();
    watcher_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

EnvChanges DesktopBus::Environment() const
{
    return environment_;
}

bool DesktopBus::HasName(const std::string& name) const
{
    const CommandResult r =
        RunCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus.NameHasOwner", "string:" + name},
            environment_);
    return r.exitCode == 0 && r.output.find("boolean true") != std::string::npos;
}

std::string DesktopBus::WatcherProperty(const std::string& property) const
{
    return RunCommand(
        {"dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher", "string:" + property},
        environment_)
        .output;
}

std::vector<std::string> DesktopBus::TrayItems() const
{
    std::vector<std::string> items;
    std::istringstream lines(WatcherProperty("RegisteredStatusNotifierItems"));
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find("string \"");
        if (open != std::string::npos)
            items.push_back(line.substr(open + 8, line.rfind('"') - open - 8));
    }
    return items;
}

std::vector<Notification> DesktopBus::Notifications() const
{
    std::vector<Notification> received;
    std::ifstream log(dir_ / "record.log");
    for (std::string line; std::getline(log, line);) {
        Notification n;
        std::istringstream fields(line);
        std::getline(fields, n.app, '\t');
        std::getline(fields, n.summary, '\t');
        std::getline(fields, n.body);
        received.push_back(n);
    }
    return received;
}

} // namespace zorvend::test
