// Pictures and a plain libjpeg codec for checking and measuring the writer.

#include "support/jpeg_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace zorvend::test {
namespace {

// Clamps to 0..255 and then truncates toward zero, so 254.7 gives 254 and -3.2 gives 0.
std::uint8_t Clamp(double v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

std::vector<std::uint8_t> BusyPicture(int width, int height)
{
    // Four bytes per pixel and no row padding, so the stride is width * 4.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // A fixed seed, so every call with the same size gives the same bytes.
    std::uint32_t noise = 0x9E3779B9u;
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            // One 32-bit xorshift step per pixel, taken in row order; the grain, the unused byte
            // and so the whole picture depend on that order.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // The low five bits give a grain of -16..15 that is added equally to all three
            // channels.
            const double grain = static_cast<double>(noise & 31) - 16;
            // Waves of several sizes and directions: light, shapes, texture.
            const double s1 = std::sin(x * 0.0041 + y * 0.0023);
            // Rings centred on (700, 400), so pictures smaller than that show only arcs of them.
            const double s2 = std::sin(std::hypot(x - 700.0, y - 400.0) * 0.018);
            // The inner sine bends these diagonal stripes along y, which gives curved edges at
            // several angles.
            const double s3 = std::sin(x * 0.031 - y * 0.027 + 2 * std::sin(y * 0.011));
            // The finest wave, a period of about 52 pixels across, stands for texture.
            const double s4 = std::sin(x * 0.12 + 1.3 * std::sin(y * 0.07)) * std::cos(y * 0.15);
            double r = 128 + 60 * s1 + 40 * s2 + 20 * s3 + 12 * s4 + grain;
            double g = 120 + 50 * s2 - 45 * s3 + 25 * s1 * s4 + grain;
            double b = 110 - 55 * s1 + 35 * s3 + 15 * s4 + grain;
            // Some flat panels with lines of dark text, as windows on a desktop.
            if ((x / 160 + 3 * (y / 90)) % 7 == 0) {
                // The ink is dashes 6 pixels wide and 2 rows high, repeating every 9 columns and
                // every 12 rows, on a near-white ground.
                const bool ink = y % 12 < 2 && x % 9 < 6;
                r = g = b = ink ? 30 : 235;
            }
            // Stored as blue, green, red, unused.
            p[0] = Clamp(b);
            p[1] = Clamp(g);
            p[2] = Clamp(r);
            // The high byte of the noise, so any reader that takes this byte into account gets a
            // different result.
            p[3] = static_cast<std::uint8_t>(noise >> 24); // unused byte: must not matter
        }
    }
    return pixels;
}

std::vector<std::uint8_t> DesktopPicture(int width, int height)
{
    // Starts all zero; the wallpaper then covers every pixel.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // Paints the half-open rectangle [x0, x1) x [y0, y1), clipped to the picture, so rectangles
    // may reach past any edge. Each pixel gets an unused byte of 0xFF.
    const auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xFF;
            }
        }
    };
    // Red grows down the picture, green across it and blue along the diagonal, each by at most 60,
    // 80 or 40 levels.
    for (int y = 0; y < height; ++y) // the wallpaper
        for (int x = 0; x < width; ++x)
            fill(x, y, x + 1, y + 1, Clamp(30 + 60.0 * y / height), Clamp(60 + 80.0 * x / width),
                 Clamp(120 + 40.0 * (x + y) / (width + height)));
    // Squares of 48 x 48 every 90 rows; in a picture less than 702 rows high the lower ones are
    // clipped or dropped.
    for (int i = 0; i < 8; ++i) // icons down the left
        fill(24, 24 + 90 * i, 72, 72 + 90 * i, Clamp(200 - 20 * i), Clamp(80 + 20 * i), Clamp(40 + 25 * i));

    // A separate seeded xorshift that the text alone draws from, so the text lays out the same on
    // every call of the same size.
    std::uint32_t noise = 0x2545F491u;
    const auto next = [&] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return noise;
    };
    // Windows as fractions of the picture (left, top, right, bottom); each later one is painted
    // over the earlier ones, so they overlap.
    static constexpr double kWindows[][4] = {{0.10, 0.08, 0.55, 0.60}, {0.40, 0.25, 0.95, 0.85},
                                             {0.20, 0.55, 0.60, 0.98}};
    for (const auto& w : kWindows) {
        const int x0 = static_cast<int>(w[0] * width), y0 = static_cast<int>(w[1] * height);
        const int x1 = static_cast<int>(w[2] * width), y1 = static_cast<int>(w[3] * height);
        // A one-pixel grey frame outside the window, which the next three fills leave showing.
        fill(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 90, 90, 90); // border
        fill(x0, y0, x1, y0 + 28, 52, 101, 164);         // title bar
        fill(x0, y0 + 28, x1, y1, 246, 246, 246);        // client area
        // The left quarter of the client area, below the 28-row title bar.
        fill(x0, y0 + 28, x0 + (x1 - x0) / 4, y1, 228, 232, 236); // side panel
        // Lines of text: glyphs of strokes, dark with grey edges.
        for (int line = y0 + 40; line + 12 < y1; line += 18) {
            // Lines begin 40 rows under the top, every 18 rows; the indent steps through 0, 6 and
            // 12 pixels with the line number.
            int x = x0 + 8 + (line / 18 % 3) * 6;
            // Each line stops a random 0..119 pixels short of the right edge, so line lengths
            // vary.
            const int end = x1 - 8 - static_cast<int>(next() % 120);
            while (x + 8 < end) {
                // Each glyph is a 6 x 10 cell whose set bits are chosen from this value.
                const std::uint32_t glyph = next();
                for (int gy = 0; gy < 10; ++gy) {
                    for (int gx = 0; gx < 6; ++gx) {
                        // Only rows 0, 4 and 8 and columns 0 and 3 of the cell can be inked, so
                        // the glyphs are made of strokes rather than noise.
                        if ((glyph >> ((gy * 3 + gx) % 31)) & 1 && (gy % 4 == 0 || gx % 3 == 0)) {
                            fill(x + gx, line + gy, x + gx + 1, line + gy + 1, 30, 30, 34);
                            // The grey pixel right of each dark one gives the soft edge; a dark
                            // pixel painted next in the same row covers it again.
                            fill(x + gx + 1, line + gy, x + gx + 2, line + gy + 1, 150, 150, 155);
                        }
                    }
                }
                // Glyphs sit 7 pixels apart; one in five on average adds 6 more, as a space
                // between words.
                x += 7 + (glyph % 5 == 0 ? 6 : 0);
            }
        }
    }
    return pixels;
}

std::vector<std::uint8_t> BgrxToRgb(std::span<const std::uint8_t> bgrx)
{
    std::vector<std::uint8_t> rgb;
    // A trailing group of fewer than four bytes is dropped; an empty span gives an empty result.
    rgb.reserve(bgrx.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        rgb.push_back(bgrx[i + 2]);
        rgb.push_back(bgrx[i + 1]);
        rgb.push_back(bgrx[i]);
    }
    return rgb;
}

namespace {

// A compressor with the writer's settings for a `width` x `height` RGB
// picture, into libjpeg's own memory destination. libjpeg's default error
// exit prints the message and ends the process: enough for a test or a
// benchmark, where any libjpeg error is a failure.
void SetUpReferenceCompress(jpeg_compress_struct& cinfo, jpeg_error_mgr& err, unsigned char** out,
                            unsigned long* size, int width, int height)
{
    // The error manager must be set before jpeg_create_compress, which uses it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    // Must be set before jpeg_set_defaults, which picks the JPEG colour space and the sampling
    // from it.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Set after jpeg_set_defaults, which would reset it.
    cinfo.dct_method = JDCT_FLOAT;
    // Also after the defaults, which install the standard tables; TRUE limits the quantizer values
    // to 1..255, as baseline requires.
    jpeg_set_quality(&cinfo, 100, TRUE);
}

} // namespace

std::vector<std::uint8_t> EncodeRgbReference(int width, int height, const std::uint8_t* rgb)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    SetUpReferenceCompress(cinfo, err, &out, &size, width, height);
    // TRUE writes every quantization and Huffman table into the stream.
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes a non-const row but only reads it; rows are width * 3 bytes apart.
        JSAMPROW row = const_cast<std::uint8_t*>(rgb) + static_cast<std::size_t>(cinfo.next_scanline) * width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer belongs to jpeg_mem_dest, which allocates it with malloc, so it is copied out and
    // then released with std::free.
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

std::vector<std::uint8_t> EncodeCoefficientsReference(int width, int height,
                                                      const std::vector<std::vector<std::int16_t>>& components)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The coefficients go in through jpeg_write_coefficients, so no colour conversion, DCT or
    // quantization is run.
    SetUpReferenceCompress(cinfo, err, &out, &size, width, height);

    // Arrays of the sizes jpeg_write_coefficients reads, filled from
    // `components`.
    jvirt_barray_ptr arrays[3];
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        // Blocks across one component: width * factor / 16, rounded up. With width 100, a factor
        // of 2 gives 13 blocks, or ceil(100 / 8), and a factor of 1 gives 7.
        const JDIMENSION blocksWide = (static_cast<JDIMENSION>(width) * comp.h_samp_factor + 15) / 16;
        const JDIMENSION blocksHigh = (static_cast<JDIMENSION>(height) * comp.v_samp_factor + 15) / 16;
        // Rounded up to whole MCUs, 13 to 14 for a factor of 2, since libjpeg's arrays cover whole
        // MCUs; TRUE below zeroes the blocks so these extra padding blocks stay zero.
        const JDIMENSION roundedWide = (blocksWide + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const JDIMENSION roundedHigh = (blocksHigh + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        arrays[c] = (*cinfo.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE,
                                                      roundedWide, roundedHigh, comp.v_samp_factor);
    }
    (*cinfo.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&cinfo));
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const JDIMENSION blocksWide = (static_cast<JDIMENSION>(width) * comp.h_samp_factor + 15) / 16;
        const JDIMENSION blocksHigh = (static_cast<JDIMENSION>(height) * comp.v_samp_factor + 15) / 16;
        // Must hold at least blocksHigh * blocksWide * 64 values, one row of blocks after another;
        // nothing checks this.
        const std::vector<std::int16_t>& values = components[static_cast<std::size_t>(c)];
        for (JDIMENSION row = 0; row < blocksHigh; ++row) {
            // Asks for one block row, writable, at a time.
            JBLOCKARRAY rows = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c],
                                                                row, 1, TRUE);
            for (JDIMENSION column = 0; column < blocksWide; ++column)
                std::copy_n(&values[(static_cast<std::size_t>(row) * blocksWide + column) * 64], 64,
                            rows[0][column]);
        }
    }
    // Writes the header and all tables at once; the blocks are coded during jpeg_finish_compress.
    jpeg_write_coefficients(&cinfo, arrays);
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> jpeg)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // Without smoothing, each chroma sample covers its whole block of pixels.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // The source reads the caller's bytes in place, so `jpeg` must stay alive until the decode
    // ends.
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Both settings must come after jpeg_read_header, which sets their defaults, and before
    // jpeg_start_decompress, which fixes the output size.
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    DecodedImage image;
    image.width = static_cast<int>(cinfo.output_width);
    image.height = static_cast<int>(cinfo.output_height);
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is read straight into its own row of the result.
        JSAMPROW row = image.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

} // namespace zorvend::test
