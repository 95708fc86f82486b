// A headless GNOME Shell 43 session for the tests, run by an unprivileged user, with its portals, input and screenshots.

#pragma once

#include "support/child_process.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

// A headless GNOME Shell 43 Wayland session of its own, as the desktop's
// users have it: run by the unprivileged test user inside its own D-Bus
// session, with a stand-in system bus (the Shell will not start without
// one), one 1920 x 1080 virtual monitor showing a busy wallpaper, hot
// corners off (the pointer is parked in the top-left corner), the Overview
// closed, the AppIndicator extension enabled (the tray), PipeWire and
// WirePlumber running (GNOME's screen casts go through them), and the
// desktop portals started on demand as on a real desktop.
// Its runtime directory is private to it, so sessions run side by side.
// Stopped by process id when the object goes away.
class HeadlessGnome {
public:
    // `zorvend` and `driver` (tests/tools/gnome_shell_driver) are copied
    // into the session's directory, where the user can run them.
    HeadlessGnome(const std::string& zorvend, const std::string& driver);
    ~HeadlessGnome();
    HeadlessGnome(const HeadlessGnome&) = delete;
    HeadlessGnome& operator=(const HeadlessGnome&) = delete;

    // Whether this machine can run the session: root, with GNOME Shell and
    // its portal installed.
    static bool Available(std::string& why);

    // The session's runtime and home directory, owned by the user.
    const std::string& Directory() const { return directory_; }
    std::string Zorvend() const { return directory_ + "/bin/zorvend"; }
    // A directory of the user's for screenshots.
    std::string Shots() const { return directory_ + "/shots"; }

    // `argv` run as the user in the session, with `env` on top; standard
    // error is appended to `log` when given.
    std::vector<std::string> AsUser(
        const std::vector<std::string>& argv, const EnvChanges& env = {}, const std::string& log = "") const;
    CommandResult Run(const std::vector<std::string>& argv, const EnvChanges& env = {}) const;
    // gsettings set `schema` `key` `value`.
    void Set(const std::string& schema, const std::string& key, const std::string& value) const;

    // The monitor's scale, 1 or 2; its physical pixels stay 1920 x 1080.
    void SetScale(int scale);
    int Scale() const { return scale_; }

    // Whether unsandboxed programs may take screenshots through the
    // portal: granted, denied, or not yet asked (the portal asks the user).
    enum class Permission { Granted, Denied, Unasked };
    void SetScreenshotPermission(Permission permission) const;
    // The permission store's answer for unsandboxed programs: "yes", "no"
    // or "" when none is stored.
    std::string ScreenshotPermission() const;

    // Closes the Overview, which the Shell may open again on its own until
    // its start is over (after the wallpaper shows, now and then).
    void CloseOverview() const;

    // The names on the session bus.
    std::vector<std::string> BusNames() const;
    // What programs asked the Shell to notify, as dbus-monitor shows the
    // calls, since the session started.
    std::string Notifications() const;

    // Pointer, keys and the Shell's own screenshots, through the driver.
    // Positions are physical pixels of the monitor.
    void MoveTo(int x, int y);
    // `button` is a Linux input code: BTN_LEFT, BTN_RIGHT.
    void Press(int button);
    void Release(int button);
    // Press at `from`, move through the middle to `to`, release there.
    void Drag(int fromX, int fromY, int toX, int toY, int button);
    // Presses and releases an X keysym.
    void Key(unsigned keysym);
    // The screen as the Shell's own screenshot shows it, alpha included,
    // in physical pixels (QImage::Format_ARGB32).
    QImage Screenshot();
    // One pixel of the same, taken alone.
    QRgb Pixel(int x, int y);
    // The clipboard's content in `type`, as GNOME gives it to a program
    // that pastes; empty when it has none.
    std::string Paste(const std::string& type);

private:
    void WaitUntilUp();
    void End();
    // Sends one command to the driver and waits for its answer.
    void Drive(const std::string& command);
    void StartDriver();
    // The Shell's screenshot of the screen, or of the area " X Y W H".
    QImage Picture(const std::string& area);

    std::string directory_;
    std::string busAddress_;
    int scale_ = 1;
    std::optional<ChildProcess> session_;
    std::optional<ChildProcess> driver_;
    std::optional<ChildProcess> notifications_;
    std::optional<ChildProcess> pipewire_;
    std::optional<ChildProcess> wireplumber_;
    int driverSocket_ = -1;
};

} // namespace zorvend::test
