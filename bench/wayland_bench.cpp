// Zorvend on Wayland, native and through the portal, against grim + slurp in a headless sway.

// Zorvend native on Wayland against grim + slurp, driven the same way, in a
// headless sway 1.7 (1920 x 1080) run by an unprivileged user: the trigger
// to the sheet on the screen, one pointer move of a large drag to the screen,
// and the release to the file written (1920 x 1080 and 800 x 600), as
// medians of several runs and as ratios; plus Zorvend's resident memory and
// wake-ups at rest. Then the same for Zorvend through the desktop portal
// (--platform portal, xdg-desktop-portal-wlr in a second session), against
// native: its trigger includes the portal's round trip for the frozen
// frame. Debian's grim has no JPEG writer: it writes PPM. The
// screen is read with grim, so "on the screen" times
// include one grim run (about as long for both programs). Last, Zorvend's
// overlay and grab in this process on the same compositor, without the
// trip of the pointer's events through it: one move of a large drag until
// the new frame is painted and committed, until the compositor gets to the
// commit, and until a screen copy shows it (paced by the output's 60 Hz),
// the release to the file, as bench/overlay_bench measures
// on X11, and the grab, crop, encode and write alone, as bench/capture_bench
// measures on X11.
// Needs root.
// Run: build/bench/wayland_bench [runs, default 5]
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
#include <functional>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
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

// Time from `act` to the first file closed after writing in `folder`.
double UntilFileWritten(const std::string& folder, const std::function<void()>& act)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE);
    const auto start = Clock::now();
    act();
    pollfd ready{watch, POLLIN, 0};
    const bool written = poll(&ready, 1, 20000) == 1;
    const auto end = Clock::now();
    close(watch);
    return written ? Ms(end - start) : -1;
}

struct Figures {
    std::vector<double> shown, moved, fileFull, fileSmall;
};

// The drags: (from, to) for a full-screen and an 800 x 600 selection.
constexpr int kFull[4] = {0, 0, 1920, 1080};
constexpr int kSmall[4] = {400, 200, 1200, 800};

void Measure(HeadlessSway& sway, VirtualPointer& pointer, const RgbPicture& probe, const std::function<void()>& begin,
    Figures& figures)
{
    const auto tinted = [&] { return sway.Region(40, 40, 1, 1).rgb != probe.rgb; };
    for (const int* drag : {kFull, kSmall}) {
        for (const auto& entry : fs::directory_iterator(sway.Shots()))
            fs::remove(entry.path());
        const auto start = Clock::now();
        begin();
        if (!WaitUntil(tinted, 20s))
            return;
        if (drag == kFull)
            figures.shown.push_back(Ms(Clock::now() - start));
        pointer.MoveTo(drag[0] + 1, drag[1] + 1);
        pointer.Press(BTN_LEFT);
        pointer.MoveTo((drag[0] + drag[2]) / 2, (drag[1] + drag[3]) / 2);
        if (drag == kFull) {
            // One move of the large drag, until the screen shows it.
            const RgbPicture before = sway.Region(1400, 700, 1, 1);
            const auto moved = Clock::now();
            pointer.MoveTo(1500, 800);
            if (WaitUntil([&] { return sway.Region(1400, 700, 1, 1).rgb != before.rgb; }, 20s))
                figures.moved.push_back(Ms(Clock::now() - moved));
        }
        pointer.MoveTo(drag[2] - 1, drag[3] - 1);
        const double written = UntilFileWritten(sway.Shots(), [&] { pointer.Release(BTN_LEFT); });
        (drag == kFull ? figures.fileFull : figures.fileSmall).push_back(written);
        WaitUntil([&] { return !tinted(); }, 20s);
    }
}

void Report(const char* what, const std::vector<double>& zorvend, const std::vector<double>& other,
    const char* otherName = "grim+slurp")
{
    const double z = Median(zorvend), o = Median(other);
    std::printf("%-42s zorvend %8.1f ms   %s %8.1f ms   ratio %.2f\n", what, z, otherName, o, o > 0 ? z / o : 0.0);
}

// Zorvend through the desktop portal, in a session of its own with the
// portal of a wlroots desktop.
Figures MeasurePortal(int runs)
{
    HeadlessSway sway(ZORVEND_BINARY, {}, SessionTmp::Private);
    SessionPortal portal(sway, WlrootsPortalBackends());
    VirtualPointer pointer(sway);
    const RgbPicture probe = sway.Region(40, 40, 1, 1);
    ChildProcess program(
        sway.AsUser({"sh", "-c", "cd \"$0\" && exec \"$@\"", sway.Shots(), sway.Zorvend(), "--platform", "portal"}));
    WaitUntil([&] { return fs::exists(sway.Directory() + "/zorvend.socket"); }, 20s);
    Figures figures;
    for (int run = 0; run < runs; ++run)
        Measure(
            sway, pointer, probe,
            [&] {
                sway.Run({sway.Zorvend(), "--trigger"});
            },
            figures);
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string why;
    if (!HeadlessSway::Available(why)) {
        std::fprintf(stderr, "wayland_bench: %s\n", why.c_str());
        return 1;
    }
    HeadlessSway sway(ZORVEND_BINARY);
    VirtualPointer pointer(sway);
    const RgbPicture probe = sway.Region(40, 40, 1, 1);
    Figures zorvend, grim;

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

    for (int run = 0; run < runs; ++run) {
        // After a capture one trigger starts a selection.
        Measure(
            sway, pointer, probe,
            [&] {
                sway.Run({sway.Zorvend(), "--trigger"});
            },
            zorvend);
        Measure(
            sway, pointer, probe,
            [&] {
                static std::optional<ChildProcess> shot;
                shot.emplace(
                    sway.AsUser({"sh", "-c", "cd \"$0\" && grim -t ppm -g \"$(slurp)\" shot.ppm", sway.Shots()}));
            },
            grim);
    }
    std::printf("headless sway 1.7, 1920x1080, pixman; medians of %d runs\n", runs);
    Report("trigger -> sheet on the screen", zorvend.shown, grim.shown);
    Report("one move of a large drag -> on the screen", zorvend.moved, grim.moved);
    Report("release -> file, 1920x1080", zorvend.fileFull, grim.fileFull);
    Report("release -> file, 800x600", zorvend.fileSmall, grim.fileSmall);
    std::printf("zorvend at rest: resident %ld kB, %ld wake-ups in 5 s\n", rssKb, after - before);
    program.Stop(SIGTERM);

    const Figures portal = MeasurePortal(runs);
    std::printf("through the desktop portal (xdg-desktop-portal-wlr), against native\n");
    Report("trigger -> frozen sheet on the screen", portal.shown, zorvend.shown, "native");
    Report("release -> file, 1920x1080", portal.fileFull, zorvend.fileFull, "native");
    Report("release -> file, 800x600", portal.fileSmall, zorvend.fileSmall, "native");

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
