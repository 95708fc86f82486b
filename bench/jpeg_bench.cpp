// The JPEG writers and the band encoder's Huffman coder against a bare libjpeg, same settings.

// The JPEG writers against a bare libjpeg encode with the same settings, on
// a photo-like and a desktop-like picture held as 32-bit BGRX like an X11
// or Windows grab, at 1920x1080, 800x600 and 1001x777; and the band
// encoder's Huffman coder alone against libjpeg's (libjpeg given the same
// quantized coefficients through jpeg_write_coefficients).
// Run: bash bench/run_jpeg_bench.sh (prints medians and the ratios).
#include "core/jpeg/band_jpeg_encoder.h"
#include "core/jpeg/huffman_block_coder.h"
#include "core/jpeg/jpeg_file.h"
#include "core/jpeg/jpeg_writer.h"
#include "core/jpeg/shot_jpeg_encoder.h"
#include "platform/posix/posix_output_files.h"
#include "support/jpeg_support.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zorvend {
namespace {

struct Picture {
    std::string name; // picture/size, as in the benchmarks' names
    int width, height;
    std::vector<std::uint8_t> bgrx, rgb;

    ShotImage Image() const { return ShotImage{width, height, width * 4, PixelFormat::Bgrx8888, bgrx.data()}; }
};

Picture MakePicture(const std::string& kind, int width, int height)
{
    Picture p{kind + "/" + std::to_string(width) + "x" + std::to_string(height), width, height,
              kind == "photo" ? test::BusyPicture(width, height) : test::DesktopPicture(width, height), {}};
    p.rgb = test::BgrxToRgb(p.bgrx);
    return p;
}

// The floor: libjpeg given ready red, green, blue rows, into its own memory
// destination.
void BareLibjpeg(benchmark::State& state, const Picture& picture)
{
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = test::EncodeRgbReference(picture.width, picture.height, picture.rgb.data());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The plain writer: libjpeg straight from the held BGRX pixels.
void PlainWriter(benchmark::State& state, const Picture& picture)
{
    const ShotImage image = picture.Image();
    for (auto _ : state) {
        const auto bytes = EncodeJpeg(image);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// What captures use: the band encoder on both cores where it is proven.
void CaptureEncoder(benchmark::State& state, const Picture& picture)
{
    ShotJpegEncoder encoder;
    const ShotImage image = picture.Image();
    if (encoder.Encode(image) != EncodeJpeg(image)) {
        state.SkipWithError("not libjpeg's bytes");
        return;
    }
    for (auto _ : state) {
        const auto bytes = encoder.Encode(image);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bands"] = ShotJpegEncoder::BandsFor(image);
}

// The quantized blocks of a picture in the band encoder's coding order
// (MCU by MCU), and the same per component for libjpeg.
struct QuantizedPicture {
    std::vector<std::array<CoefficientBlock, McuRowBlocks::kBlocksPerMcu>> mcus;
    std::vector<std::vector<std::int16_t>> components{3};
    McuCodes codes;
};

QuantizedPicture Quantize(const Picture& picture, QuantizerRounding rounding)
{
    const JpegStreamStart start = StartJpegStream(picture.width, picture.height);
    QuantizedPicture q;
    q.codes = {MakeHuffmanCodes(start.DcTables[0]), MakeHuffmanCodes(start.AcTables[0]),
               MakeHuffmanCodes(start.DcTables[1]), MakeHuffmanCodes(start.AcTables[1])};
    const ShotImage image = picture.Image();
    McuRowBlocks rows(image, rounding, FloatQuantizerDivisors(start.Quantization[0]),
                      FloatQuantizerDivisors(start.Quantization[1]));
    const int lumaWide = (picture.width + 7) / 8, lumaHigh = (picture.height + 7) / 8;
    q.components[0].resize(static_cast<std::size_t>(lumaWide) * lumaHigh * 64);
    q.components[1].resize(static_cast<std::size_t>(rows.McuColumns()) * rows.McuRows() * 64);
    q.components[2].resize(q.components[1].size());
    for (int row = 0; row < rows.McuRows(); ++row) {
        rows.Load(row, 0, rows.McuColumns());
        for (int column = 0; column < rows.McuColumns(); ++column) {
            auto& mcu = q.mcus.emplace_back();
            rows.Quantize(column, mcu);
            for (int b = 0; b < 4; ++b) {
                const int x = 2 * column + b % 2, y = 2 * row + b / 2;
                if (x < lumaWide && y < lumaHigh)
                    std::copy_n(mcu[b].Values.data(), 64, &q.components[0][(static_cast<std::size_t>(y) * lumaWide + x) * 64]);
            }
            for (int c = 1; c < 3; ++c)
                std::copy_n(mcu[3 + c].Values.data(), 64,
                            &q.components[c][(static_cast<std::size_t>(row) * rows.McuColumns() + column) * 64]);
        }
    }
    return q;
}

// libjpeg-turbo's Huffman encoder (SIMD where it has it) on ready
// coefficients; the copy into its coefficient arrays is inside the time.
void HuffmanLibjpeg(benchmark::State& state, const Picture& picture)
{
    const QuantizedPicture q = Quantize(picture, ShotJpegEncoder().RoundingFor(PixelFormat::Bgrx8888).value());
    if (test::EncodeCoefficientsReference(picture.width, picture.height, q.components) != EncodeJpeg(picture.Image())) {
        state.SkipWithError("the coefficients do not give libjpeg's stream");
        return;
    }
    for (auto _ : state) {
        const auto bytes = test::EncodeCoefficientsReference(picture.width, picture.height, q.components);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The band encoder's Huffman coder on the same coefficients, one thread.
void HuffmanBand(benchmark::State& state, const Picture& picture)
{
    const QuantizedPicture q = Quantize(picture, ShotJpegEncoder().RoundingFor(PixelFormat::Bgrx8888).value());
    for (auto _ : state) {
        RawBitStream out;
        out.Reserve(static_cast<std::size_t>(picture.width) * picture.height * 2);
        std::array<int, 3> lastDc{};
        for (const auto& mcu : q.mcus) {
            out.Reserve(RawBitStream::kMcuBytesMost);
            CodeMcu(mcu, lastDc, q.codes, out);
        }
        out.Finish();
        benchmark::DoNotOptimize(out.Bytes().data());
    }
}

// The whole of SaveJpegFile: encoding, naming and writing a new file.
void SaveFile(benchmark::State& state, const Picture& picture)
{
    std::string dir = (std::filesystem::temp_directory_path() / "zorvend-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("cannot make a directory");
        return;
    }
    const std::filesystem::path file = std::filesystem::path(dir) / "17.12.2026(1.02.03).jpg";
    PosixOutputFiles files;
    ShotJpegEncoder encoder;
    const ShotImage image = picture.Image();
    for (auto _ : state) {
        SaveJpegFile(encoder, image, [&] { return file.u16string(); }, files);
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zorvend

int main(int argc, char** argv)
{
    using namespace zorvend;
    static std::vector<Picture> pictures;
    for (const char* kind : {"photo", "desktop"})
        for (const auto& [w, h] : {std::pair{1920, 1080}, {800, 600}, {1001, 777}})
            pictures.push_back(MakePicture(kind, w, h));
    const auto add = [](const std::string& what, void (*run)(benchmark::State&, const Picture&), const Picture& p) {
        benchmark::RegisterBenchmark((what + "/" + p.name).c_str(), run, std::cref(p))
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    };
    for (const Picture& p : pictures) {
        add("BareLibjpeg", BareLibjpeg, p);
        add("PlainWriter", PlainWriter, p);
        add("CaptureEncoder", CaptureEncoder, p);
        if (p.width == 1920) {
            add("HuffmanLibjpeg", HuffmanLibjpeg, p);
            add("HuffmanBand", HuffmanBand, p);
            add("SaveJpegFile", SaveFile, p);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
