// Tests of the JPEG writer: every pixel layout gives an RGB encode's bytes; the baseline segments.

#include "core/jpeg/jpeg_writer.h"

#include "support/jpeg_support.h"
#include "support/pixel_format_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zorvend {
namespace {

using test::BgrxToRgb;
using test::BusyPicture;
using test::DecodeJpeg;
using test::EncodeRgbReference;
using test::FormatName;

// A picture held in one of the display formats, with what the encoder must
// read from it as red, green and blue.
struct Held {
    std::vector<std::uint8_t> storage;
    ShotImage image;
    std::vector<std::uint8_t> rgb;
};

// Holds packed BGRX pixels in `format`, with `padding` bytes after each row,
// stored bottom-up when `bottomUp` (a negative stride).
Held Hold(const std::vector<std::uint8_t>& bgrx, int width, int height, PixelFormat format, int padding = 0,
          bool bottomUp = false)
{
    Held held;
    const std::ptrdiff_t rowBytes = width * BytesPerPixel(format) + padding;
    held.storage.assign(static_cast<std::size_t>(rowBytes * height), 0xA5);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = held.storage.data() + (bottomUp ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* in = &bgrx[(static_cast<std::size_t>(y) * width + x) * 4];
            std::uint8_t r = in[2], g = in[1], b = in[0];
            switch (format) {
            case PixelFormat::Bgrx8888: std::memcpy(out, in, 4); out += 4; break;
            case PixelFormat::Bgr888: *out++ = b; *out++ = g; *out++ = r; break;
            case PixelFormat::Rgb888: *out++ = r; *out++ = g; *out++ = b; break;
            case PixelFormat::Rgb565: {
                const std::uint16_t v = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                std::memcpy(out, &v, 2);
                out += 2;
                // 5 and 6 bits widen by repeating their top bits.
                r = static_cast<std::uint8_t>((r & 0xF8) | r >> 5);
                g = static_cast<std::uint8_t>((g & 0xFC) | g >> 6);
                b = static_cast<std::uint8_t>((b & 0xF8) | b >> 5);
                break;
            }
            }
            held.rgb.insert(held.rgb.end(), {r, g, b});
        }
    }
    held.image = ShotImage{width, height, bottomUp ? -rowBytes : rowBytes, format,
                           held.storage.data() + (bottomUp ? (height - 1) * rowBytes : 0)};
    return held;
}

constexpr PixelFormat kAllFormats[] = {PixelFormat::Bgrx8888, PixelFormat::Bgr888, PixelFormat::Rgb888,
                                       PixelFormat::Rgb565};

// The stream must be exactly what a plain JCS_RGB encode of the true colours
// gives, whatever layout the pixels are held in: no reordering slip, no
// stride slip, the unused byte ignored.
TEST(EncodeJpeg, EveryLayoutGivesTheBytesOfAnRgbEncode)
{
    struct Layout {
        int width, height, padding;
        bool bottomUp;
    };
    const Layout layouts[] = {{61, 37, 0, false}, {61, 37, 12, false}, {40, 33, 3, true}, {1, 19, 0, false},
                              {23, 1, 0, false}};
    for (PixelFormat format : kAllFormats) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE(testing::Message() << FormatName(format) << " " << l.width << "x" << l.height
                                            << " padding " << l.padding << (l.bottomUp ? " bottom-up" : ""));
            const Held held = Hold(BusyPicture(l.width, l.height), l.width, l.height, format, l.padding, l.bottomUp);
            EXPECT_EQ(EncodeJpeg(held.image), EncodeRgbReference(l.width, l.height, held.rgb.data()));
        }
    }
}

// Flat 16-pixel squares of colours every layout holds exactly; the odd ones
// out check each 5- and 6-bit channel's widening.
std::vector<std::uint8_t> ColourSquares(int width, int height)
{
    static constexpr std::uint8_t kColours[][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 130, 0}, {66, 138, 206}};
    std::vector<std::uint8_t> bgrx;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto& c = kColours[(x / 16 + 3 * (y / 16)) % std::size(kColours)];
            bgrx.insert(bgrx.end(), {c[2], c[1], c[0], 0});
        }
    }
    return bgrx;
}

TEST(EncodeJpeg, DecodesToTheColoursHeld)
{
    struct Size {
        int width, height;
    };
    // The top-left square is pure red in each.
    const Size sizes[] = {{1, 1}, {1, 45}, {45, 1}, {16, 16}, {50, 35}, {113, 67}};
    for (PixelFormat format : kAllFormats) {
        for (Size size : sizes) {
            SCOPED_TRACE(testing::Message() << FormatName(format) << " " << size.width << "x" << size.height);
            const Held held = Hold(ColourSquares(size.width, size.height), size.width, size.height, format);
            const auto decoded = DecodeJpeg(EncodeJpeg(held.image));
            ASSERT_EQ(decoded.width, size.width);
            ASSERT_EQ(decoded.height, size.height);
            EXPECT_GE(decoded.rgb[0], 250) << "red";
            EXPECT_LE(decoded.rgb[2], 5) << "blue";
            int worst = 0;
            for (std::size_t i = 0; i < held.rgb.size(); ++i)
                worst = std::max(worst, std::abs(decoded.rgb[i] - held.rgb[i]));
            EXPECT_LE(worst, 3);
        }
    }
}

struct Segment {
    std::uint8_t marker;
    std::vector<std::uint8_t> payload;
};

// Markers and payloads of a stream, in order; entropy-coded data is skipped,
// restart markers and anything after EOI show up as segments of their own
// (bytes after EOI as marker 0).
std::vector<Segment> ReadSegments(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Segment> segments;
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        EXPECT_EQ(bytes[i], 0xFF) << "at " << i;
        const std::uint8_t marker = bytes[i + 1];
        i += 2;
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7)) {
            segments.push_back({marker, {}});
        } else {
            const std::size_t length = bytes[i] << 8 | bytes[i + 1];
            segments.push_back({marker, {bytes.begin() + i + 2, bytes.begin() + i + length}});
            i += length;
        }
        if (marker == 0xD9)
            break;
        if (marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) {
            while (i + 1 < bytes.size() && !(bytes[i] == 0xFF && bytes[i + 1] != 0))
                ++i;
        }
    }
    if (i < bytes.size())
        segments.push_back({0, {bytes.begin() + i, bytes.end()}});
    return segments;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(EncodeJpeg, WritesExactlyTheBaselineSegmentsWithUnitTables)
{
    const int width = 300, height = 7;
    const Held held = Hold(BusyPicture(width, height), width, height, PixelFormat::Bgrx8888);
    const std::vector<Segment> segments = ReadSegments(EncodeJpeg(held.image));

    std::vector<std::uint8_t> markers;
    for (const Segment& s : segments)
        markers.push_back(s.marker);
    ASSERT_EQ(markers, (std::vector<std::uint8_t>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));

    // JFIF 1.01, no density unit, aspect 1:1, no thumbnail (length 16 with its 2 length bytes).
    EXPECT_EQ(segments[1].payload,
              (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    // Quality 100: 8-bit tables 0 and 1 of 64 ones each.
    const std::vector<std::uint8_t> ones(64, 1);
    EXPECT_EQ(segments[2].payload, Concat({{0x00}, ones}));
    EXPECT_EQ(segments[3].payload, Concat({{0x01}, ones}));
    // Baseline, 8 bits, height, width; Y 2x2 with table 0, Cb and Cr 1x1 with table 1.
    EXPECT_EQ(segments[4].payload,
              (std::vector<std::uint8_t>{8, 0, height, width >> 8, width & 0xFF, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // The standard Huffman tables in the order DC 0, AC 0, DC 1, AC 1.
    const std::vector<std::uint8_t> dcValues{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(segments[5].payload, Concat({{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, dcValues}));
    EXPECT_EQ(std::vector<std::uint8_t>(segments[6].payload.begin(), segments[6].payload.begin() + 17),
              (std::vector<std::uint8_t>{0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D}));
    EXPECT_EQ(segments[6].payload.size(), 17u + 162u);
    EXPECT_EQ(segments[7].payload, Concat({{0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, dcValues}));
    EXPECT_EQ(std::vector<std::uint8_t>(segments[8].payload.begin(), segments[8].payload.begin() + 17),
              (std::vector<std::uint8_t>{0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}));
    EXPECT_EQ(segments[8].payload.size(), 17u + 162u);
    // One sequential scan of all three components, coefficients 0 to 63.
    EXPECT_EQ(segments[9].payload, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST(EncodeJpeg, ZeroExtentGivesNoBytes)
{
    const std::uint8_t pixel[4] = {};
    EXPECT_TRUE(EncodeJpeg(ShotImage{0, 10, 0, PixelFormat::Bgrx8888, nullptr}).empty());
    EXPECT_TRUE(EncodeJpeg(ShotImage{10, 0, 40, PixelFormat::Bgrx8888, nullptr}).empty());
    EXPECT_TRUE(EncodeJpeg(ShotImage{0, 0, 0, PixelFormat::Rgb565, pixel}).empty());
}

} // namespace
} // namespace zorvend
