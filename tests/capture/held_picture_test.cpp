// Tests of the held picture and its bitmap: size changes keep the top-left part, new area is white.

#include "capture/held_picture.h"

#include "core/errors.h"
#include "support/shot_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvend {
namespace {

using test::PixelAt;
using test::WhiteIn;

// A distinct, never-white value for every pixel of a small picture.
std::uint32_t Original(std::int32_t x, std::int32_t y, PixelFormat format)
{
    // Row-major index plus one, so every pixel of a 6 x 4 picture gets a distinct value from 1 to
    // 54 and none is zero; for example, (2, 1) gives 19.
    const std::uint32_t value = static_cast<std::uint32_t>(y * 16 + x + 1);
    // For the three- and four-byte formats the value is spread over all three colour bytes, and
    // the modulo keeps it below 0xFFFFFF, so it never equals white; at (2, 1), 19 * 0x010203 =
    // 0x132639. Rgb565 keeps the small value, which is far from 0xFFFF.
    return format == PixelFormat::Rgb565 ? value : value * 0x010203 % 0xFFFFFF;
}

// Fills a new bitmap with Original's values in each format's byte order, so a test can read any
// pixel back and compare it.
Bitmap PatternBitmap(std::int32_t width, std::int32_t height, PixelFormat format)
{
    Bitmap bitmap(width, height, format);
    const std::ptrdiff_t bytes = BytesPerPixel(format);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = Original(x, y, format);
            // Row gives the start of row y, so the padded stride is respected; the column offset
            // is x times the pixel size.
            std::uint8_t* p = bitmap.Row(y) + x * bytes;
            switch (format) {
            // Blue first: the low byte of the value goes to byte 0. The fourth byte of a Bgrx8888
            // pixel is not written.
            case PixelFormat::Bgrx8888:
            case PixelFormat::Bgr888:
                p[0] = v & 0xFF, p[1] = v >> 8 & 0xFF, p[2] = v >> 16 & 0xFF;
                break;
            // Red first: the same value in reverse byte order, so a reader that ignored the format
            // would fail this case.
            case PixelFormat::Rgb888:
                p[0] = v >> 16 & 0xFF, p[1] = v >> 8 & 0xFF, p[2] = v & 0xFF;
                break;
            case PixelFormat::Rgb565:
                // Copies two bytes from the start of the value's storage as the 16-bit pixel.
                std::memcpy(p, &v, 2);
                break;
            }
        }
    }
    return bitmap;
}

struct SizeChange {
    bool height; // SetHeight, else SetWidth
    std::int32_t value;
};

struct CropCase {
    std::string name;
    PixelFormat format;
    std::vector<SizeChange> changes;
    std::int32_t width, height;
    // The region of the original that survives every change; the rest is white.
    std::int32_t keptWidth, keptHeight;

    // Makes test listings show the case name instead of the struct's bytes.
    friend void PrintTo(const CropCase& c, std::ostream* os) { *os << c.name; }
};

class SizeChanges : public testing::TestWithParam<CropCase> {};

// Starting from a 6 x 4 picture, each sequence of size changes keeps the
// top-left part that every step kept and makes every other pixel white.
TEST_P(SizeChanges, KeepTheTopLeftPartAndAddWhite)
{
    const CropCase& c = GetParam();
    HeldPicture picture;
    picture.Take(PatternBitmap(6, 4, c.format));
    // Changes run in order, and a pixel survives only if every intermediate size still covered it;
    // width 6 to 3 to 5 keeps only columns 0 to 2.
    for (const SizeChange& change : c.changes)
        change.height ? picture.SetHeight(change.value) : picture.SetWidth(change.value);

    const ShotImage image = picture.Image();
    ASSERT_EQ(image.Width, c.width);
    ASSERT_EQ(image.Height, c.height);
    ASSERT_EQ(image.Format, c.format);
    ASSERT_NE(image.Pixels, nullptr);
    for (std::int32_t y = 0; y < c.height; ++y) {
        for (std::int32_t x = 0; x < c.width; ++x) {
            // Inside the kept region the original value is expected, everywhere else white in the
            // bitmap's format.
            const bool kept = x < c.keptWidth && y < c.keptHeight;
            EXPECT_EQ(PixelAt(image, x, y), kept ? Original(x, y, c.format) : WhiteIn(c.format))
                << "at " << x << "," << y;
        }
    }
}

// Each case starts from 6 x 4, and the kept extents are the smallest width and height reached,
// counting the start. GrowHeightShrinkWidth goes from 4 to 5 high and from 6 to 4 wide, so 4 x 4
// of the original survive in a 4 x 5 picture.
INSTANTIATE_TEST_SUITE_P(
    HeldPicture, SizeChanges,
    testing::Values(
        CropCase{"ShrinkHeightThenWidth", PixelFormat::Bgrx8888, {{true, 3}, {false, 2}}, 2, 3, 2, 3},
        CropCase{"GrowHeightThenWidth", PixelFormat::Bgrx8888, {{true, 7}, {false, 9}}, 9, 7, 6, 4},
        CropCase{"GrowHeightShrinkWidth", PixelFormat::Bgrx8888, {{true, 5}, {false, 4}}, 4, 5, 4, 4},
        CropCase{"ShrunkColumnsComeBackWhite", PixelFormat::Bgrx8888, {{false, 3}, {false, 5}}, 5, 4, 3, 4},
        CropCase{"ShrunkRowsComeBackWhite", PixelFormat::Bgrx8888, {{true, 1}, {true, 4}}, 6, 4, 6, 1},
        CropCase{"ThreeBytePixels", PixelFormat::Bgr888, {{false, 3}, {true, 6}, {false, 7}}, 7, 6, 3, 4},
        CropCase{"RgbOrder", PixelFormat::Rgb888, {{true, 2}, {false, 8}}, 8, 2, 6, 2},
        CropCase{"SixteenBitPixels", PixelFormat::Rgb565, {{false, 5}, {true, 9}}, 5, 9, 5, 4}),
    [](const testing::TestParamInfo<CropCase>& info) { return info.param.name; });

TEST(HeldPicture, SameSizeChangesNothing)
{
    HeldPicture picture;
    picture.Take(PatternBitmap(6, 4, PixelFormat::Bgrx8888));
    const std::uint8_t* pixels = picture.Image().Pixels;
    picture.SetHeight(4);
    picture.SetWidth(6);
    // An unchanged pixel pointer shows that setting the current size neither reallocates nor
    // copies.
    EXPECT_EQ(picture.Image().Pixels, pixels);
    EXPECT_EQ(PixelAt(picture.Image(), 5, 3), Original(5, 3, PixelFormat::Bgrx8888));
}

TEST(HeldPicture, ZeroExtentRecordsTheSizeWithoutPixels)
{
    HeldPicture picture;
    picture.Take(PatternBitmap(6, 4, PixelFormat::Rgb565));
    // A zero height drops the pixels but keeps the width, so the later SetWidth still has a size
    // to report.
    picture.SetHeight(0);
    EXPECT_FALSE(picture.HasPixels());
    EXPECT_EQ(picture.Image().Pixels, nullptr);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 0);

    picture.SetWidth(5);
    EXPECT_FALSE(picture.HasPixels());
    EXPECT_EQ(picture.Width(), 5);

    // Both extents non-zero again: a new picture, all white, in the format
    // of the last bitmap held.
    picture.SetHeight(3);
    const ShotImage image = picture.Image();
    ASSERT_NE(image.Pixels, nullptr);
    EXPECT_EQ(image.Format, PixelFormat::Rgb565);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(image, x, y), 0xFFFFu);
}

TEST(HeldPicture, EmptyAtFirstAndAfterRelease)
{
    HeldPicture picture;
    EXPECT_FALSE(picture.HasPixels());
    EXPECT_EQ(picture.Image().Width, 0);

    picture.Take(PatternBitmap(6, 4, PixelFormat::Bgrx8888));
    // Release hands the bitmap out and leaves the picture as empty as a new one, with zero width
    // and height.
    const Bitmap released = picture.Release();
    EXPECT_EQ(released.Width(), 6);
    EXPECT_FALSE(picture.HasPixels());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
}

TEST(HeldPicture, TakingABitmapReplacesTheOldOne)
{
    HeldPicture picture;
    picture.Take(PatternBitmap(6, 4, PixelFormat::Bgrx8888));
    Bitmap second(2, 2, PixelFormat::Bgrx8888);
    second.FillWhite({0, 0, 2, 2});
    // Take replaces size and pixels entirely; nothing of the 6 x 4 pattern remains.
    picture.Take(std::move(second));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(PixelAt(picture.Image(), 0, 0), 0xFFFFFFu);
}

TEST(HeldPicture, NegativeSizeIsRefusedAndChangesNothing)
{
    HeldPicture picture;
    picture.Take(PatternBitmap(6, 4, PixelFormat::Bgrx8888));
    // Each refused call must throw before touching the size, so both extents stay 6 x 4.
    EXPECT_THROW(picture.SetHeight(-1), std::invalid_argument);
    EXPECT_THROW(picture.SetWidth(-1), std::invalid_argument);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 4);
}

TEST(Bitmap, SizeBeyondMemoryIsOutOfResources)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    try {
        // (2^31 - 1)^2 pixels of 4 bytes each come to about 2^64 bytes, which the constructor must
        // report as OutOfResourcesError.
        Bitmap(kMax, kMax, PixelFormat::Bgrx8888);
        FAIL() << "a bitmap of 2^64 bytes was made";
    } catch (const OutOfResourcesError& error) {
        EXPECT_STREQ(error.what(), "Out of system resources");
    }
}

TEST(Bitmap, RowsArePaddedToFourBytes)
{
    // Each row is width times pixel size rounded up to a multiple of four: 3 * 3 = 9 gives 12, 3 *
    // 2 = 6 gives 8, and 3 * 4 = 12 stays 12.
    EXPECT_EQ(Bitmap(3, 2, PixelFormat::Bgr888).Stride(), 12);
    EXPECT_EQ(Bitmap(3, 2, PixelFormat::Rgb565).Stride(), 8);
    EXPECT_EQ(Bitmap(3, 2, PixelFormat::Bgrx8888).Stride(), 12);
}

} // namespace
} // namespace zorvend
