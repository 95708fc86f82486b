// Tests of the band JPEG encoder: libjpeg's own bytes for thousands of random pictures.

#include "core/jpeg/band_jpeg_encoder.h"
#include "core/jpeg/entropy_data_join.h"
#include "core/jpeg/huffman_block_coder.h"
#include "core/jpeg/jpeg_writer.h"
#include "core/jpeg/shot_jpeg_encoder.h"
#include "core/jpeg/worker_pool.h"

#include "support/jpeg_support.h"
#include "support/pixel_format_name.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorvend {
namespace {

using test::FormatName;

constexpr PixelFormat kAllFormats[] = {PixelFormat::Bgrx8888, PixelFormat::Bgr888, PixelFormat::Rgb888,
                                       PixelFormat::Rgb565};

// The rounding libjpeg-turbo uses here: its plain C code when told to leave
// SIMD out, else on x86-64 its SSE2 quantizer.
std::optional<QuantizerRounding> ExpectedRounding()
{
    const char* forceNone = std::getenv("JSIMD_FORCENONE");
    if (forceNone != nullptr && std::string(forceNone) == "1")
        return QuantizerRounding::AddHalfThenTruncate;
#if defined(__x86_64__)
    return QuantizerRounding::HalfToEven;
#else
    return std::nullopt;
#endif
}

TEST(ShotJpegEncoder, CheckFindsTheLinkedLibrarysRoundingInEveryFormat)
{
    const ShotJpegEncoder encoder;
    const std::optional<QuantizerRounding> expected = ExpectedRounding();
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(FormatName(format));
        ASSERT_TRUE(encoder.RoundingFor(format).has_value());
        if (expected) {
            EXPECT_EQ(*encoder.RoundingFor(format), *expected);
        }
    }
}

// A check that cannot tell the roundings apart proves nothing.
TEST(ShotJpegEncoder, ProbePictureTellsTheRoundingsApart)
{
    WorkerPool pool;
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(FormatName(format));
        const ProbePicture probe = MakeProbePicture(format);
        EXPECT_NE(EncodeJpegInBands(probe.image, QuantizerRounding::HalfToEven, 2, pool),
                  EncodeJpegInBands(probe.image, QuantizerRounding::AddHalfThenTruncate, 2, pool));
    }
}

TEST(ShotJpegEncoder, LargePicturesGoInBandsSmallOnesToLibjpeg)
{
    const std::vector<std::uint8_t> frame = test::BusyPicture(1920, 1080);
    const ShotImage large{1920, 1080, 1920 * 4, PixelFormat::Bgrx8888, frame.data()};
    const ShotImage small{20, 20, 1920 * 4, PixelFormat::Bgrx8888, frame.data()};
    EXPECT_GE(ShotJpegEncoder::BandsFor(large), 2);
    EXPECT_EQ(ShotJpegEncoder::BandsFor(small), 1);
    ShotJpegEncoder encoder;
    EXPECT_EQ(encoder.Encode(large), EncodeJpeg(large));
    EXPECT_EQ(encoder.Encode(small), EncodeJpeg(small));
    EXPECT_TRUE(encoder.Encode(ShotImage{0, 5, 0, PixelFormat::Bgrx8888, nullptr}).empty());
}

// What a picture is made of.
enum class Content { Noise, Flat, TextLike, Gradient };

const char* ContentName(Content content)
{
    switch (content) {
    case Content::Noise: return "noise";
    case Content::Flat: return "flat";
    case Content::TextLike: return "text-like";
    case Content::Gradient: return "gradient";
    }
    return "?";
}

struct TestPicture {
    std::vector<std::uint8_t> storage;
    ShotImage image;
};

// One pixel of red, green, blue in `format`; `unused` goes into BGRX's
// fourth byte, which the encoder must ignore.
void PackPixel(PixelFormat format, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t unused,
               std::uint8_t* out)
{
    switch (format) {
    case PixelFormat::Bgrx8888: out[0] = b; out[1] = g; out[2] = r; out[3] = unused; break;
    case PixelFormat::Bgr888: out[0] = b; out[1] = g; out[2] = r; break;
    case PixelFormat::Rgb888: out[0] = r; out[1] = g; out[2] = b; break;
    case PixelFormat::Rgb565: {
        const std::uint16_t v = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        std::memcpy(out, &v, 2);
        break;
    }
    }
}

// A picture of `content` in `format`, rows `padding` bytes apart beyond
// their pixels (random bytes), stored bottom-up when `bottomUp`.
TestPicture MakePicture(int width, int height, PixelFormat format, Content content, int padding, bool bottomUp,
                        std::mt19937& random)
{
    const std::ptrdiff_t rowBytes = width * BytesPerPixel(format) + padding;
    TestPicture picture;
    picture.storage.resize(static_cast<std::size_t>(rowBytes) * height);
    for (std::uint8_t& byte : picture.storage)
        byte = static_cast<std::uint8_t>(random());

    const auto colour = [&] {
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                           static_cast<std::uint8_t>(random())};
    };
    const auto background = colour(), ink = colour();
    // Text-like: strokes of ink one to three pixels thick, and a few flat
    // panels of other colours, on the background.
    std::vector<std::uint8_t> inked(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::array<std::uint8_t, 3>> panels{background, ink};
    if (content == Content::TextLike) {
        for (int p = 0; p < 3; ++p) {
            panels.push_back(colour());
            const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
            const int x1 = std::min(width, x0 + 1 + static_cast<int>(random() % (width / 2 + 1)));
            const int y1 = std::min(height, y0 + 1 + static_cast<int>(random() % (height / 2 + 1)));
            for (int y = y0; y < y1; ++y)
                std::fill(inked.begin() + y * width + x0, inked.begin() + y * width + x1, panels.size() - 1);
        }
        const int strokes = width * height / 20 + 1;
        for (int s = 0; s < strokes; ++s) {
            const bool across = random() % 2 == 0;
            const int thick = 1 + static_cast<int>(random() % 3), length = 2 + static_cast<int>(random() % 7);
            const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
            for (int a = 0; a < length; ++a) {
                for (int t = 0; t < thick; ++t) {
                    const int x = across ? x0 + a : x0 + t, y = across ? y0 + t : y0 + a;
                    if (x < width && y < height)
                        inked[static_cast<std::size_t>(y) * width + x] = 1;
                }
            }
        }
    }
    const double slopeX = (random() % 200) / 50.0 - 2, slopeY = (random() % 200) / 50.0 - 2;

    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.storage.data() + (bottomUp ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            std::array<std::uint8_t, 3> c{};
            switch (content) {
            case Content::Noise: c = colour(); break;
            case Content::Flat: c = background; break;
            case Content::TextLike: c = panels[inked[static_cast<std::size_t>(y) * width + x]]; break;
            case Content::Gradient:
                for (int i = 0; i < 3; ++i)
                    c[i] = static_cast<std::uint8_t>(
                        std::clamp(background[i] + slopeX * x * (i + 1) + slopeY * y * (3 - i), 0.0, 255.0));
                break;
            }
            PackPixel(format, c[0], c[1], c[2], static_cast<std::uint8_t>(random()),
                      row + x * BytesPerPixel(format));
        }
    }
    picture.image = ShotImage{width, height, bottomUp ? -rowBytes : rowBytes, format,
                              picture.storage.data() + (bottomUp ? (height - 1) * rowBytes : 0)};
    return picture;
}

// Seeds differ from run to run; ZORVEND_JPEG_SEED repeats a run.
std::uint32_t RunSeed()
{
    if (const char* seed = std::getenv("ZORVEND_JPEG_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
    return std::random_device{}();
}

// Thousands of pictures of every width and height modulo 16, small and up
// to full HD, in every format and content, each coded in 1 to 5 bands with
// the rounding the linked libjpeg uses: every byte must be libjpeg's.
TEST(EncodeJpegInBands, RandomPicturesGiveLibjpegsBytes)
{
    const std::uint32_t seed = RunSeed();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "ZORVEND_JPEG_SEED=" << seed);
    std::mt19937 random(seed);
    const ShotJpegEncoder checked;
    WorkerPool pool;

    struct Size {
        int width, height;
    };
    std::vector<Size> sizes = {{1, 1},      {1, 2},      {2, 1},     {1, 1080},  {1920, 1},   {17, 1},
                               {1920, 1080}, {1001, 777}, {800, 600}, {333, 250}, {65, 1025}, {1030, 33}};
    for (int w = 0; w < 16; ++w) {
        for (int h = 0; h < 16; ++h) {
            for (int repeat = 0; repeat < 6; ++repeat)
                sizes.push_back({w + 16 * static_cast<int>(random() % 4) + (w == 0 ? 16 : 0),
                                 h + 16 * static_cast<int>(random() % 4) + (h == 0 ? 16 : 0)});
        }
    }

    int failures = 0;
    for (const Size size : sizes) {
        const PixelFormat format = kAllFormats[random() % 4];
        const Content content = static_cast<Content>(random() % 4);
        const int padding = random() % 3 == 0 ? static_cast<int>(random() % 8) : 0;
        const bool bottomUp = random() % 8 == 0;
        const TestPicture picture = MakePicture(size.width, size.height, format, content, padding, bottomUp, random);
        const std::vector<std::uint8_t> expected = EncodeJpeg(picture.image);
        const std::optional<QuantizerRounding> rounding = checked.RoundingFor(format);
        ASSERT_TRUE(rounding.has_value());
        // Large pictures once, in a random band count; small ones in each.
        const bool large = size.width * size.height > 100 * 100;
        const int firstBands = large ? 1 + static_cast<int>(random() % 5) : 1;
        for (int bands = firstBands; bands <= (large ? firstBands : 5); ++bands) {
            if (EncodeJpegInBands(picture.image, *rounding, bands, pool) != expected) {
                ADD_FAILURE() << size.width << "x" << size.height << " " << FormatName(format) << " "
                              << ContentName(content) << " padding " << padding << (bottomUp ? " bottom-up" : "")
                              << " in " << bands << " bands";
                ASSERT_LT(++failures, 10);
            }
        }
    }
}

// The bit-by-bit definition: the parts' bits one after the other, 1 bits
// up to the byte, a 0x00 after each 0xFF.
std::vector<std::uint8_t> JoinBitByBit(const std::vector<std::vector<bool>>& parts)
{
    std::vector<bool> bits;
    for (const auto& part : parts)
        bits.insert(bits.end(), part.begin(), part.end());
    while (bits.size() % 8 != 0)
        bits.push_back(true);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = static_cast<std::uint8_t>(byte << 1 | bits[i + b]);
        bytes.push_back(byte);
        if (byte == 0xFF)
            bytes.push_back(0);
    }
    return bytes;
}

TEST(AppendEntropyCodedData, JoinsAtEveryBitOffsetAndStuffsAcrossTheJoins)
{
    std::mt19937 random(RunSeed());
    for (int round = 0; round < 3000; ++round) {
        const int partCount = 1 + static_cast<int>(random() % 5);
        // Mostly ones, so that 0xFF bytes straddle the joins often.
        const unsigned onesIn16 = 8 + random() % 9;
        std::vector<std::vector<bool>> parts(static_cast<std::size_t>(partCount));
        std::vector<RawBitStream> streams(static_cast<std::size_t>(partCount));
        for (int p = 0; p < partCount; ++p) {
            const int length = random() % 4 == 0 ? static_cast<int>(random() % 9) : static_cast<int>(random() % 400);
            RawBitStream::Cursor cursor{};
            streams[p].Reserve(static_cast<std::size_t>(length) / 8 + 16);
            cursor = streams[p].Take();
            for (int i = 0; i < length;) {
                const int count = std::min(length - i, 1 + static_cast<int>(random() % 27));
                std::uint32_t bits = 0;
                for (int b = 0; b < count; ++b) {
                    const bool bit = random() % 16 < onesIn16;
                    parts[p].push_back(bit);
                    bits = bits << 1 | bit;
                }
                cursor.Put(bits, count);
                cursor.Flush();
                i += count;
            }
            streams[p].Keep(cursor);
            streams[p].Finish();
            ASSERT_EQ(streams[p].BitCount(), static_cast<std::uint64_t>(length));
        }
        // Joined in one piece, or in two as the band encoder's halves are:
        // the first leaving the bits after its last whole byte to the second.
        std::size_t split = random() % (streams.size() + 1);
        while (split > 0 && streams[split - 1].BitCount() < 8)
            --split;
        std::uint64_t firstBits = 0;
        for (std::size_t p = 0; p < split; ++p)
            firstBits += streams[p].BitCount();
        const int carried = static_cast<int>(firstBits % 8);
        std::vector<std::uint8_t> joined = {0xAB};
        const std::span<const RawBitStream> all(streams);
        AppendEntropyCodedData(joined, all.first(split), 0, 0, false);
        AppendEntropyCodedData(joined, all.subspan(split), split > 0 ? TrailingBits(streams[split - 1], carried) : 0,
                               carried, true);
        std::vector<std::uint8_t> expected = JoinBitByBit(parts);
        expected.insert(expected.begin(), 0xAB);
        ASSERT_EQ(joined, expected) << "round " << round << ", split after part " << split;
    }
}

TEST(FindSymbols, SimdAndPortableAgreeOnEveryMagnitude)
{
    std::mt19937 random(RunSeed());
    for (int round = 0; round < 2000; ++round) {
        std::array<std::int16_t, 64> zigzag{};
        for (std::int16_t& v : zigzag) {
            const int kind = static_cast<int>(random() % 4);
            v = kind == 0 ? 0
                : kind == 1 ? static_cast<std::int16_t>(static_cast<int>(random() % 4095) - 2047)
                            : static_cast<std::int16_t>(static_cast<int>(random() % 9) - 4);
        }
        if (round < 24) // each size category at its both ends, both signs
            for (int i = 0; i < 64; ++i)
                zigzag[i] = static_cast<std::int16_t>((round % 2 ? -1 : 1) * ((1 << (round / 2)) - (i % 2)));
        BlockSymbols simd, portable;
        FindSymbols(zigzag, simd);
        FindSymbolsPortable(zigzag, portable);
        ASSERT_EQ(simd.ValueBits, portable.ValueBits) << "round " << round;
        ASSERT_EQ(simd.Sizes, portable.Sizes) << "round " << round;
        ASSERT_EQ(simd.NonzeroAc, portable.NonzeroAc) << "round " << round;
    }
}

// The AVX2 DCT and quantizer, where the CPU has them, against the portable
// form that the rest of the tests prove against libjpeg on other machines.
TEST(BlockQuantizer, FastestAndPortableAgreeBitForBit)
{
    std::mt19937 random(RunSeed());
    for (const QuantizerRounding rounding : {QuantizerRounding::HalfToEven, QuantizerRounding::AddHalfThenTruncate}) {
        const BlockQuantizer fastest = FastestBlockQuantizer(rounding), portable = PortableBlockQuantizer(rounding);
        for (int round = 0; round < 3000; ++round) {
            std::array<std::uint16_t, 64> steps;
            for (std::uint16_t& step : steps)
                step = round % 2 == 0 ? 1 : static_cast<std::uint16_t>(1 + random() % 255);
            const std::array<float, 64> divisors = FloatQuantizerDivisors(steps);
            std::array<std::array<std::uint8_t, 11>, 8> samples; // 8 columns at an odd offset
            const int kind = round % 4;
            for (auto& row : samples)
                for (std::uint8_t& sample : row)
                    sample = kind == 0   ? static_cast<std::uint8_t>(random())
                             : kind == 1 ? static_cast<std::uint8_t>(random() % 2 * 255)
                             : kind == 2 ? static_cast<std::uint8_t>(120 + random() % 3)
                                         : static_cast<std::uint8_t>(random() % 16 * 17);
            std::array<const std::uint8_t*, 8> rows;
            for (int r = 0; r < 8; ++r)
                rows[r] = samples[r].data();
            CoefficientBlock a, b;
            fastest(rows.data(), 3, divisors, a);
            portable(rows.data(), 3, divisors, b);
            ASSERT_EQ(a.Values, b.Values) << "round " << round;
        }
    }
}

TEST(WorkerPool, RunsEveryTaskOnceAndReturnsWhenAllHaveRun)
{
    WorkerPool pool;
    for (int job = 0; job < 300; ++job) {
        const int count = job % 7;
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::atomic<int> finished = 0;
        pool.Run(count, [&](int i) {
            ++runs[static_cast<std::size_t>(i)];
            ++finished;
        });
        ASSERT_EQ(finished.load(), count);
        for (const auto& r : runs)
            ASSERT_EQ(r.load(), 1);
    }
}

// The helper is woken for each job: two tasks of one job run at the same
// time, one on the caller's thread and one on the helper's, also when the
// helper was waiting for work. Left to the caller alone, a large capture
// would encode on one core with the same bytes.
TEST(WorkerPool, WakesTheWaitingHelperSoThatTwoTasksRunAtOnce)
{
    using namespace std::chrono_literals;
    WorkerPool pool;
    for (int job = 0; job < 3; ++job) {
        // Time for the helper to go back to waiting after the last job (or
        // to start waiting at all); the test passes without it, but would
        // not always see a helper that only finds work it was not woken for.
        std::this_thread::sleep_for(20ms);
        std::mutex mutex;
        std::condition_variable started;
        std::set<std::thread::id> threads;
        bool together = true;
        pool.Run(2, [&](int) {
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            started.notify_all();
            // Each task waits until the other has started: on one thread,
            // the first waits in vain.
            if (!started.wait_for(lock, 5s, [&] { return threads.size() == 2; }))
                together = false;
        });
        ASSERT_TRUE(together) << "job " << job << ": the second task did not start while the first ran";
        EXPECT_TRUE(threads.contains(std::this_thread::get_id()));
    }
}

} // namespace
} // namespace zorvend
