// The JPEG writer against a bare libjpeg encode with the same settings, on a
// busy 1920x1080 frame held as 32-bit BGRX like an X11 or Windows grab.
// Run: bash bench/run_jpeg_bench.sh (prints medians and the ratio).
#include "core/jpeg_file.h"
#include "core/jpeg_writer.h"
#include "platform/linux/posix_output_files.h"
#include "support/jpeg_support.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zorvend {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

const std::vector<std::uint8_t>& Frame()
{
    static const std::vector<std::uint8_t> frame = test::BusyPicture(kWidth, kHeight);
    return frame;
}

ShotImage FrameImage()
{
    return ShotImage{kWidth, kHeight, kWidth * 4, PixelFormat::Bgrx8888, Frame().data()};
}

// The floor: libjpeg given ready red, green, blue rows, into its own memory
// destination.
void BM_BareLibjpeg(benchmark::State& state)
{
    const std::vector<std::uint8_t> rgb = test::BgrxToRgb(Frame());
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = test::EncodeRgbReference(kWidth, kHeight, rgb.data());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The writer's encoding half, straight from the held BGRX pixels.
void BM_EncodeJpeg(benchmark::State& state)
{
    const ShotImage image = FrameImage();
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = EncodeJpeg(image);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The whole of SaveJpegFile: encoding, naming and writing a new file.
void BM_SaveJpegFile(benchmark::State& state)
{
    const ShotImage image = FrameImage();
    std::string dir = (std::filesystem::temp_directory_path() / "zorvend-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("cannot make a directory");
        return;
    }
    const std::filesystem::path file = std::filesystem::path(dir) / "17.12.2026(1.02.03).jpg";
    PosixOutputFiles files;
    for (auto _ : state) {
        SaveJpegFile(image, [&] { return file.u16string(); }, files);
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveJpegFile)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zorvend

BENCHMARK_MAIN();
