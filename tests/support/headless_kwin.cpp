// A headless KWin 5.27 session run by an unprivileged user, for the KDE tests.

#include "support/headless_kwin.h"

#include "support/jpeg_support.h"
#include "support/zorvend_copy.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace zorvend::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An application entry as KWin reads it to grant restricted interfaces: the
// first word of Exec names the executable by path.
void WriteEntry(const std::string& path, const std::string& executable, const std::string& grants)
{
    // The entry's Name is the executable's file name and its Exec is the full path. The
    // restricted-interfaces key is written only when grants is non-empty, so an empty grant gives
    // an entry that grants nothing.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << fs::path(executable).filename().string()
                        << "\nExec=" << executable << "\nNoDisplay=true\n"
                        << (grants.empty() ? "" : "X-KDE-DBUS-Restricted-Interfaces=" + grants + "\n");
}

} // namespace

// Root is checked first because the session is started through setpriv as the session user. The &&
// in the shell line makes the exit code non-zero when either kwin_wayland or dbus-run-session is
// not on PATH.
bool HeadlessKWin::Available(std::string& why)
{
    if (geteuid() != 0) {
        why = "needs root to run KWin as a user of its own";
        return false;
    }
    if (RunCommand({"sh", "-c", "command -v kwin_wayland && command -v dbus-run-session"}).exitCode != 0) {
        why = "kwin_wayland is not installed";
        return false;
    }
    return true;
}

// Everything the session user runs is copied into a fresh directory, the desktop entries are
// written, the tree is handed to the user, and only then is KWin started. If Start throws, End is
// called here because no destructor runs for an object that was never made.
HeadlessKWin::HeadlessKWin(const std::string& zorvend, const std::string& patternWindow,
    const std::string& kwinPicture, const KWinSetup& setup)
    : setup_(setup)
{
    // mkdtemp rewrites the trailing X characters in place, so the template must be a writable
    // array. The directory becomes the session's HOME and XDG_RUNTIME_DIR.
    char directory[] = "/tmp/zorvend-kwin-XXXXXX";
    if (!mkdtemp(directory))
        throw std::runtime_error("mkdtemp failed");
    directory_ = directory;
    fs::create_directory(Shots());
    if (setup.pictures)
        fs::create_directory(directory_ + "/Pictures");
    // The packaged kwin_wayland carries a file capability, which an
    // unprivileged exec refuses; a plain copy has none.
    const CommandResult kwin = RunCommand({"sh", "-c", "command -v kwin_wayland"});
    // command -v prints the path followed by a newline. Cutting at the first newline keeps only
    // the path, so "/usr/bin/kwin_wayland\n" becomes "/usr/bin/kwin_wayland".
    fs::copy_file(kwin.output.substr(0, kwin.output.find('\n')), directory_ + "/kwin_wayland");
    CopyZorvend(zorvend, directory_);
    fs::copy_file(patternWindow, directory_ + "/pattern_window");
    fs::copy_file(kwinPicture, directory_ + "/kwin_picture");
    if (!setup.trayHost.empty())
        fs::copy_file(setup.trayHost, directory_ + "/status_notifier_host");
    // KWin reads the entries once, at its start.
    const std::string applications = directory_ + "/.local/share/applications";
    fs::create_directories(applications);
    // The picture tool is always granted ScreenShot2, so Picture works whatever grantZorvend says.
    WriteEntry(applications + "/zorvend-test-picture.desktop", directory_ + "/kwin_picture",
        "org.kde.KWin.ScreenShot2");
    // Exec names the copy that Zorvend() returns, the executable the tests actually run.
    WriteEntry(applications + "/zorvend-test.desktop", Zorvend(), setup.grantZorvend ? "org.kde.KWin.ScreenShot2" : "");
    // Every path under the directory is chowned, and the directory itself comes last.
    for (const auto& entry : fs::recursive_directory_iterator(directory_))
        HeadlessSway::GiveToUser(entry.path());
    HeadlessSway::GiveToUser(directory_);
    // owner_all replaces the whole mode, so only the session user can enter the directory and
    // reach its sockets.
    fs::permissions(directory_, fs::perms::owner_all);
    try {
        Start();
    } catch (...) {
        End();
        throw;
    }
}

void HeadlessKWin::Start()
{
    // The session's services write to KWin's log too.
    session_.emplace(std::vector<std::string>{"sh", "-c", "exec \"$@\" 2> \"$0\"", directory_ + "/kwin.log", "setpriv", "--reuid", HeadlessSway::kUser, "--regid",
        HeadlessSway::kUser, "--init-groups", "--", "env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_, "LANG=C.UTF-8", "XDG_CURRENT_DESKTOP=KDE",
        "XDG_SESSION_TYPE=wayland", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "dbus-run-session", "--", "sh", "-c",
        "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$HOME/bus.tmp\" && mv \"$HOME/bus.tmp\" \"$HOME/bus\" && "
        "echo $$ > \"$HOME/kwin.pid\" && exec \"$HOME/kwin_wayland\" --virtual --no-lockscreen --width \"$0\" "
        "--height \"$1\" --scale \"$2\"",
        std::to_string(setup_.width), std::to_string(setup_.height), std::to_string(setup_.scale)});
    // KWin counts as up once both its Wayland socket and the pid file exist.
    const auto up = [&] { return fs::exists(WaylandSocket()) && fs::exists(directory_ + "/kwin.pid"); };
    // The wait also ends early if the session process exits. The second up() then tells a dead
    // session from a started one, and the log goes into the error.
    if (!WaitUntil([&] { return up() || !session_->Running(); }, 30s) || !up())
        throw std::runtime_error("KWin did not come up: " + ReadFile(directory_ + "/kwin.log"));
    // The inner shell wrote $$ and then exec'd KWin, so this pid is KWin's and is the one End
    // signals.
    kwinPid_ = std::stoi(ReadFile(directory_ + "/kwin.pid"));
    // The bus file appears by mv from bus.tmp, so it is complete once it exists. The newline that
    // echo added is then cut off.
    busAddress_ = ReadFile(directory_ + "/bus");
    busAddress_.erase(busAddress_.find_last_not_of('\n') + 1);
    // Services the bus starts (the portal and its KDE backend) run on the
    // session's display.
    if (Run({"dbus-update-activation-environment", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland",
            "XDG_CURRENT_DESKTOP=KDE"})
            .exitCode != 0)
        throw std::runtime_error("cannot set the session bus's environment");
    // KWin answers ScreenShot2 once it is fully up; the pattern goes up then.
    pattern_.emplace(AsUser({"sh", "-c", "exec \"$0\" > \"$HOME/pattern.out\"", directory_ + "/pattern_window"}, {},
        directory_ + "/pattern.log"));
    // The expected screen is the logical size times the scale; for example 1920 x 1080 at scale 2
    // gives a 3840 x 2160 pattern.
    const RgbPicture pattern = Pattern();
    // Picture throws while KWin cannot yet answer ScreenShot2. That counts as not shown, so the
    // poll keeps going until the deadline.
    const auto shown = [&] {
        try {
            return Picture().rgb == pattern.rgb;
        } catch (const std::runtime_error&) {
            return false;
        }
    };
    // Only a byte-for-byte match of the whole screen ends the wait.
    if (!WaitUntil(shown, 30s))
        throw std::runtime_error("the screen does not show the pattern: " + ReadFile(directory_ + "/pattern.log") +
            ReadFile(directory_ + "/kwin.log"));
    const std::string notifications = directory_ + "/notifications.log";
    // The match rule is passed as $1 and the log path as $0, so only Notify calls on the
    // Notifications interface are recorded.
    notifications_.emplace(AsUser({"sh", "-c", "exec dbus-monitor --session \"$1\" > \"$0\"", notifications,
        "interface='org.freedesktop.Notifications',member='Notify'"}));
    // dbus-monitor says first that it watches.
    if (!WaitUntil([&] { return !ReadFile(notifications).empty(); }, 10s))
        throw std::runtime_error("dbus-monitor did not start");
    // The tray is only started when a host binary was given in the setup.
    if (!setup_.trayHost.empty())
        StartTray();
}

void HeadlessKWin::StartTray()
{
    // The watcher first: the host ends when it finds none.
    trayWatcher_.emplace(AsUser({"status-notifier-watcher"}, {}, directory_ + "/tray.log"));
    // busctl prints nothing while the watcher's name is not yet on the bus, so non-empty output
    // means the watcher is answering.
    const auto watcher = [&](const std::string& property) {
        return Run({"busctl", "--user", "get-property", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.kde.StatusNotifierWatcher", property})
            .output;
    };
    if (!WaitUntil([&] { return !watcher("IsStatusNotifierHostRegistered").empty(); }, 30s))
        throw std::runtime_error("the StatusNotifier watcher did not come up: " + ReadFile(directory_ + "/tray.log"));
    trayHost_.emplace(AsUser({directory_ + "/status_notifier_host"}, {}, directory_ + "/tray.log"));
    // busctl prints a boolean property as "b true". That output appears only once the host has
    // registered with the watcher.
    if (!WaitUntil([&] { return watcher("IsStatusNotifierHostRegistered") == "b true\n"; }, 30s))
        throw std::runtime_error("the tray did not come up: " + ReadFile(directory_ + "/tray.log"));
}

HeadlessKWin::~HeadlessKWin()
{
    End();
}

// Helpers are ended in the reverse order of their start, then KWin, then the session. This also
// runs from the constructor's catch, where some optionals are still empty and reset does nothing
// for them.
void HeadlessKWin::End()
{
    trayHost_.reset();
    trayWatcher_.reset();
    notifications_.reset();
    pattern_.reset();
    // If Start failed before reading the pid, KWin may still have written its pid file. A failed
    // read stores zero, and then nothing is signalled.
    if (kwinPid_ <= 0) {
        std::ifstream pidFile(directory_ + "/kwin.pid");
        pidFile >> kwinPid_;
    }
    if (kwinPid_ > 0)
        kill(kwinPid_, SIGTERM);
    // dbus-run-session ends its bus, and the services it started, once KWin is gone.
    if (session_ && session_->Wait(10s) == -1)
        session_->Stop(SIGKILL);
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

void HeadlessKWin::ClosePattern()
{
    pattern_.reset();
}

void HeadlessKWin::AllowPortalScreenshots() const
{
    // SetPermission takes a table name, whether to create the table, an entry id, an application
    // id and a list of permissions. Here it stores "yes" in the screenshot table.
    if (Run({"busctl", "--user", "call", "org.freedesktop.impl.portal.PermissionStore",
            "/org/freedesktop/impl/portal/PermissionStore", "org.freedesktop.impl.portal.PermissionStore",
            "SetPermission", "sbssas", "screenshot", "true", "screenshot", "", "1", "yes"})
            .exitCode != 0)
        throw std::runtime_error("cannot store the screenshot permission");
}

// dbus-monitor keeps appending to the log, so each call returns every Notify seen up to now.
std::string HeadlessKWin::Notifications() const
{
    return ReadFile(directory_ + "/notifications.log");
}

std::vector<std::string> HeadlessKWin::AsUser(
    const std::vector<std::string>& argv, const EnvChanges& env, const std::string& log) const
{
    // Every session variable is fixed except the bus address, which Start reads before its first
    // Run.
    return HeadlessSway::AsSessionUser({"HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_,
                                           "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland",
                                           "XDG_CURRENT_DESKTOP=KDE", "XDG_SESSION_TYPE=wayland",
                                           "DBUS_SESSION_BUS_ADDRESS=" + busAddress_},
        argv, env, log);
}

CommandResult HeadlessKWin::Run(const std::vector<std::string>& argv, const EnvChanges& env) const
{
    return RunCommand(AsUser(argv, env));
}

RgbPicture HeadlessKWin::Picture() const
{
    // kwin_picture writes a PPM to standard output, and a non-zero exit means no picture was
    // taken.
    const CommandResult taken = Run({directory_ + "/kwin_picture"});
    if (taken.exitCode != 0)
        throw std::runtime_error("KWin gave no picture of the screen");
    return ReadPpm(taken.output);
}

RgbPicture HeadlessKWin::Pattern() const
{
    // This computes at physical size what the pattern window draws, for comparison with Picture.
    const int width = setup_.width * setup_.scale;
    const int height = setup_.height * setup_.scale;
    return RgbPicture{width, height, BgrxToRgb(BusyPicture(width, height))};
}

} // namespace zorvend::test
