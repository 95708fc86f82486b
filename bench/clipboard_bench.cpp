// The clipboard's costs: the bytes held between pastes, and the PNG and bitmap made for each paste.

// What --copy costs for a full-screen screenshot: the memory held (the
// JPEG file's bytes, against the raw pixels a copy of the picture would
// hold), and the time to make the PNG and the Windows bitmap that a paste
// asks for, against libjpeg's decode alone. Run: build/bench/clipboard_bench
#include "core/clipboard/clipboard_picture.h"
#include "core/jpeg/jpeg_reader.h"
#include "core/jpeg/jpeg_writer.h"
#include "support/jpeg_support.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zorvend {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

ClipboardPicture Shot(const std::string& kind)
{
    const std::vector<std::uint8_t> pixels =
        kind == "photo" ? test::BusyPicture(kWidth, kHeight) : test::DesktopPicture(kWidth, kHeight);
    return ClipboardPicture(EncodeJpeg(ShotImage{kWidth, kHeight, kWidth * 4, PixelFormat::Bgrx8888, pixels.data()}));
}

void Paste(benchmark::State& state, const std::string& kind, const std::string& what)
{
    const ClipboardPicture picture = Shot(kind);
    std::size_t made = 0;
    for (auto _ : state) {
        if (what == "Decode")
            made = DecodeJpeg(picture.Jpeg()).Rgb.size();
        else if (what == "Png")
            made = picture.Png().size();
        else
            made = picture.Dib().size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["held_KiB"] = static_cast<double>(picture.Jpeg().size()) / 1024;
    state.counters["raw_KiB"] = kWidth * kHeight * 4 / 1024.0;
    state.counters["made_KiB"] = static_cast<double>(made) / 1024;
}

} // namespace
} // namespace zorvend

int main(int argc, char** argv)
{
    using namespace zorvend;
    for (const char* kind : {"desktop", "photo"})
        for (const char* what : {"Decode", "Png", "Dib"})
            benchmark::RegisterBenchmark((std::string(what) + "/" + kind).c_str(),
                [kind, what](benchmark::State& state) { Paste(state, kind, what); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
