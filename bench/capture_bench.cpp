// Zorvend's capture path against scrot and maim on a private Xvfb: medians, ratios, peak memory.

// Zorvend's capture path against scrot and maim, on a private 1920x1080
// Xvfb showing a busy, photo-like picture: medians of many runs, their
// ratios, and the peak memory of one full-display capture.
// Run: bash bench/run_capture_bench.sh [runs]
#include "capture/screen_grab.h"
#include "core/jpeg/jpeg_file.h"
#include "platform/posix/posix_output_files.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_screen_source.h"
#include "support/child_process.h"
#include "support/jpeg_support.h"
#include "support/picture_window.h"
#include "support/xvfb.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvend {
namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

struct Region {
    std::string name;
    int x, y, width, height;
};
const Region kRegions[] = {{"1920x1080", 0, 0, 1920, 1080}, {"800x600", 560, 240, 800, 600}};

// The private X server with the picture on it, and Zorvend's grab state,
// kept warm across runs as the running program keeps it across captures.
struct Desktop {
    Desktop()
    {
        std::vector<std::uint8_t> frame = test::BusyPicture(kScreenWidth, kScreenHeight);
        window.emplace(connection.Get(), ScreenOf(connection.Get(), connection.ScreenNumber()),
                       [&](std::int32_t x, std::int32_t y) {
                           const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kScreenWidth + x) * 4];
                           return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                       });
        std::string dir = (std::filesystem::temp_directory_path() / "zorvend-capture-bench-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            throw std::runtime_error("cannot make a directory");
        outputDir = dir;
    }
    ~Desktop() { std::filesystem::remove_all(outputDir); }

    test::Xvfb server{std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"};
    XcbConnection connection{server.Display().c_str()};
    std::optional<test::PictureWindow> window;
    XcbScreenSource source{connection.Get(), connection.ScreenNumber()};
    HeldPicture picture;
    PosixOutputFiles files;
    ShotJpegEncoder encoder;
    std::filesystem::path outputDir;
};
Desktop* desktop = nullptr;

void GrabAndCrop(HeldPicture& picture, ScreenSource& source, const Region& r)
{
    // The overlay reads the display when it comes up; a release only grabs.
    static const DisplayInfo display = source.PrimaryDisplay();
    GrabScreenRegion(picture, GrabRect{r.x, r.y, r.width, r.height}, source, display);
    picture.SetHeight(r.height);
    picture.SetWidth(r.width);
}

// What a release on the overlay does: grab, crop, encode, write a new file.
void Capture(HeldPicture& picture, ScreenSource& source, const Region& r, const std::filesystem::path& file)
{
    GrabAndCrop(picture, source, r);
    SaveJpegFile(desktop->encoder, picture.Image(), [&] { return file.u16string(); }, desktop->files);
}

void BM_Zorvend(benchmark::State& state, const Region& r)
{
    const std::filesystem::path file = desktop->outputDir / "zorvend.jpg";
    for (auto _ : state) {
        Capture(desktop->picture, desktop->source, r, file);
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
}

// The grab and crop alone, to show what the encoder leaves to the grab.
void BM_ZorvendGrabOnly(benchmark::State& state, const Region& r)
{
    for (auto _ : state) {
        GrabAndCrop(desktop->picture, desktop->source, r);
        benchmark::DoNotOptimize(desktop->picture.Image().Pixels);
    }
}

double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A whole process per run. Its CPU time (user and system) is the "cpu" counter.
void BM_Process(benchmark::State& state, const std::vector<std::string>& argv)
{
    double cpu = 0;
    for (auto _ : state) {
        const double before = ChildrenCpuMs();
        const test::CommandResult result = test::RunCommand(argv, desktop->server.Environment());
        cpu += ChildrenCpuMs() - before;
        if (result.exitCode != 0) {
            state.SkipWithError((argv[0] + " failed").c_str());
            break;
        }
    }
    state.counters["cpu"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

std::vector<std::string> ScrotCommand(const Region& r, const std::filesystem::path& file)
{
    return {"scrot", "-o", "-q", "100",
            "-a", std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                      std::to_string(r.height),
            file.string()};
}

std::vector<std::string> MaimCommand(const Region& r, const std::filesystem::path& file)
{
    return {"maim", "-u", "-g",
            std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                std::to_string(r.y),
            "-f", "jpg", "-m", "10", file.string()};
}

// Keeps the console output and the medians of every benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const std::string& name = run.run_name.function_name;
            wall[name] = run.GetAdjustedRealTime();
            const auto counter = run.counters.find("cpu");
            cpu[name] = counter != run.counters.end() ? counter->second.value : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Milliseconds: wall clock, and CPU time of the capturing process alone
    // (the X server's share is in neither).
    std::map<std::string, double> wall, cpu;
};

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Resets the peak resident size to the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// How far one capture raises this process's resident memory above what it
// held before: cold (a fresh source and picture) and warm.
void ReportInProcessPeak()
{
    const Region& full = kRegions[0];
    const std::filesystem::path file = desktop->outputDir / "peak.jpg";
    XcbScreenSource source(desktop->connection.Get(), desktop->connection.ScreenNumber());
    HeldPicture picture;
    for (const char* which : {"cold", "warm"}) {
        const long before = StatusKiB("VmRSS:");
        ResetPeak();
        Capture(picture, source, full, file);
        const long peak = StatusKiB("VmHWM:");
        std::filesystem::remove(file);
        std::printf("in-process peak of a %s 1920x1080 capture: %.1f MiB above the %.1f MiB held before\n", which,
                    (peak - before) / 1024.0, before / 1024.0);
    }
    std::printf("(one display-sized buffer is %.1f MiB)\n", kScreenWidth * kScreenHeight * 4 / 1048576.0);
}

// Peak resident size of whole processes making one 1920x1080 capture, as
// GNU time reports it.
void ReportProcessPeaks(const char* self)
{
    if (access("/usr/bin/time", X_OK) != 0) {
        std::printf("(no /usr/bin/time: whole-process peaks skipped)\n");
        return;
    }
    const Region& full = kRegions[0];
    const std::filesystem::path file = desktop->outputDir / "peak.jpg";
    const std::filesystem::path report = desktop->outputDir / "time.txt";
    const std::map<std::string, std::vector<std::string>> commands{
        {"zorvend", {self, "--one-capture", file.string()}},
        {"scrot", ScrotCommand(full, file)},
        {"maim", MaimCommand(full, file)}};
    for (const auto& [name, command] : commands) {
        std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", report.string()};
        argv.insert(argv.end(), command.begin(), command.end());
        const test::CommandResult result = test::RunCommand(argv, desktop->server.Environment());
        std::ifstream in(report);
        long kib = -1;
        in >> kib;
        std::printf("whole-process peak RSS, one 1920x1080 capture, %-8s %6.1f MiB%s\n", name.c_str(), kib / 1024.0,
                    result.exitCode == 0 ? "" : " (failed)");
        std::filesystem::remove(file);
    }
}

// One full-display capture of $DISPLAY into `file`, as a process of its own.
int OneCapture(const char* file)
{
    XcbConnection connection;
    XcbScreenSource source(connection.Get(), connection.ScreenNumber());
    HeldPicture picture;
    PosixOutputFiles files;
    ShotJpegEncoder encoder;
    GrabAndCrop(picture, source, kRegions[0]);
    SaveJpegFile(encoder, picture.Image(), [&] { return std::filesystem::path(file).u16string(); }, files);
    return 0;
}

} // namespace
} // namespace zorvend

int main(int argc, char** argv)
{
    using namespace zorvend;
    if (argc == 3 && std::string(argv[1]) == "--one-capture")
        return OneCapture(argv[2]);
    int runs = 30;
    if (argc > 1 && std::string(argv[1]).rfind("--runs=", 0) == 0) {
        runs = std::stoi(std::string(argv[1]).substr(7));
        argv[1] = argv[0];
        --argc, ++argv;
    }
    benchmark::Initialize(&argc, argv);

    Desktop shared;
    desktop = &shared;
    for (const Region& r : kRegions) {
        const auto file = shared.outputDir / ("tool-" + r.name + ".jpg");
        const auto each = [&](benchmark::internal::Benchmark* b) {
            b->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
                benchmark::kMillisecond);
        };
        each(benchmark::RegisterBenchmark(("zorvend/" + r.name).c_str(), BM_Zorvend, r));
        each(benchmark::RegisterBenchmark(("zorvend-grab-only/" + r.name).c_str(), BM_ZorvendGrabOnly, r));
        each(benchmark::RegisterBenchmark(("scrot/" + r.name).c_str(), BM_Process, ScrotCommand(r, file)));
        each(benchmark::RegisterBenchmark(("maim/" + r.name).c_str(), BM_Process, MaimCommand(r, file)));
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (auto* clock : {&reporter.wall, &reporter.cpu}) {
        auto& t = *clock;
        std::printf("\nmedians of %d runs, ms of %s\n", runs,
                    clock == &reporter.wall ? "wall clock" : "CPU time of the capturing process");
        std::printf("%-10s %9s %9s %9s %9s %14s %13s\n", "region", "zorvend", "grab+crop", "scrot", "maim",
                    "zorvend/scrot", "zorvend/maim");
        for (const Region& r : kRegions) {
            const double z = t["zorvend/" + r.name], g = t["zorvend-grab-only/" + r.name];
            const double sc = t["scrot/" + r.name], m = t["maim/" + r.name];
            std::printf("%-10s %9.2f %9.2f %9.2f %9.2f %14.3f %13.3f\n", r.name.c_str(), z, g, sc, m, z / sc, z / m);
        }
    }
    std::printf("\n");
    ReportInProcessPeak();
    ReportProcessPeaks(argv[0]);
    benchmark::Shutdown();
    return 0;
}
