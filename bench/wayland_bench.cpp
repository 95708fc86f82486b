// What a user waits for on Wayland: Zorvend, native and through the portal, against grim + slurp + cjpeg in a headless sway.

// What a user waits for, Zorvend native on Wayland against grim + slurp +
// cjpeg (Debian's grim writes no JPEG; cjpeg encodes as Zorvend does), in a
// headless sway 1.7 (1920 x 1080) run by an unprivileged user, the two
// taking turns in the same run: from the trigger (the bound command, run as
// the compositor runs it: `zorvend --trigger`, or the peer's whole command
// line) until the sheet is on the screen, and from the release of a drag
// made at a hand's pace with one long-lived virtual pointer until the JPEG
// is complete on disk (1920 x 1080 and 800 x 600), as medians and ratios;
// plus Zorvend's resident memory and wake-ups at rest. The screen is watched
// through a screen copy of the bench's own, which sees a change in the frame
// that first shows it, and files through inotify. Then the same for Zorvend
// through the desktop portal (--platform portal, xdg-desktop-portal-wlr in a
// second session), against native: its trigger includes the portal's round
// trip for the frozen frame. Last, Zorvend's overlay and grab in this
// process on the same compositor, without the trip of the pointer's events
// through it: one move of a large drag until the new frame is painted and
// committed, until the compositor gets to the commit, and until a screen
// copy shows it (paced by the output's 60 Hz), the release to the file, as
// bench/overlay_bench measures on X11, and the grab, crop, encode and write
// alone, as bench/capture_bench measures on X11.
// Needs root.
// Run: build/bench/wayland_bench [runs, default 7]
#include "capture/bitmap.h"
#include "capture/capture_log.h"
#include "capture/held_picture.h"
#include "capture/screen_grab.h"
#include "core/file_name/shot_file_name.h"
#include "core/jpeg/jpeg_file.h"
#include "overlay/selection_overlay.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_output_files.h"
#include "platform/wayland/layer_overlay_window.h"
#include "platform/wayland/screencopy_source.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"
#include "support/child_process.h"
#include "support/fallback_locale.h"
#include "support/headless_sway.h"
#include "support/session_portal.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long TaskSum(pid_t pid, const std::string& field)
{
    long sum = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field + ":", 0) == 0)
                sum += std::stol(line.substr(field.size() + 1));
    }
    return sum;
}

// The process the user runs under setpriv and sh: the deepest descendant.
pid_t Deepest(pid_t pid)
{
    for (;;) {
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        pid_t child = 0;
        if (!(children >> child))
            return pid;
        pid = child;
    }
}

// The session's user, as a compositor runs a key binding's command: through
// `sh -c`, in `folder`, with the session's Wayland display and runtime
// directory. Returns the process id.
pid_t StartAsUser(const HeadlessSway& sway, const std::string& command, const std::string& folder)
{
    const passwd* user = getpwnam(HeadlessSway::kUser);
    if (!user)
        throw std::runtime_error("no session user");
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + sway.Directory(),
        "XDG_RUNTIME_DIR=" + sway.Directory(), "WAYLAND_DISPLAY=" + sway.WaylandSocket(), "LANG=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "sh", dashC = "-c", line = command;
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        execve("/bin/sh", argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot fork");
    return pid;
}

// Pixels of the session's first output as a frame the compositor renders
// shows them, through a screen copy of this process's own: a copy asked for
// is answered with the next frame, so a change is seen in the frame that
// first shows it, without starting a program.
class ScreenProbe {
public:
    explicit ScreenProbe(const HeadlessSway& sway)
    {
        setenv("WAYLAND_DISPLAY", sway.WaylandSocket().c_str(), 1);
        connection_.emplace();
        if (!connection_->Screencopy() || connection_->Outputs().empty())
            throw std::runtime_error("the compositor offers no screen copy");
    }

    // The pixel at (x, y) of the output, as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        struct Copy {
            std::uint32_t format = 0, width = 0, height = 0, stride = 0;
            bool described = false, ready = false, failed = false;
        } copy;
        static constexpr zwlr_screencopy_frame_v1_listener listener{
            .buffer =
                [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                    std::uint32_t height, std::uint32_t stride) {
                    auto& c = *static_cast<Copy*>(data);
                    c = Copy{format, width, height, stride};
                },
            .flags = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t) {},
            .ready = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                         std::uint32_t) { static_cast<Copy*>(data)->ready = true; },
            .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->failed = true; },
            .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t) {},
            .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
            .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->described = true; },
        };
        const Proxy<zwlr_screencopy_frame_v1> frame(zwlr_screencopy_manager_v1_capture_output_region(
            connection_->Screencopy(), 0, connection_->Outputs().front()->Handle.get(), x, y, 1, 1));
        zwlr_screencopy_frame_v1_add_listener(frame.get(), &listener, &copy);
        connection_->WaitUntil([&] { return copy.described || copy.failed; });
        if (copy.failed)
            throw std::runtime_error("the screen copy failed");
        const ShmBuffer pixels(connection_->Shm(), static_cast<std::int32_t>(copy.width),
            static_cast<std::int32_t>(copy.height), static_cast<std::int32_t>(copy.stride), copy.format);
        zwlr_screencopy_frame_v1_copy(frame.get(), pixels.Handle());
        connection_->WaitUntil([&] { return copy.ready || copy.failed; });
        if (copy.failed)
            throw std::runtime_error("the screen copy failed");
        // XRGB8888 and ARGB8888, as sway offers them.
        return *pixels.Row(0) & 0xFFFFFF;
    }

private:
    std::optional<WaylandConnection> connection_;
};

// New files closed after writing in a folder, by name.
class ClosedFiles {
public:
    explicit ClosedFiles(const std::string& folder) : watch_(inotify_init1(IN_CLOEXEC))
    {
        inotify_add_watch(watch_, folder.c_str(), IN_CLOSE_WRITE);
    }
    ~ClosedFiles() { close(watch_); }
    ClosedFiles(const ClosedFiles&) = delete;
    ClosedFiles& operator=(const ClosedFiles&) = delete;

    // Waits until a file whose name ends with `ending` has been closed
    // after writing; false after 20 s.
    bool WaitFor(const std::string& ending)
    {
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd ready{watch_, POLLIN, 0};
            if (poll(&ready, 1, 20000) != 1)
                return false;
            const ssize_t got = read(watch_, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len ? event->name : "";
                if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int watch_;
};

struct Figures {
    std::vector<double> shown, fileFull, fileSmall;
};

// The drags: (from, to) for a full-screen and an 800 x 600 selection.
constexpr int kFull[4] = {0, 0, 1920, 1080};
constexpr int kSmall[4] = {400, 200, 1200, 800};

// One screenshot as a user takes it: the trigger's command, run as the
// compositor runs a key binding, until the sheet is on the screen; a drag
// at a hand's pace (a 125 Hz mouse, the button let go 50 ms after the
// pointer stopped); from the release until the JPEG is complete on disk
// (closed after writing). The pointer is the session's one long-lived
// virtual pointer, as a hand's is one device.
void Capture(const HeadlessSway& sway, ScreenProbe& screen, VirtualPointer& pointer, const std::string& command,
    const int* drag, Figures& figures)
{
    const std::uint32_t untinted = screen.Pixel(40, 40);
    ClosedFiles files(sway.Shots());
    const auto start = Clock::now();
    const pid_t trigger = StartAsUser(sway, command, sway.Shots());
    const auto deadline = start + 20s;
    while (screen.Pixel(40, 40) == untinted)
        if (Clock::now() > deadline)
            throw std::runtime_error("no sheet after the trigger: " + command);
    figures.shown.push_back(Ms(Clock::now() - start));

    pointer.MoveTo(drag[0] + 1, drag[1] + 1);
    pointer.Press(BTN_LEFT);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        std::this_thread::sleep_for(8ms);
        pointer.MoveTo(drag[0] + 1 + (drag[2] - 2 - drag[0]) * step / kSteps,
            drag[1] + 1 + (drag[3] - 2 - drag[1]) * step / kSteps);
    }
    std::this_thread::sleep_for(50ms);
    const auto released = Clock::now();
    pointer.Release(BTN_LEFT);
    const bool written = files.WaitFor(".jpg");
    (drag == kFull ? figures.fileFull : figures.fileSmall).push_back(written ? Ms(Clock::now() - released) : -1);

    int status = 0;
    waitpid(trigger, &status, 0);
    while (screen.Pixel(40, 40) != untinted)
        if (Clock::now() > deadline)
            throw std::runtime_error("the sheet stays up: " + command);
    for (const auto& entry : fs::directory_iterator(sway.Shots()))
        fs::remove(entry.path());
}

void Report(const char* what, const std::vector<double>& zorvend, const std::vector<double>& other,
    const char* otherName = "grim+slurp+cjpeg")
{
    const double z = Median(zorvend), o = Median(other);
    std::printf("%-36s zorvend %7.1f ms   %s %7.1f ms   ratio %.2f\n", what, z, otherName, o, o > 0 ? z / o : 0.0);
}

// The peer: slurp's selection, grim's picture of it, encoded by cjpeg with
// the settings of Zorvend's files (Debian's grim writes no JPEG).
constexpr char kPeer[] =
    "grim -t ppm -g \"$(slurp)\" - | cjpeg -quality 100 -dct float -sample 2x2 -outfile shot.jpg";

// Zorvend through the desktop portal, in a session of its own with the
// portal of a wlroots desktop.
Figures MeasurePortal(int runs)
{
    HeadlessSway sway(ZORVEND_BINARY, {}, SessionTmp::Private);
    SessionPortal portal(sway, WlrootsPortalBackends());
    VirtualPointer pointer(sway);
    ScreenProbe screen(sway);
    ChildProcess program(
        sway.AsUser({"sh", "-c", "cd \"$0\" && exec \"$@\"", sway.Shots(), sway.Zorvend(), "--platform", "portal"}));
    WaitUntil([&] { return fs::exists(sway.Directory() + "/zorvend.socket"); }, 20s);
    Figures figures;
    for (int run = 0; run < runs; ++run)
        for (const int* drag : {kFull, kSmall})
            Capture(sway, screen, pointer, sway.Zorvend() + " --trigger", drag, figures);
    program.Stop(SIGTERM);
    return figures;
}

struct InProcessFigures {
    std::vector<double> moveHandled, moveReached, moveShown, fileFull, fileSmall, captureFull, captureSmall;
};

// Zorvend's overlay, grab and files in this process, connected to the
// session's compositor (root may use the user's socket).
InProcessFigures MeasureInProcess(const HeadlessSway& sway, int runs)
{
    setenv("WAYLAND_DISPLAY", sway.WaylandSocket().c_str(), 1);
    WaylandConnection connection;
    WaylandSeat seat(connection);
    LayerOverlayWindow window(connection, seat);
    ScreencopySource screen(connection, window);
    char shots[] = "/tmp/zorvend-wayland-bench-XXXXXX";
    if (!mkdtemp(shots))
        throw std::runtime_error("cannot make a directory");
    PosixOutputFiles files{std::string(shots)};
    FallbackLocale locale;
    NoAlternateCalendar calendar;
    PosixClock clock;
    ShotFileNamer namer{locale, calendar, clock};
    StandardErrorLog log;
    SelectionOverlay overlay(window, CaptureServices{screen, namer, files, log});
    window.Create(overlay);

    InProcessFigures figures;
    for (int run = 0; run < runs; ++run) {
        for (const int* drag : {kFull, kSmall}) {
            // As a trigger shows it: the frame out of the way.
            overlay.ResetFrame();
            overlay.SetVisible(true);
            window.PaintNow();
            overlay.MouseDown(MouseButton::Left, drag[0] + 1, drag[1] + 1);
            overlay.MouseMove((drag[0] + drag[2]) / 2, (drag[1] + drag[3]) / 2);
            window.PaintNow();
            if (drag == kFull) {
                // A few small moves first, so that every buffer has caught
                // up with the jump to the middle, as in a real drag.
                for (int step = 0; step < 4; ++step) {
                    overlay.MouseMove(1500 - step, 800 - step);
                    window.PaintNow();
                }
                // The screen up to date and no frame pending, as between
                // two pointer events of a slow hand.
                Bitmap corner(16, 16, PixelFormat::Bgrx8888);
                const auto settle = [&] {
                    screen.CopyRect(screen.PrimaryDisplay(), Rect{1500, 800, 16, 16}, corner);
                    connection.RoundTrip();
                };
                settle();
                // One more of a few pixels, as the pointer reports them:
                // painted and committed; then how long the compositor,
                // busy drawing the output, takes to get to the commit.
                auto start = Clock::now();
                overlay.MouseMove(1503 + run % 7, 802 + run % 5);
                connection.Flush();
                figures.moveHandled.push_back(Ms(Clock::now() - start));
                start = Clock::now();
                connection.RoundTrip();
                figures.moveReached.push_back(Ms(Clock::now() - start));
                settle();
                // And shown: until a copy of the screen around the new
                // corner holds it.
                start = Clock::now();
                overlay.MouseMove(1510 + run % 7, 808 + run % 5);
                window.PaintNow();
                screen.CopyRect(screen.PrimaryDisplay(), Rect{1500, 800, 16, 16}, corner);
                figures.moveShown.push_back(Ms(Clock::now() - start));
            }
            overlay.MouseMove(drag[2] - 1, drag[3] - 1);
            window.PaintNow();
            const auto start = Clock::now();
            overlay.MouseUp(MouseButton::Left, drag[2] - 1, drag[3] - 1);
            const double written = Ms(Clock::now() - start);
            const bool saved = !overlay.Visible() && !fs::is_empty(shots);
            (drag == kFull ? figures.fileFull : figures.fileSmall).push_back(saved ? written : -1);
            for (const auto& entry : fs::directory_iterator(shots))
                fs::remove(entry.path());
        }
    }
    // The grab, crop, encode and write alone, the sheet up and kept warm,
    // as bench/capture_bench measures the X11 grab.
    overlay.ResetFrame();
    overlay.SetVisible(true);
    window.PaintNow();
    const DisplayInfo display = screen.PrimaryDisplay();
    HeldPicture picture;
    ShotJpegEncoder encoder;
    for (int run = 0; run < runs; ++run) {
        for (const int* drag : {kFull, kSmall}) {
            const auto start = Clock::now();
            GrabScreenRegion(picture, GrabRect{drag[0], drag[1], drag[2] - drag[0], drag[3] - drag[1]}, screen, display);
            picture.SetHeight(drag[3] - drag[1]);
            picture.SetWidth(drag[2] - drag[0]);
            SaveJpegFile(encoder, picture.Image(), [] { return std::u16string(u"capture.jpg"); }, files);
            (drag == kFull ? figures.captureFull : figures.captureSmall).push_back(Ms(Clock::now() - start));
            fs::remove(fs::path(shots) / "capture.jpg");
        }
    }
    overlay.SetVisible(false);
    fs::remove_all(shots);
    return figures;
}

void Report(const char* what, const std::vector<double>& figures)
{
    std::printf("%-42s zorvend %8.2f ms (min %.2f, max %.2f)\n", what, Median(figures),
        *std::min_element(figures.begin(), figures.end()), *std::max_element(figures.begin(), figures.end()));
}

} // namespace
} // namespace zorvend::test

int main(int argc, char** argv)
{
    using namespace zorvend::test;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    std::string why;
    if (!HeadlessSway::Available(why)) {
        std::fprintf(stderr, "wayland_bench: %s\n", why.c_str());
        return 1;
    }
    HeadlessSway sway(ZORVEND_BINARY);
    VirtualPointer pointer(sway);
    ScreenProbe screen(sway);
    Figures zorvend, peer;

    ChildProcess program(sway.AsUser({"sh", "-c", "cd \"$0\" && exec \"$@\"", sway.Shots(), sway.Zorvend()}));
    WaitUntil([&] { return fs::exists(sway.Directory() + "/zorvend.socket"); }, 20s);
    std::this_thread::sleep_for(1s);
    const pid_t pid = Deepest(program.Pid());
    long rssKb = 0;
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                rssKb = std::stol(line.substr(6));
    }
    const long before = TaskSum(pid, "voluntary_ctxt_switches") + TaskSum(pid, "nonvoluntary_ctxt_switches");
    std::this_thread::sleep_for(5s);
    const long after = TaskSum(pid, "voluntary_ctxt_switches") + TaskSum(pid, "nonvoluntary_ctxt_switches");

    // Zorvend and the peer take turns, so that the machine's load weighs on
    // both alike.
    double load[3] = {};
    getloadavg(load, 3);
    for (int run = 0; run < runs; ++run)
        for (const int* drag : {kFull, kSmall}) {
            Capture(sway, screen, pointer, sway.Zorvend() + " --trigger", drag, zorvend);
            Capture(sway, screen, pointer, kPeer, drag, peer);
        }
    double loadAfter[3] = {};
    getloadavg(loadAfter, 3);
    std::printf("headless sway 1.7, 1920x1080, pixman; medians of %d runs; load average %.1f before, %.1f after\n",
        runs, load[0], loadAfter[0]);
    Report("trigger -> sheet on the screen", zorvend.shown, peer.shown);
    Report("release -> JPEG on disk, 1920x1080", zorvend.fileFull, peer.fileFull);
    Report("release -> JPEG on disk, 800x600", zorvend.fileSmall, peer.fileSmall);
    std::printf("zorvend at rest: resident %ld kB, %ld wake-ups in 5 s\n", rssKb, after - before);
    program.Stop(SIGTERM);

    const Figures portal = MeasurePortal(runs);
    std::printf("through the desktop portal (xdg-desktop-portal-wlr), against native\n");
    Report("trigger -> frozen sheet on the screen", portal.shown, zorvend.shown, "native");
    Report("release -> JPEG on disk, 1920x1080", portal.fileFull, zorvend.fileFull, "native");
    Report("release -> JPEG on disk, 800x600", portal.fileSmall, zorvend.fileSmall, "native");

    const InProcessFigures inProcess = MeasureInProcess(sway, std::max(runs, 20));
    std::printf("in this process, native, on the same compositor; medians of %d runs\n", std::max(runs, 20));
    Report("one move of a large drag -> committed", inProcess.moveHandled);
    Report("  then the compositor -> reaches it", inProcess.moveReached);
    Report("one move of a large drag -> in a copy", inProcess.moveShown);
    Report("release -> file, 1920x1080", inProcess.fileFull);
    Report("release -> file, 800x600", inProcess.fileSmall);
    Report("grab, crop, encode, write, 1920x1080", inProcess.captureFull);
    Report("grab, crop, encode, write, 800x600", inProcess.captureSmall);
    return 0;
}
