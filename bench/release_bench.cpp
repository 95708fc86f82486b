// From a drag's release to the file on disk: the real program against scrot -s and maim -s.

// The time from the release of a drag to a complete file on disk, for the
// real program against `scrot -s` and `maim -s` doing the same drag in the
// same run: a private 1920 x 1080 Xvfb over a real client window that shows
// a busy picture (the late painter, repainting at once on Expose), without
// a compositor and with xcompmgr, for a full-screen and an 800 x 600 drag.
// The drag goes through XTest; the clock starts as the release is sent and
// stops when the file is closed after writing (inotify). Prints medians and
// the ratios to the faster of the two peers.
//
// Run: build/bench/release_bench [--runs N] [--zorvend NAME=PATH]...
// Each --zorvend adds a build of the program (say, an older commit's) to the
// comparison, beside this tree's own.
#include "support/child_process.h"
#include "support/visual_colour.h"
#include "support/x_input.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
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

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Drag {
    const char* name;
    int x1, y1, x2, y2;
};
// From corner to corner, and 800 x 600 off the crosshair and the frame's
// resting place.
const Drag kDrags[] = {{"full screen", 0, 0, kWidth - 1, kHeight - 1}, {"800x600", 200, 150, 1000, 750}};

// A private desktop, its screenshots directory watched for closed files.
class Desktop {
public:
    explicit Desktop(bool composited)
        : server_(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"), input_(server_.Display())
    {
        int screen = 0;
        c_ = xcb_connect(server_.Display().c_str(), &screen);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        if (composited) {
            compositor_.emplace(std::vector<std::string>{"xcompmgr"}, server_.Environment());
            WaitUntil([&] { return CompositorOwned(); });
        }
        painter_.emplace(std::vector<std::string>{ZORVEND_LATE_PAINTER, "--delay", "0"}, server_.Environment());
        WaitUntil([&] { return Pixel(300, 200) == BusyScreen(300, 200); });
        char dir[] = "/tmp/zorvend-release-bench-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        shots_ = dir;
        watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch_, dir, IN_CLOSE_WRITE);
    }

    ~Desktop()
    {
        close(watch_);
        xcb_disconnect(c_);
        std::error_code ignored;
        fs::remove_all(shots_, ignored);
    }

    const Xvfb& Server() const { return server_; }
    const fs::path& Shots() const { return shots_; }
    XInput& Input() { return input_; }

    std::uint32_t Pixel(int x, int y)
    {
        auto* reply =
            xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x, y, 1, 1, ~0u), nullptr);
        std::uint32_t pixel = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        std::free(reply);
        return pixel & 0xFFFFFF;
    }

    // Whether another client holds the pointer grab, as a selecting tool
    // does: a grab of our own would fail. One that succeeds is let go at once.
    bool PointerGrabbed()
    {
        auto* reply = xcb_grab_pointer_reply(c_,
            xcb_grab_pointer(c_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                XCB_CURRENT_TIME),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
            xcb_flush(c_);
        }
        std::free(reply);
        return held;
    }

    // Drags with the left button and times the release to the first
    // screenshot file closed after writing; nullopt when none came or it is
    // not a whole JPEG file.
    std::optional<double> TimedDrag(const Drag& d)
    {
        input_.MoveTo(d.x1, d.y1);
        input_.Press(1);
        input_.MoveTo(d.x2, d.y2);
        // The move's paint done, as when a hand stops before letting go.
        std::this_thread::sleep_for(150ms);
        Drain();
        const auto released = Clock::now();
        input_.Release(1);
        const auto file = WaitClosed(10s);
        if (!file)
            return std::nullopt;
        const double ms = Ms(file->second - released);
        std::ifstream in(file->first, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        fs::remove(file->first);
        if (bytes.size() < 4 || bytes.compare(0, 2, "\xFF\xD8") != 0 || bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") != 0)
            return std::nullopt;
        return ms;
    }

private:
    bool CompositorOwned()
    {
        auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 13, "_NET_WM_CM_S0"), nullptr);
        auto* owner = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return owned;
    }

    void Drain()
    {
        char buffer[4096];
        while (read(watch_, buffer, sizeof buffer) > 0) {
        }
    }

    std::optional<std::pair<fs::path, Clock::time_point>> WaitClosed(Clock::duration timeout)
    {
        const auto end = Clock::now() + timeout;
        alignas(inotify_event) char buffer[4096];
        while (Clock::now() < end) {
            pollfd p{watch_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const auto now = Clock::now();
            const ssize_t length = read(watch_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len && fs::path(event->name).extension() == ".jpg")
                    return std::pair(shots_ / event->name, now);
            }
        }
        return std::nullopt;
    }

    Xvfb server_;
    XInput input_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::optional<ChildProcess> compositor_;
    std::optional<ChildProcess> painter_;
    fs::path shots_;
    int watch_ = -1;
};

// One build of Zorvend, running on the desktop for all its drags.
std::vector<std::vector<double>> TimeZorvend(Desktop& desktop, const std::string& binary, int runs)
{
    ChildProcess zorvend({"sh", "-c", "cd \"$0\" && exec \"$1\"", desktop.Shots().string(), binary},
        desktop.Server().Environment());
    XDisplay x(desktop.Server().Display());
    const auto overlayUp = [&] {
        for (const XWindow& w : x.Windows())
            if (w.name == "Form4" && w.mapped)
                return true;
        return false;
    };
    // The start-up overlay comes and goes with the first tick.
    WaitUntil([&] { return x.Find("zorvend", [](const XWindow& w) { return w.name == "Form4"; }).has_value(); });
    WaitUntil([&] { return !overlayUp(); });
    std::vector<std::vector<double>> times(std::size(kDrags));
    for (int run = 0; run < runs; ++run) {
        for (std::size_t d = 0; d < std::size(kDrags); ++d) {
            Xdotool(desktop.Server(), {"key", "alt+p"});
            // Up and painted: its sheet covers the picture's corner.
            if (!WaitUntil([&] { return overlayUp() && desktop.Pixel(40, 400) != BusyScreen(40, 400); })) {
                std::fprintf(stderr, "%s: the overlay did not come up\n", binary.c_str());
                continue;
            }
            std::this_thread::sleep_for(150ms);
            if (const auto ms = desktop.TimedDrag(kDrags[d]))
                times[d].push_back(*ms);
            else
                std::fprintf(stderr, "%s: no whole file after the release\n", binary.c_str());
            WaitUntil([&] { return !overlayUp(); });
        }
    }
    return times;
}

// A peer that selects with the pointer, started afresh for each drag.
std::vector<std::vector<double>> TimePeer(Desktop& desktop, const std::vector<std::string>& command, int runs)
{
    std::vector<std::vector<double>> times(std::size(kDrags));
    for (int run = 0; run < runs; ++run) {
        for (std::size_t d = 0; d < std::size(kDrags); ++d) {
            std::vector<std::string> argv = command;
            argv.push_back((desktop.Shots() / "peer.jpg").string());
            ChildProcess peer(argv, desktop.Server().Environment());
            // Selecting once it holds the pointer.
            if (!WaitUntil([&] { return desktop.PointerGrabbed(); })) {
                std::fprintf(stderr, "%s did not take the pointer\n", command[0].c_str());
                continue;
            }
            std::this_thread::sleep_for(150ms);
            if (const auto ms = desktop.TimedDrag(kDrags[d]))
                times[d].push_back(*ms);
            else
                std::fprintf(stderr, "%s: no whole file after the release\n", command[0].c_str());
            peer.Wait(5s);
        }
    }
    return times;
}

int Run(int runs, const std::vector<std::pair<std::string, std::string>>& builds)
{
    std::printf("release -> whole file, medians of %d drags each (ms)\n", runs);
    for (const bool composited : {false, true}) {
        Desktop desktop(composited);
        std::map<std::string, std::vector<std::vector<double>>> results;
        std::vector<std::string> order;
        for (const auto& [name, binary] : builds) {
            results[name] = TimeZorvend(desktop, binary, runs);
            order.push_back(name);
        }
        results["scrot -s"] = TimePeer(desktop, {"scrot", "-s", "-o", "-q", "100"}, runs);
        results["maim -s"] = TimePeer(desktop, {"maim", "-s", "-u", "-f", "jpg", "-m", "10"}, runs);
        std::printf("\n%s\n", composited ? "with xcompmgr" : "without a compositor");
        std::printf("%-22s", "");
        for (const Drag& d : kDrags)
            std::printf(" %12s %9s", d.name, "/peer");
        std::printf("\n");
        for (const std::string& name : {std::string("scrot -s"), std::string("maim -s")})
            order.push_back(name);
        for (const std::string& name : order) {
            std::printf("%-22s", name.c_str());
            for (std::size_t d = 0; d < std::size(kDrags); ++d) {
                const double peer = std::min(Median(results["scrot -s"][d]), Median(results["maim -s"][d]));
                const double own = Median(results[name][d]);
                std::printf(" %9.1f ms %8.2fx", own, peer > 0 ? own / peer : 0.0);
            }
            std::printf("   (%zu/%zu drags)\n", results[name][0].size(), results[name][1].size());
        }
    }
    return 0;
}

} // namespace
} // namespace zorvend::test

int main(int argc, char** argv)
{
    int runs = 9;
    std::vector<std::pair<std::string, std::string>> builds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--zorvend" && i + 1 < argc) {
            const std::string value = argv[++i];
            const auto equals = value.find('=');
            if (equals == std::string::npos) {
                std::fprintf(stderr, "--zorvend wants NAME=PATH\n");
                return 2;
            }
            builds.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            std::fprintf(stderr, "usage: release_bench [--runs N] [--zorvend NAME=PATH]...\n");
            return 2;
        }
    }
    builds.emplace_back("zorvend", ZORVEND_BINARY);
    return zorvend::test::Run(runs, builds);
}
