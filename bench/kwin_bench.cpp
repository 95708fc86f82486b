// Zorvend on KDE Plasma's KWin: the trigger to the frozen sheet on the screen, against KWin's own picture of it.

// In a headless KWin 5.27 (kwin_wayland --virtual, 1920 x 1080, scale 1) run
// by an unprivileged user, with a full-screen window of a busy pattern as the
// screen and Zorvend granted ScreenShot2 by its desktop entry: the time from
// running `zorvend --trigger` until KWin's own picture shows the sheet, as
// medians of several runs. The eye is kwin_picture --watch, which asks KWin
// for one pixel over and over, each answer on KWin's next frame (about
// 17 ms at the virtual output's 60 Hz), so a figure is late by up to one
// frame. The peer: KWin's own picture of the whole screen (ScreenShot2
// CaptureScreen, raw pixels read to their end) taken by a process already
// running, the part of the trigger Zorvend must wait for.
// Needs root.
// Run: build/bench/kwin_bench [runs, default 9]
#include "support/child_process.h"
#include "support/headless_kwin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pixel away from the crosshair and the frame's reset place.
constexpr int kProbeX = 40;
constexpr int kProbeY = 40;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// KWin's picture at the probe, watched from before `act` until it changes:
// the milliseconds from `act` to the first answer of KWin's that showed the
// change.
double UntilProbeChanges(const HeadlessKWin& kwin, const std::function<void()>& act)
{
    const std::string seen = kwin.Directory() + "/probe.out";
    fs::remove(seen);
    ChildProcess watch(kwin.AsUser({"sh", "-c", "exec \"$0\" --watch \"$1\" \"$2\" > \"$3\"",
        kwin.Directory() + "/kwin_picture", std::to_string(kProbeX), std::to_string(kProbeY), seen}));
    if (!WaitUntil([&] { return ReadFile(seen) == "ready\n" || !watch.Running(); }, 30s) || !watch.Running())
        throw std::runtime_error("KWin gives the probe no pixel");
    const long long start = MonotonicNs();
    act();
    if (watch.Wait(30s) != 0)
        throw std::runtime_error("the probe's pixel did not change");
    return double(std::stoll(ReadFile(seen).substr(6)) - start) / 1e6;
}

// KWin's own picture of the whole screen through Zorvend's KWin route, in
// a process already started: the request, the pipe read to its end and
// the picture in memory.
double ScreenPictureAlone(const HeadlessKWin& kwin)
{
    const CommandResult taken = kwin.Run({kwin.Directory() + "/kwin_picture", "--time"});
    if (taken.exitCode != 0)
        throw std::runtime_error("KWin gave no picture of the screen");
    // Its last line: the session's services may write before it.
    std::string output = taken.output;
    output.erase(output.find_last_not_of('\n') + 1);
    const std::string last = output.substr(output.find_last_of('\n') + 1);
    if (last.find_first_not_of("0123456789.") != std::string::npos || last.empty())
        throw std::runtime_error("kwin_picture --time said: " + taken.output);
    return std::stod(last);
}

} // namespace
} // namespace zorvend::test

int main(int argc, char** argv)
try {
    using namespace zorvend::test;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    std::string why;
    if (!HeadlessKWin::Available(why)) {
        std::fprintf(stderr, "kwin_bench: %s\n", why.c_str());
        return 1;
    }
    HeadlessKWin kwin(ZORVEND_BINARY, ZORVEND_PATTERN_WINDOW, ZORVEND_KWIN_PICTURE);
    ChildProcess program(kwin.AsUser({"sh", "-c", "cd \"$0\" && exec \"$1\"", kwin.Shots(), kwin.Zorvend()}, {},
        kwin.Directory() + "/zorvend.log"));
    if (!WaitUntil([&] { return fs::exists(kwin.Directory() + "/zorvend.socket"); }, 30s)) {
        std::fprintf(stderr, "kwin_bench: zorvend did not start: %s\n", ReadFile(kwin.Directory() + "/zorvend.log").c_str());
        return 1;
    }
    const auto trigger = [&] {
        if (kwin.Run({kwin.Zorvend(), "--trigger"}).exitCode != 0)
            throw std::runtime_error("zorvend --trigger failed");
    };
    std::vector<double> shown, hidden, pictured;
    for (int run = 0; run < runs; ++run) {
        shown.push_back(UntilProbeChanges(kwin, trigger));
        // A second trigger cancels: the sheet goes within one hide tick.
        hidden.push_back(UntilProbeChanges(kwin, trigger));
        pictured.push_back(ScreenPictureAlone(kwin));
    }
    std::printf("headless KWin 5.27 (--virtual), 1920x1080, scale 1, granted ScreenShot2; medians of %d runs\n", runs);
    std::printf("%-48s %8.1f ms (min %.1f, max %.1f)\n", "zorvend --trigger -> frozen sheet in KWin's picture",
        Median(shown), *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()));
    std::printf("%-48s %8.1f ms\n", "zorvend --trigger again -> sheet gone", Median(hidden));
    std::printf("%-48s %8.1f ms   ratio %.2f\n", "peer: KWin's picture of the screen, in memory", Median(pictured),
        Median(shown) / Median(pictured));
    if (ReadFile(kwin.Directory() + "/zorvend.log").find("ScreenShot2") != std::string::npos)
        std::printf("zorvend did not use KWin's route: %s\n", ReadFile(kwin.Directory() + "/zorvend.log").c_str());
    return 0;
}
catch (const std::exception& error) {
    std::fprintf(stderr, "kwin_bench: %s\n", error.what());
    return 1;
}
