// Where a trigger's time goes on GNOME 43: the routes to a picture of the screen, and Zorvend's trigger to the sheet.

// In a headless GNOME Shell 43 (1920 x 1080 physical pixels), at scale 1
// and 2: each way a program outside Flatpak can picture the screen without
// a dialog each time, timed by gnome_capture_routes inside the session (the
// Screenshot portal as Zorvend asks it; org.gnome.Shell.Screenshot without
// the flash, allowed only to a few bus names; Mutter's ScreenCast until
// PipeWire's first frame), whether their pictures are the same pixels, and
// then Zorvend's own trigger to the sheet: `zorvend --trigger` until the
// Shell's screenshot of one pixel shows the sheet (each probe takes some
// 10-30 ms, so the figure is that much late), medians of several runs.
// Needs root.
// Run: build/bench/gnome_bench [runs, default 5]
#include "support/child_process.h"
#include "support/headless_gnome.h"
#include "support/headless_sway.h"

#include <QRgb>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The routes' lines "ROUTE desktop_ms read_ms total_ms WxH", as medians.
void TimeRoute(HeadlessGnome& gnome, const std::string& route, int runs)
{
    const CommandResult timed = gnome.Run({"sh", "-c", "cd \"$0\" && exec ./gnome_capture_routes \"$1\" \"$2\" 2>&1",
        gnome.Directory(), route, std::to_string(runs)});
    std::vector<double> desktop, read, total;
    std::istringstream lines(timed.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        double d = 0, r = 0, t = 0;
        if (words >> name >> d >> r >> t && name == route) {
            desktop.push_back(d);
            read.push_back(r);
            total.push_back(t);
        }
    }
    if (timed.exitCode != 0 || desktop.empty()) {
        std::printf("  %-7s failed: %s\n", route.c_str(), timed.output.c_str());
        return;
    }
    std::printf("  %-7s desktop %7.1f ms  reading %6.1f ms  total %7.1f ms  (median of %zu)\n", route.c_str(),
        Median(desktop), Median(read), Median(total), desktop.size());
}

// Zorvend's trigger until the probe pixel shows the sheet, then a second
// trigger until it is gone again.
void TimeZorvend(HeadlessGnome& gnome, int runs)
{
    constexpr int kProbeX = 40, kProbeY = 400;
    const std::string log = gnome.Directory() + "/zorvend.log";
    ChildProcess zorvend(gnome.AsUser({"sh", "-c", "cd \"$0\" && exec \"$@\"", gnome.Shots(), gnome.Zorvend()}, {}, log));
    if (!WaitUntil([&] { return fs::exists(gnome.Directory() + "/zorvend.socket"); }, 20s)) {
        std::printf("  zorvend did not start: %s\n", ReadFile(log).c_str());
        return;
    }
    const QRgb wallpaper = gnome.Pixel(kProbeX, kProbeY);
    const auto isSheet = [&](QRgb seen) {
        const auto near = [](int s, int under) { return std::abs(s - (255 * 150 + under * 105) / 255) <= 1; };
        return qAlpha(seen) == 255 && near(qRed(seen), qRed(wallpaper)) && near(qGreen(seen), qGreen(wallpaper)) &&
            near(qBlue(seen), qBlue(wallpaper));
    };
    std::vector<double> shown;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        gnome.Run({gnome.Zorvend(), "--trigger"});
        if (!WaitUntil([&] { return isSheet(gnome.Pixel(kProbeX, kProbeY)); }, 20s)) {
            std::printf("  zorvend: no sheet: %s\n", ReadFile(log).c_str());
            return;
        }
        shown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The Shell's flash is over before the sheet is seen; a second
        // trigger cancels.
        std::this_thread::sleep_for(700ms);
        gnome.Run({gnome.Zorvend(), "--trigger"});
        WaitUntil([&] { return gnome.Pixel(kProbeX, kProbeY) == wallpaper; }, 10s);
        std::this_thread::sleep_for(300ms);
    }
    std::printf("  zorvend trigger -> sheet seen: median %.0f ms, min %.0f ms, max %.0f ms (%d runs)\n",
        Median(shown), *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()),
        runs);
}

int Bench(int runs)
{
    std::string why;
    if (!HeadlessGnome::Available(why)) {
        std::fprintf(stderr, "gnome_bench: %s\n", why.c_str());
        return 1;
    }
    HeadlessGnome gnome(ZORVEND_BINARY, ZORVEND_GNOME_SHELL_DRIVER);
    fs::copy_file(ZORVEND_CAPTURE_ROUTES, gnome.Directory() + "/gnome_capture_routes");
    HeadlessSway::GiveToUser(gnome.Directory() + "/gnome_capture_routes");
    gnome.SetScreenshotPermission(HeadlessGnome::Permission::Granted);
    for (int scale : {1, 2}) {
        gnome.SetScale(scale);
        std::this_thread::sleep_for(1s);
        std::printf("scale %d:\n", scale);
        std::map<std::string, std::string> pictures;
        // The screen cast first: once, under heavy load, it gave no frame
        // right after the Shell's screenshots without the flash.
        for (const char* route : {"mutter", "portal", "shell"}) {
            TimeRoute(gnome, route, runs);
            pictures[route] = ReadFile(gnome.Directory() + "/" + route + ".ppm");
        }
        for (const char* route : {"shell", "mutter"})
            std::printf("  %s's pixels %s the portal's\n", route,
                !pictures[route].empty() && pictures[route] == pictures["portal"] ? "are" : "are NOT");
        TimeZorvend(gnome, runs);
    }
    gnome.SetScale(1);
    return 0;
}

} // namespace
} // namespace zorvend::test

int main(int argc, char** argv)
{
    try {
        return zorvend::test::Bench(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "gnome_bench: %s\n", problem.what());
        return 1;
    }
}
