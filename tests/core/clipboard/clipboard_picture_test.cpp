// Tests of the clipboard's picture: the file's bytes as they are, PNG and bitmap with the file's decoded pixels.

#include "core/clipboard/clipboard_picture.h"
#include "core/clipboard/dib_writer.h"
#include "core/clipboard/png_writer.h"
#include "core/errors.h"
#include "core/jpeg/jpeg_reader.h"
#include "core/jpeg/jpeg_writer.h"
#include "support/jpeg_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>

namespace zorvend::test {
namespace {

// A screenshot's JPEG stream of a desktop picture.
std::vector<std::uint8_t> ShotJpeg(int width, int height)
{
    const std::vector<std::uint8_t> pixels = DesktopPicture(width, height);
    // Four bytes per Bgrx8888 pixel, so the packed stride is width * 4.
    return EncodeJpeg(ShotImage{width, height, width * 4, PixelFormat::Bgrx8888, pixels.data()});
}

// libpng's reading of a PNG stream as packed red, green, blue rows.
RgbPicture ReadPng(const std::vector<std::uint8_t>& png)
{
    png_image image{};
    // libpng's simplified API needs the version set and the rest of the struct zeroed before
    // reading.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw std::runtime_error(std::string("libpng: ") + image.message);
    // Set after the header is read, so libpng converts whatever the PNG holds to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), {}};
    picture.Rgb.resize(PNG_IMAGE_SIZE(image));
    // A null background and a row stride of 0 ask for packed rows without a colour map.
    if (!png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("libpng: ") + image.message);
    return picture;
}

// djpeg's decoding of `jpeg` with its default settings, as a viewer shows it.
RgbPicture Djpeg(const std::vector<std::uint8_t>& jpeg)
{
    // mkstemp replaces the trailing XXXXXX in place, so path then names the file it created.
    char path[] = "/tmp/zorvend-clipboard-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    std::FILE* file = fdopen(fd, "wb");
    std::fwrite(jpeg.data(), 1, jpeg.size(), file);
    std::fclose(file);
    std::FILE* pipe = popen(("djpeg -pnm " + std::string(path)).c_str(), "r");
    int width = 0, height = 0, maximum = 0;
    RgbPicture picture;
    // Reads the binary PPM header. fgetc eats the single whitespace byte after the maximum, so
    // fread starts at the first sample, and the buffer is sized at one byte per sample.
    if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maximum) == 3 && std::fgetc(pipe) != EOF) {
        picture = RgbPicture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
        // Shrinks to what was actually read, so short output fails the comparison. A bad header
        // leaves the picture empty, and the width check then fails.
        picture.Rgb.resize(std::fread(picture.Rgb.data(), 1, picture.Rgb.size(), pipe));
    }
    pclose(pipe);
    std::remove(path);
    return picture;
}

// Equality for the EXPECT_TRUE comparisons below, which then need no printer for RgbPicture.
bool operator==(const RgbPicture& a, const RgbPicture& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Rgb == b.Rgb;
}

TEST(ClipboardPicture, OffersTheFileBytesAndAPngOfTheirPixels)
{
    // Sizes that leave partial blocks at the right and the bottom.
    for (const auto& [width, height] : {std::pair{37, 21}, std::pair{640, 360}}) {
        const std::vector<std::uint8_t> jpeg = ShotJpeg(width, height);
        const ClipboardPicture picture(jpeg);
        // The JPEG flavour is the stream itself, byte for byte.
        EXPECT_EQ(picture.InMimeType("image/jpeg"), jpeg);
        const RgbPicture decoded = Djpeg(jpeg);
        ASSERT_EQ(decoded.Width, width);
        // The own decoder must match djpeg's defaults, so the PNG carries the pixels a viewer
        // shows.
        EXPECT_TRUE(zorvend::DecodeJpeg(jpeg) == decoded) << "not the pixels djpeg decodes";
        const std::optional<std::vector<std::uint8_t>> png = picture.InMimeType("image/png");
        ASSERT_TRUE(png);
        EXPECT_TRUE(ReadPng(*png) == decoded) << width << "x" << height;
        // The PNG must be smaller than the raw RGB at three bytes a pixel.
        EXPECT_LT(png->size(), decoded.Rgb.size()) << "the PNG is not compressed";
    }
    // An unsupported MIME type gives no data instead of throwing.
    EXPECT_FALSE(ClipboardPicture(ShotJpeg(8, 8)).InMimeType("text/plain"));
}

TEST(ClipboardPicture, BitmapIsBottomUpBgrWithPaddedRows)
{
    // 5 pixels: 15 bytes, padded to 16.
    const RgbPicture picture{5, 2,
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
            35}};
    // Rows come bottom-up, so the second input row (21 ...) is written first. Each pixel's bytes
    // are reversed, 1 2 3 becoming 3 2 1. Each 15-byte row gets one zero byte to reach 16, giving
    // 40 header bytes plus 32.
    const std::vector<std::uint8_t> dib = EncodeDib(picture);
    const std::vector<std::uint8_t> header{40, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> rows{23, 22, 21, 26, 25, 24, 29, 28, 27, 32, 31, 30, 35, 34, 33, 0, 3, 2, 1, 6, 5,
        4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 0};
    ASSERT_EQ(dib.size(), header.size() + rows.size());
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin(), dib.begin() + 40), header);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 40, dib.end()), rows);

    const std::vector<std::uint8_t> jpeg = ShotJpeg(33, 17);
    const std::vector<std::uint8_t> fromJpeg = ClipboardPicture(jpeg).Dib();
    // The bitmap of a JPEG is the bitmap of its decoded pixels.
    EXPECT_EQ(fromJpeg, EncodeDib(zorvend::DecodeJpeg(jpeg)));
}

TEST(ClipboardPicture, DamagedStreamOrEmptyPictureThrows)
{
    std::vector<std::uint8_t> jpeg = ShotJpeg(64, 64);
    // Cut to 20 bytes, the stream ends before any scan data.
    jpeg.resize(20);
    EXPECT_THROW(ClipboardPicture(jpeg).Png(), JpegError);
    EXPECT_THROW(ClipboardPicture({1, 2, 3}).Dib(), JpegError);
    EXPECT_THROW(EncodePng(RgbPicture{}), ImageEncodeError);
    // A zero-width picture is refused even though its height is not zero.
    EXPECT_THROW(EncodeDib(RgbPicture{0, 4, {}}), ImageEncodeError);
}

} // namespace
} // namespace zorvend::test
