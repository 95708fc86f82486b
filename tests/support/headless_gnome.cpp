// A headless GNOME Shell 43 session for the tests, run by an unprivileged user, with its portals, input and screenshots.

#include "support/headless_gnome.h"

#include "support/headless_sway.h"
#include "support/jpeg_support.h"
#include "support/zorvend_copy.h"

#include <QRgb>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zorvend::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This is the size of the virtual monitor and of the wallpaper in physical pixels. SetScale's mode
// string spells out the same 1920x1080.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Set before the Shell starts: it reads some of them only then.
const char* const kSettings[][3] = {
    {"org.gnome.desktop.interface", "enable-hot-corners", "false"},
    // No screen blanking or lock in the middle of a test.
    {"org.gnome.desktop.session", "idle-delay", "uint32 0"},
    {"org.gnome.desktop.screensaver", "lock-enabled", "false"},
    {"org.gnome.shell", "welcome-dialog-last-shown-version", "'43'"},
    // The tray, as GNOME users who want tray icons have it.
    {"org.gnome.shell", "enabled-extensions", "['ubuntu-appindicators@ubuntu.com']"},
};

// This wraps the text in single quotes for the generated shell script.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

bool HeadlessGnome::Available(std::string& why)
{
    // The session is run under another user id via setpriv, which takes root.
    if (geteuid() != 0) {
        why = "needs root to run GNOME Shell as a user of its own";
        return false;
    }
    // The shell runs each command -v in turn; the first missing program makes the exit code
    // nonzero.
    if (RunCommand({"sh", "-c",
                       "command -v gnome-shell && command -v busctl && command -v convert && "
                       "test -x /usr/libexec/xdg-desktop-portal-gnome"})
            .exitCode != 0) {
        why = "gnome-shell, xdg-desktop-portal-gnome, busctl or ImageMagick is not installed";
        return false;
    }
    return true;
}

HeadlessGnome::HeadlessGnome(const std::string& zorvend, const std::string& driver)
{
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable and is then the
    // directory's name.
    char directory[] = "/tmp/zorvend-gnome-XXXXXX";
    if (!mkdtemp(directory))
        throw std::runtime_error("mkdtemp failed");
    directory_ = directory;
    fs::create_directory(Shots());
    CopyZorvend(zorvend, directory_);
    // The copy is put inside the directory, because the unprivileged user cannot get into the
    // test's own paths once the directory is handed over.
    fs::copy_file(driver, directory_ + "/gnome_shell_driver");

    // A busy wallpaper, so that any pixel out of place shows.
    const std::vector<std::uint8_t> busy = BusyPicture(kWidth, kHeight);
    // The PNG written by convert is what gsettings points the background at; the PPM is only an
    // intermediate.
    WritePpm(directory_ + "/wallpaper.ppm", RgbPicture{kWidth, kHeight, BgrxToRgb(busy)});
    if (RunCommand({"convert", directory_ + "/wallpaper.ppm", directory_ + "/wallpaper.png"}).exitCode != 0)
        throw std::runtime_error("cannot write the wallpaper");

    std::ostringstream script;
    // $$ is this shell's pid, and the exec at the end keeps it, so shell.pid names gnome-shell
    // itself; End reads it to stop the Shell.
    script << "echo $$ > \"$XDG_RUNTIME_DIR/shell.pid\"\n"
           << "dbus-daemon --session --nofork --address=unix:path=$XDG_RUNTIME_DIR/system_bus_socket &\n"
           << "echo $! > \"$XDG_RUNTIME_DIR/system-bus.pid\"\n"
           << "export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus_socket\n";
    // Each setting becomes a line of the form gsettings set SCHEMA KEY "VALUE", run inside the
    // session before the Shell starts.
    for (const auto& setting : kSettings)
        script << "gsettings set " << setting[0] << ' ' << setting[1] << " \"" << setting[2] << "\"\n";
    for (const char* key : {"picture-uri", "picture-uri-dark"})
        script << "gsettings set org.gnome.desktop.background " << key << " " << Quoted("file://" + directory_)
               << "/wallpaper.png\n";
    // Writing to bus.tmp and then renaming it means WaitUntilUp never reads a half-written
    // address.
    script << "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus.tmp\" && "
              "mv \"$XDG_RUNTIME_DIR/bus.tmp\" \"$XDG_RUNTIME_DIR/bus\"\n"
           << "exec gnome-shell --wayland --headless --virtual-monitor " << kWidth << 'x' << kHeight
           << " --no-x11 2> \"$XDG_RUNTIME_DIR/shell.log\"\n";
    // Ownership goes to the user for everything copied in and then for the directory itself.
    // owner_all then shuts out other users, so parallel sessions cannot see each other's files.
    for (const auto& entry : fs::recursive_directory_iterator(directory_))
        HeadlessSway::GiveToUser(entry.path());
    HeadlessSway::GiveToUser(directory_);
    fs::permissions(directory_, fs::perms::owner_all);

    // setpriv runs the command itself: the pids are the processes'.
    session_.emplace(std::vector<std::string>{"setpriv", "--reuid", HeadlessSway::kUser, "--regid",
        HeadlessSway::kUser, "--init-groups", "--", "env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_, "XDG_CURRENT_DESKTOP=GNOME",
        "XDG_SESSION_TYPE=wayland", "LANG=C.UTF-8", "sh", "-c", "exec \"$@\" 2>\"$0\"", directory_ + "/session.log",
        "dbus-run-session", "--", "sh", "-c", script.str()});
    // A constructor that throws never gets its destructor run, so End has to be called here to
    // stop the session and remove the directory.
    try {
        WaitUntilUp();
    } catch (...) {
        End();
        throw;
    }
}

HeadlessGnome::~HeadlessGnome()
{
    End();
}

void HeadlessGnome::WaitUntilUp()
{
    const std::string busFile = directory_ + "/bus";
    // Returning true when the session has died ends the wait early. The Running check after
    // WaitUntil then turns that into the error, along with the Shell's log.
    const auto shellUp = [&] {
        if (!session_->Running())
            return true;
        if (busAddress_.empty() && fs::exists(busFile)) {
            busAddress_ = ReadFile(busFile);
            // This trims trailing newlines. A file holding only "\n" gives find_last_not_of npos,
            // and npos + 1 wraps to 0, which erases everything and leaves the address empty, so
            // the wait goes on.
            busAddress_.erase(busAddress_.find_last_not_of('\n') + 1);
        }
        if (busAddress_.empty() || !fs::exists(directory_ + "/wayland-0"))
            return false;
        const std::vector<std::string> names = BusNames();
        return std::find(names.begin(), names.end(), "org.gnome.Shell.Screenshot") != names.end();
    };
    if (!WaitUntil(shellUp, 60s) || !session_->Running())
        throw std::runtime_error("GNOME Shell did not come up: " + ReadFile(directory_ + "/shell.log"));
    // Both processes run as the user on the session bus, and both log to the same file. The
    // PipeWire socket is the sign that they are ready.
    pipewire_.emplace(AsUser({"pipewire"}, {}, directory_ + "/pipewire.log"));
    wireplumber_.emplace(AsUser({"wireplumber"}, {}, directory_ + "/pipewire.log"));
    if (!WaitUntil([&] { return fs::exists(directory_ + "/pipewire-0"); }, 20s))
        throw std::runtime_error("PipeWire did not come up: " + ReadFile(directory_ + "/pipewire.log"));
    // The driver starts only after PipeWire is up, and before the wallpaper check, which needs its
    // screenshots.
    StartDriver();
    // It starts in the Overview, and may open it again until its start is
    // over: closed until the screen shows the wallpaper, which it does once
    // a row of it is not all one colour.
    const auto wallpaper = [&] {
        // Each try first closes the Overview again. It then looks for any of pixels 1 to 63 on the
        // middle row that differs from pixel 0, which the busy wallpaper gives and a plain
        // Overview background would not.
        Run({"busctl", "--user", "set-property", "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
            "OverviewActive", "b", "false"});
        const QImage screen = Screenshot();
        for (int x = 1; x < 64; ++x)
            if (screen.pixel(x, kHeight / 2) != screen.pixel(0, kHeight / 2))
                return true;
        return false;
    };
    if (!WaitUntil(wallpaper, 30s))
        throw std::runtime_error("GNOME Shell shows no wallpaper");
    const std::string notifications = directory_ + "/notifications.log";
    // The shell gets the log path as $0 and the match rule as $1, so dbus-monitor's output goes
    // into notifications.log.
    notifications_.emplace(AsUser({"sh", "-c", "exec dbus-monitor --session \"$1\" > \"$0\"", notifications,
        "interface='org.freedesktop.Notifications',member='Notify'"}));
    // dbus-monitor says first that it watches.
    if (!WaitUntil([&] { return !ReadFile(notifications).empty(); }, 10s))
        throw std::runtime_error("dbus-monitor did not start");
}

void HeadlessGnome::CloseOverview() const
{
    // The busctl verb goes at index 2, right after busctl --user. Each round reads the property;
    // if it is not false, it is set to false and the round reports not yet.
    const std::vector<std::string> property{"busctl", "--user", "org.gnome.Shell", "/org/gnome/Shell",
        "org.gnome.Shell", "OverviewActive"};
    const auto closed = [&] {
        std::vector<std::string> get = property;
        get.insert(get.begin() + 2, "get-property");
        if (Run(get).output.find("b false") != std::string::npos)
            return true;
        std::vector<std::string> set = property;
        set.insert(set.begin() + 2, "set-property");
        set.insert(set.end(), {"b", "false"});
        Run(set);
        return false;
    };
    if (!WaitUntil(closed, 10s))
        throw std::runtime_error("GNOME Shell keeps the Overview open");
}

std::string HeadlessGnome::Notifications() const
{
    return ReadFile(directory_ + "/notifications.log");
}

void HeadlessGnome::StartDriver()
{
    int sockets[2];
    // The test's end is sockets[0]. The driver gets sockets[1], whose number is also passed on its
    // command line.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw std::runtime_error("socketpair failed");
    driverSocket_ = sockets[0];
    driver_.emplace(AsUser({directory_ + "/gnome_shell_driver", std::to_string(sockets[1])}, {},
                        directory_ + "/driver.log"),
        EnvChanges{}, sockets[1]);
    // The parent closes its copy of the driver's end, so that if the driver exits, reads on
    // driverSocket_ hit end of file and Drive throws instead of waiting.
    close(sockets[1]);
    // An empty command sends nothing and only waits for the driver's first "ok", which it gives
    // once it is ready.
    Drive("");
}

void HeadlessGnome::Drive(const std::string& command)
{
    if (!command.empty()) {
        const std::string line = command + "\n";
        if (write(driverSocket_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("the GNOME Shell driver is gone");
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // One byte is read at a time, up to the newline, so nothing past the answer is consumed. The
    // 30-second deadline covers the whole answer, not each byte.
    for (char c = 0; c != '\n';) {
        pollfd readable{driverSocket_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1 ||
            read(driverSocket_, &c, 1) != 1)
            throw std::runtime_error("no answer from the GNOME Shell driver to '" + command + "': " +
                                     ReadFile(directory_ + "/driver.log"));
        answer += c;
    }
    // Any line other than "ok" is taken as the driver's error message.
    if (answer != "ok\n")
        throw std::runtime_error("'" + command + "': " + answer);
}

void HeadlessGnome::End()
{
    // Closing the socket first lets the driver see end of file and exit during the 5-second wait.
    // If Wait gives -1 after that, the driver is killed.
    if (driverSocket_ != -1) {
        close(driverSocket_);
        driverSocket_ = -1;
    }
    if (driver_ && driver_->Wait(5s) == -1)
        driver_->Stop(SIGKILL);
    driver_.reset();
    // The helper processes are stopped before the Shell, while the session bus they use is still
    // there.
    notifications_.reset();
    wireplumber_.reset();
    pipewire_.reset();
    for (const char* name : {"shell.pid", "system-bus.pid"}) {
        pid_t pid = -1;
        // A pid file that is missing or empty leaves pid at -1, and no signal is sent.
        std::ifstream(directory_ + "/" + name) >> pid;
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    // dbus-run-session ends its bus, and every service on it, once the Shell is gone.
    if (session_ && session_->Wait(20s) == -1)
        session_->Stop(SIGKILL);
    // Errors are ignored, so End, which the destructor calls, never throws while removing the
    // directory.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

std::vector<std::string> HeadlessGnome::AsUser(
    const std::vector<std::string>& argv, const EnvChanges& env, const std::string& log) const
{
    // These variables point the command at this session's Wayland display, bus and runtime
    // directory; everything else is left to HeadlessSway::AsSessionUser.
    return HeadlessSway::AsSessionUser({"HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_,
                                           "WAYLAND_DISPLAY=wayland-0", "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
                                           "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland"},
        argv, env, log);
}

CommandResult HeadlessGnome::Run(const std::vector<std::string>& argv, const EnvChanges& env) const
{
    return RunCommand(AsUser(argv, env));
}

void HeadlessGnome::Set(const std::string& schema, const std::string& key, const std::string& value) const
{
    if (Run({"gsettings", "set", schema, key, value}).exitCode != 0)
        throw std::runtime_error("gsettings set " + schema + " " + key + " failed");
}

void HeadlessGnome::SetScale(int scale)
{
    const std::vector<std::string> displayConfig{"gdbus", "call", "--session", "--dest",
        "org.gnome.Mutter.DisplayConfig", "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method"};
    // GetCurrentState's reply begins with the configuration serial, which ApplyMonitorsConfig must
    // repeat.
    auto call = displayConfig;
    call.push_back("org.gnome.Mutter.DisplayConfig.GetCurrentState");
    const std::string state = Run(call).output;
    // "(uint32 7, [...": the serial the new configuration must name.
    const auto serial = state.find("uint32 ");
    if (serial == std::string::npos)
        throw std::runtime_error("no monitor configuration: " + state);
    call = displayConfig;
    // For "(uint32 7, [..." the serial starts at 1, so the substring starts at 8 and runs to the
    // first comma at 9, which gives "7". The one logical monitor sits at 0, 0 with the scale
    // written as "N.0" and keeps mode 1920x1080.
    call.insert(call.end(), {"org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig",
                                state.substr(serial + 7, state.find(',') - serial - 7), "1",
                                "[(0, 0, " + std::to_string(scale) +
                                    ".0, uint32 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})])]",
                                "@a{sv} {}"});
    if (Run(call).exitCode != 0)
        throw std::runtime_error("cannot set the scale to " + std::to_string(scale));
    scale_ = scale;
    // The driver is told the new scale, so that it can take it into account.
    Drive("home " + std::to_string(scale));
}

void HeadlessGnome::SetScreenshotPermission(Permission permission) const
{
    const std::vector<std::string> store{"busctl", "--user", "call", "org.freedesktop.impl.portal.PermissionStore",
        "/org/freedesktop/impl/portal/PermissionStore", "org.freedesktop.impl.portal.PermissionStore"};
    std::vector<std::string> call = store;
    if (permission == Permission::Unasked) {
        // Unasked removes the stored entry. The exit status is not checked here, unlike
        // SetPermission's below.
        call.insert(call.end(), {"Delete", "ss", "screenshot", "screenshot"});
        Run(call);
        return;
    }
    // Arguments are: table "screenshot", create it if needed, id "screenshot", app id "" for
    // unsandboxed programs, then an array of 1 element, yes or no.
    call.insert(call.end(), {"SetPermission", "sbssas", "screenshot", "true", "screenshot", "", "1",
                                permission == Permission::Granted ? "yes" : "no"});
    if (Run(call).exitCode != 0)
        throw std::runtime_error("cannot store the screenshot permission");
}

std::string HeadlessGnome::ScreenshotPermission() const
{
    const std::string found = Run({"busctl", "--user", "call", "org.freedesktop.impl.portal.PermissionStore",
                                      "/org/freedesktop/impl/portal/PermissionStore",
                                      "org.freedesktop.impl.portal.PermissionStore", "Lookup", "ss", "screenshot",
                                      "screenshot"})
                                  .output;
    // a{sas}v: 'a{sas} 1 "" 1 "yes" v ...'.
    for (const char* answer : {"yes", "no"})
        if (found.find("\"\" 1 \"" + std::string(answer) + "\"") != std::string::npos)
            return answer;
    return "";
}

std::vector<std::string> HeadlessGnome::BusNames() const
{
    return HeadlessSway::BusNamesIn(Run(HeadlessSway::kListBusNames).output);
}

void HeadlessGnome::MoveTo(int x, int y)
{
    Drive("move " + std::to_string(x) + " " + std::to_string(y));
}

void HeadlessGnome::Press(int button)
{
    Drive("press " + std::to_string(button));
}

void HeadlessGnome::Release(int button)
{
    Drive("release " + std::to_string(button));
}

void HeadlessGnome::Drag(int fromX, int fromY, int toX, int toY, int button)
{
    // The move to the midpoint gives the Shell motion between the press and the release. With
    // integer division, a drag from (10, 10) to (15, 20) passes through (12, 15).
    MoveTo(fromX, fromY);
    Press(button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    Release(button);
}

void HeadlessGnome::Key(unsigned keysym)
{
    Drive("key " + std::to_string(keysym));
}

QImage HeadlessGnome::Screenshot()
{
    return Picture("");
}

QRgb HeadlessGnome::Pixel(int x, int y)
{
    // The area " X Y 1 1" asks for a one-pixel picture, whose only pixel is at (0, 0).
    return Picture(" " + std::to_string(x) + " " + std::to_string(y) + " 1 1").pixel(0, 0);
}

std::string HeadlessGnome::Paste(const std::string& type)
{
    const std::string file = directory_ + "/pasted";
    // Any earlier file is removed first, so the bytes returned come only from this paste.
    fs::remove(file);
    Drive("paste " + type + " " + file);
    const std::string bytes = ReadFile(file);
    fs::remove(file);
    return bytes;
}

QImage HeadlessGnome::Picture(const std::string& area)
{
    const std::string file = directory_ + "/screenshot.png";
    // The area, when given, is appended with its own leading space to form "shot FILE X Y W H".
    Drive("shot " + file + area);
    QImage picture(QString::fromStdString(file));
    fs::remove(file);
    if (picture.isNull())
        throw std::runtime_error("cannot read the Shell's screenshot");
    // The conversion makes every picture the same format as the header promises, whatever format
    // the PNG was loaded in.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace zorvend::test
