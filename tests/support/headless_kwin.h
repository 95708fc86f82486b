// A headless KWin 5.27 session run by an unprivileged user, and input through KWin's fake-input protocol.

#pragma once

#include "support/child_process.h"
#include "support/headless_sway.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

// How a KWin session is set up before KWin starts.
struct KWinSetup {
    // The output's logical size and its scale.
    int width = 1920;
    int height = 1080;
    int scale = 1;
    // Whether the session's desktop entry for zorvend grants it KWin's
    // ScreenShot2.
    bool grantZorvend = true;
    // Whether ~/Pictures exists, where KDE's Screenshot portal writes.
    bool pictures = true;
    // Where given, the tests' status_notifier_host, run beside
    // status-notifier-watcher as the session's tray (Plasma's panel has
    // both), so that zorvend's icon, and its notifications, are shown.
    std::string trayHost{};
};

// A headless kwin_wayland --virtual session of its own, for the KDE tests:
// run by an unprivileged user in its own D-Bus session with its runtime
// directory as HOME, the desktop portal (xdg-desktop-portal with the KDE
// backend) startable on demand, a full-screen window of BusyPicture as the
// screen, and desktop entries written before KWin starts: one that grants
// the reference picture tool ScreenShot2, and one for zorvend; every
// notification sent on its bus is recorded. Wayland permission checks are
// off, so the tests' fake input is accepted. Stopped by process id when the
// object goes away.
class HeadlessKWin {
public:
    HeadlessKWin(const std::string& zorvend, const std::string& patternWindow, const std::string& kwinPicture,
        const KWinSetup& setup = {});
    ~HeadlessKWin();
    HeadlessKWin(const HeadlessKWin&) = delete;
    HeadlessKWin& operator=(const HeadlessKWin&) = delete;

    // Whether this machine can run the session: root, with KWin installed.
    static bool Available(std::string& why);

    const std::string& Directory() const { return directory_; }
    std::string Zorvend() const { return directory_ + "/bin/zorvend"; }
    std::string Shots() const { return directory_ + "/shots"; }
    std::string WaylandSocket() const { return directory_ + "/wayland-0"; }
    const KWinSetup& Setup() const { return setup_; }

    // `argv` run as the user in the session, with `env` on top; standard
    // error appended to `log` when given.
    std::vector<std::string> AsUser(
        const std::vector<std::string>& argv, const EnvChanges& env = {}, const std::string& log = "") const;
    CommandResult Run(const std::vector<std::string>& argv, const EnvChanges& env = {}) const;

    // The primary screen's physical pixels as KWin's ScreenShot2 gives them,
    // without the pointer.
    RgbPicture Picture() const;
    // The screen as the pattern window shows it: BusyPicture at the
    // output's physical size.
    RgbPicture Pattern() const;
    // Ends the pattern window: the screen goes black.
    void ClosePattern();

    // Lets programs outside Flatpak take screenshots through the portal, as
    // a user's kept "Allow" does: the portal then asks no more (its dialog
    // would wait for a hand that a test has not).
    void AllowPortalScreenshots() const;
    // Every org.freedesktop.Notifications.Notify call on the session bus so
    // far, as dbus-monitor prints them.
    std::string Notifications() const;

private:
    void Start();
    void StartTray();
    void End();

    KWinSetup setup_;
    std::string directory_;
    std::string busAddress_;
    pid_t kwinPid_ = -1;
    std::optional<ChildProcess> session_;
    std::optional<ChildProcess> pattern_;
    std::optional<ChildProcess> notifications_;
    std::optional<ChildProcess> trayWatcher_;
    std::optional<ChildProcess> trayHost_;
};

// Pointer and keys through KWin's org_kde_kwin_fake_input, held for the
// session's life. KWin offers the protocol only to a client whose
// executable it can read, so the client is a child process run as the
// session's user. Positions are physical pixels of the output; each step
// returns once KWin has handled it.
class FakeInput {
public:
    explicit FakeInput(const HeadlessKWin& kwin);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    void MoveTo(int x, int y);
    // `button` is a Linux input code: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
    void Press(std::uint32_t button);
    void Release(std::uint32_t button);
    // Press at `from`, moves through the middle to `to`, release there.
    void Drag(int fromX, int fromY, int toX, int toY, std::uint32_t button);
    // Presses the Linux key codes `keys` in order, then releases them in reverse.
    void Keys(const std::vector<std::uint32_t>& keys);

private:
    // Has the child send one request and waits until KWin has handled it.
    void Send(std::uint32_t request, std::int32_t first, std::int32_t second);

    int channel_ = -1;
    pid_t child_ = -1;
    int scale_ = 1;
};

} // namespace zorvend::test
