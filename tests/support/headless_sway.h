// A headless sway session of a test's own, run by an unprivileged user; PPM pictures of it.

#pragma once

#include "support/child_process.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

// A picture as packed 8-bit red, green, blue rows.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // The part (x, y, w, h) of it.
    RgbPicture Crop(int x, int y, int w, int h) const;
};

// A file's bytes; none when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// A binary PPM picture (P6) and back.
void WritePpm(const std::string& path, const RgbPicture& picture);
RgbPicture ReadPpm(const std::string& bytes);

// How a session's first output looks.
struct SwayOutput {
    std::string mode = "1920x1080";
    std::string scale = "1";
    // As sway names it: normal, 90, 180, 270, flipped, flipped-90, ...
    std::string transform = "normal";
};

// Whether a session sees the machine's /tmp or has one of its own (a mount
// namespace with a tmpfs there), for programs that write fixed names in it.
enum class SessionTmp { Shared, Private };

// A headless sway 1.7 session of its own, for the Wayland tests: run by an
// unprivileged user (sway refuses root) inside its own D-Bus session, with
// pixman rendering, swaybar (the tray host, a StatusNotifier watcher),
// swaybg showing a busy picture, and Mod1+p bound to `zorvend --trigger`.
// Its runtime directory is private to it, so sessions run side by side.
// Stopped by process id when the object goes away.
class HeadlessSway {
public:
    // The user the sessions run as; made when missing (needs root).
    static constexpr char kUser[] = "zorvend-wltest";

    // `zorvend` is copied into the session's directory, where the user can
    // run it whatever the permissions of the build tree.
    HeadlessSway(const std::string& zorvend, const SwayOutput& output = {}, SessionTmp tmp = SessionTmp::Shared);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // Whether this machine can run the session: root, with sway installed.
    static bool Available(std::string& why);

    // The session's runtime and home directory, owned by the user.
    const std::string& Directory() const { return directory_; }
    // The copy of zorvend the user runs.
    std::string Zorvend() const { return directory_ + "/bin/zorvend"; }
    // A directory of the user's for screenshots.
    std::string Shots() const { return directory_ + "/shots"; }

    // Makes `path` the session user's, making the user first when missing.
    static void GiveToUser(const std::string& path);
    // `argv` run as the session user with only the session's `variables`
    // ("NAME=value"), this process's sanitizer settings and `env`; standard
    // error is appended to `log` when given. Each headless desktop's AsUser.
    static std::vector<std::string> AsSessionUser(const std::vector<std::string>& variables,
        const std::vector<std::string>& argv, const EnvChanges& env, const std::string& log);

    // `argv` run as the user in the session (its Wayland display, bus and
    // sway socket, and its /tmp), with `env` on top; standard error is
    // appended to `log` when given.
    std::vector<std::string> AsUser(
        const std::vector<std::string>& argv, const EnvChanges& env = {}, const std::string& log = "") const;
    CommandResult Run(const std::vector<std::string>& argv, const EnvChanges& env = {}) const;

    // A second 1920 x 1080 output, HEADLESS-2, right of the first one
    // (which must be 1920 logical units wide), with the same wallpaper.
    void AddOutput() const;

    // Ends swaybar (the tray host and its StatusNotifier watcher) by its
    // process id, then has sway start it again as at the session's start.
    void RestartBar() const;
    // Kills sway at once, as a crash does; the session ends with it.
    void KillCompositor();

    // swaymsg with `args`; its output.
    std::string Msg(const std::vector<std::string>& args) const;
    // The outputs' physical pixels, as grim takes them without the pointer.
    RgbPicture Picture(const std::string& output = "HEADLESS-1") const;
    // The pixels of (x, y, w, h) in logical units of the whole desktop.
    RgbPicture Region(int x, int y, int w, int h) const;
    // Presses and releases Mod1+p through a virtual keyboard; true once the
    // trigger it runs has been answered. Zorvend answers a trigger only
    // from its event loop, after the overlay it shows at start.
    [[nodiscard]] bool PressAltP() const;
    // The names on the session bus.
    std::vector<std::string> BusNames() const;
    // The command that lists them, and the names in what it prints.
    static inline const std::vector<std::string> kListBusNames{"dbus-send", "--session", "--print-reply",
        "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"};
    static std::vector<std::string> BusNamesIn(const std::string& reply);
    // The compositor's socket, by its full path.
    std::string WaylandSocket() const { return directory_ + "/" + waylandDisplay_; }

private:
    // Waits until sway has said where it listens and shows its wallpaper.
    void WaitUntilUp();
    // Ends the session and removes its directory.
    void End();
    // Waits until the output at `left` of the desktop shows the wallpaper.
    void WaitForWallpaper(int left) const;

    std::string directory_;
    std::string waylandDisplay_;
    std::string swaySocket_;
    std::string busAddress_;
    pid_t swayPid_ = -1;
    SessionTmp tmp_;
    std::optional<ChildProcess> session_;
};

// A pointer of its own in a session, held for the session's life (sway
// mislays pointer focus when virtual devices come and go under a hidden
// pointer). Positions are physical pixels of one output as it shows them
// (turned where the output is); each step returns once sway has handled it.
class VirtualPointer {
public:
    VirtualPointer(const HeadlessSway& sway, const std::string& output = "HEADLESS-1");
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    void MoveTo(int x, int y);
    // `button` is a Linux input code: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
    void Press(std::uint32_t button);
    void Release(std::uint32_t button);
    // Releases and moves on to (x, y) at once, as a hand that does not stop:
    // the compositor gets both before this returns.
    void ReleaseAndMoveOn(std::uint32_t button, int x, int y);
    // Press at `from`, moves through the middle to `to`, release there.
    void Drag(int fromX, int fromY, int toX, int toY, std::uint32_t button);

private:
    struct Wayland;
    std::unique_ptr<Wayland> wayland_;
};

} // namespace zorvend::test
