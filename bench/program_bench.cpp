// The running program's costs, measured on a private Xvfb with trayer:
// start-up to the icon docked, resident memory and wake-ups at rest, Alt+P
// to the overlay on the screen, and resident memory at rest after a 700 x 550
// capture (which holds its picture). Prints medians of several runs.
// Run: build/bench/program_bench [runs, default 7]
#include "support/child_process.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace zorvend::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Turns a steady_clock span into fractional milliseconds, so sub-millisecond differences survive
// in the printed figures.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    // Sorts a copy, so the caller's samples keep their order; with an even count it takes the
    // upper of the two middle values, e.g. the third of four.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A field of /proc/PID/task/*/status summed over the threads.
long TaskSum(pid_t pid, const std::string& field)
{
    long sum = 0;
    // Context-switch counts are kept per thread, so each thread's status file is read and the
    // matching lines are added up to get the whole process.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        // The prefix test with the colon keeps one field from matching a longer name; stol skips
        // the tab after the colon, so "voluntary_ctxt_switches:\t12" adds 12.
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field + ":", 0) == 0)
                sum += std::stol(line.substr(field.size() + 1));
    }
    return sum;
}

long RssKb(pid_t pid)
{
    // VmRSS is given in kB; substr(6) drops "VmRSS:" and stol skips the spacing. The function
    // returns -1 when no such line is read.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool Docked(XDisplay& x)
{
    // The icon counts as docked only once a mapped window with instance "zorvend" has been
    // reparented away from the root, which is where the tray takes it.
    for (const XWindow& w : x.Windows())
        if (w.instance == "zorvend" && w.parent != x.Root() && w.mapped)
            return true;
    return false;
}

// The root's pixel at (x, y) as 0xRRGGBB, read straight from the server.
std::uint32_t Pixel(xcb_connection_t* c, xcb_window_t root, int x, int y)
{
    // A 1x1 Z-pixmap read of all planes; a failed reply gives 0, which is black and never matches
    // the white being waited for.
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr);
    if (!reply)
        return 0;
    std::uint32_t pixel = 0;
    std::copy_n(xcb_get_image_data(reply), std::min(4, xcb_get_image_data_length(reply)),
                reinterpret_cast<std::uint8_t*>(&pixel));
    std::free(reply);
    return pixel & 0xffffff;
}

template <typename Condition>
bool Spin(Condition condition, std::chrono::milliseconds timeout = 5000ms)
{
    // Polls with no sleep, and checks the condition at least once before the deadline can end it.
    const auto end = Clock::now() + timeout;
    while (!condition())
        if (Clock::now() > end)
            return false;
    return true;
}

int Run(int runs)
{
    Xvfb xvfb("1280x800x24");
    XDisplay x(xvfb.Display());
    ChildProcess trayer({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                        xvfb.Environment());
    // Gives trayer a head start before the first program is launched into its tray.
    std::this_thread::sleep_for(500ms);

    // Screenshots go to a directory of their own.
    char shots[] = "/tmp/zorvend-bench-XXXXXX";
    if (!mkdtemp(shots)) {
        std::perror("mkdtemp");
        return 1;
    }
    const auto shotWritten = [&] { return !std::filesystem::is_empty(shots); };

    std::vector<double> startup, paint, rss, wakeups, rssAfterCapture;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        // exec replaces the shell, so zorvend.Pid() names the program itself and the /proc reads
        // measure it; the cd makes its screenshots land in the watched directory.
        ChildProcess zorvend({"sh", "-c", std::string("cd '") + shots + "' && exec '" ZORVEND_BINARY "'"},
                             xvfb.Environment());
        if (!Spin([&] { return Docked(x); })) {
            std::fprintf(stderr, "the icon did not dock\n");
            return 1;
        }
        startup.push_back(Ms(Clock::now() - t0));

        // At rest: the start-up overlay is gone and nothing is pending.
        std::this_thread::sleep_for(1s);
        rss.push_back(RssKb(zorvend.Pid()) / 1024.0);
        const long before = TaskSum(zorvend.Pid(), "voluntary_ctxt_switches") +
                            TaskSum(zorvend.Pid(), "nonvoluntary_ctxt_switches");
        std::this_thread::sleep_for(10s);
        const long after = TaskSum(zorvend.Pid(), "voluntary_ctxt_switches") +
                           TaskSum(zorvend.Pid(), "nonvoluntary_ctxt_switches");
        // Switches over the 10 s window divided by 10: e.g. 35 switches give 3.5 wake-ups per
        // second.
        wakeups.push_back((after - before) / 10.0);

        // Alt+P (through a spawned xdotool, whose own start is included) to
        // the overlay's white on the screen, away from the crosshair.
        int screen = 0;
        xcb_connection_t* c = xcb_connect(xvfb.Display().c_str(), &screen);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Five presses per run, so paint ends up with 5 × runs samples; each press is followed by
        // a second Alt+P that hides the overlay again before the next.
        for (int press = 0; press < 5; ++press) {
            const auto k0 = Clock::now();
            RunCommand({"xdotool", "key", "alt+p"}, xvfb.Environment());
            if (!Spin([&] { return Pixel(c, root, 40, 400) == 0xffffff; })) {
                std::fprintf(stderr, "the overlay did not come up\n");
                return 1;
            }
            paint.push_back(Ms(Clock::now() - k0));
            RunCommand({"xdotool", "key", "alt+p"}, xvfb.Environment());
            Spin([&] { return Pixel(c, root, 40, 400) != 0xffffff; });
        }

        RunCommand({"xdotool", "key", "alt+p"}, xvfb.Environment());
        Spin([&] { return Pixel(c, root, 40, 400) == 0xffffff; });
        // Raises the overlay, then drags from (200, 150) to (900, 700), the 700 x 550 selection
        // named in the output.
        RunCommand({"xdotool", "mousemove", "200", "150", "mousedown", "1", "mousemove", "900", "700", "mouseup", "1"},
                   xvfb.Environment());
        if (!Spin(shotWritten)) {
            std::fprintf(stderr, "the capture wrote no file\n");
            return 1;
        }
        std::this_thread::sleep_for(1s);
        rssAfterCapture.push_back(RssKb(zorvend.Pid()) / 1024.0);
        // Emptying the directory lets the next run's shotWritten wait for a new file, and lets the
        // final remove of the directory succeed.
        for (const auto& shot : std::filesystem::directory_iterator(shots))
            std::filesystem::remove(shot.path());
        xcb_disconnect(c);
        zorvend.Stop(SIGTERM);
    }

    std::vector<double> xdotool;
    // A harmless key timed ten times gives xdotool's own start-up cost, printed beside the Alt+P
    // figure.
    for (int i = 0; i < 10; ++i) {
        const auto t0 = Clock::now();
        RunCommand({"xdotool", "key", "shift"}, xvfb.Environment());
        xdotool.push_back(Ms(Clock::now() - t0));
    }

    std::printf("runs: %d (medians)\n", runs);
    std::printf("start-up to icon docked:      %6.1f ms\n", Median(startup));
    std::printf("resident memory at rest:      %6.1f MB\n", Median(rss));
    std::printf("wake-ups at rest (10 s):      %6.1f per second\n", Median(wakeups));
    std::printf("Alt+P to overlay on screen:   %6.1f ms (of which xdotool itself %.1f ms)\n", Median(paint),
                Median(xdotool));
    std::printf("resident memory after a capture: %6.1f MB\n", Median(rssAfterCapture));
    std::filesystem::remove(shots);
    return 0;
}

} // namespace
} // namespace zorvend::test

int main(int argc, char** argv)
{
    return zorvend::test::Run(argc > 1 ? std::atoi(argv[1]) : 7);
}
