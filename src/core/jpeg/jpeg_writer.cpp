// The JPEG writer: libjpeg's baseline quality-100 stream of a picture, and its header and tables.

#include "core/jpeg/jpeg_writer.h"

#include "core/errors.h"
#include "core/jpeg/libjpeg_errors.h"

#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo's extended input colour spaces are required"
#endif

namespace zorvend {
namespace {

// Appends the stream to a growing byte vector.
struct VectorDestination {
    jpeg_destination_mgr pub; // first: libjpeg sees only this part
    std::vector<std::uint8_t>* bytes;
    bool outOfMemory;
};

constexpr std::size_t kFirstChunk = 64 * 1024;

VectorDestination& DestinationOf(j_compress_ptr cinfo)
{
    return *reinterpret_cast<VectorDestination*>(cinfo->dest);
}

// Resizes the vector to `size` and hands libjpeg the part from `written` on.
// Returns false when memory runs out.
bool GrowDestination(j_compress_ptr cinfo, std::size_t written, std::size_t size)
{
    VectorDestination& dest = DestinationOf(cinfo);
    try {
        dest.bytes->resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    dest.pub.next_output_byte = dest.bytes->data() + written;
    dest.pub.free_in_buffer = size - written;
    return true;
}

void InitDestination(j_compress_ptr cinfo)
{
    if (!GrowDestination(cinfo, 0, kFirstChunk)) {
        DestinationOf(cinfo).outOfMemory = true;
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
}

// Called when the whole buffer is full.
boolean EmptyDestination(j_compress_ptr cinfo)
{
    const std::size_t written = DestinationOf(cinfo).bytes->size();
    if (!GrowDestination(cinfo, written, written * 2)) {
        DestinationOf(cinfo).outOfMemory = true;
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    VectorDestination& dest = DestinationOf(cinfo);
    dest.bytes->resize(dest.bytes->size() - dest.pub.free_in_buffer); // shrinking cannot fail
}

// A libjpeg compression object, destroyed however the encoding ends.
class Compressor {
public:
    explicit Compressor(std::vector<std::uint8_t>& bytes)
    {
        cinfo_.err = errors_.Manager();
        dest_.pub.init_destination = InitDestination;
        dest_.pub.empty_output_buffer = EmptyDestination;
        dest_.pub.term_destination = TermDestination;
        dest_.bytes = &bytes;
        dest_.outOfMemory = false;
    }
    ~Compressor() { jpeg_destroy_compress(&cinfo_); } // also right when creation failed: cinfo_ starts zeroed
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Runs `step`, which calls into libjpeg (see LibjpegErrors::Guarded),
    // and throws what a fatal error in it means.
    template <typename Step>
    void Run(const Step& step)
    {
        if (errors_.Guarded(step))
            return;
        if (dest_.outOfMemory)
            throw OutOfResourcesError();
        throw JpegError(errors_.Code());
    }

    j_compress_ptr Info() { return &cinfo_; }
    jpeg_destination_mgr* Destination() { return &dest_.pub; }

private:
    LibjpegErrors errors_;
    jpeg_compress_struct cinfo_{};
    VectorDestination dest_{};
};

// How libjpeg is fed rows held in a format: libjpeg-turbo reads the 24- and
// 32-bit layouts as they are, with the same output as from red, green, blue.
struct Input {
    J_COLOR_SPACE colorSpace;
    int components;
    bool convertRows; // through one row of 8-bit red, green and blue
};

Input InputFor(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bgrx8888: return {JCS_EXT_BGRX, 4, false};
    case PixelFormat::Bgr888: return {JCS_EXT_BGR, 3, false};
    case PixelFormat::Rgb888: return {JCS_RGB, 3, false};
    case PixelFormat::Rgb565: break;
    }
    return {JCS_RGB, 3, true};
}

// Expands one row of 5-6-5 pixels to 8-bit red, green and blue, replicating
// the top bits into the low ones so that full intensity stays 255.
void ConvertRgb565Row(const std::uint8_t* in, std::uint8_t* out, std::int32_t width)
{
    for (std::int32_t x = 0; x < width; ++x, in += 2, out += 3) {
        std::uint16_t v;
        std::memcpy(&v, in, sizeof v);
        const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        out[0] = static_cast<std::uint8_t>(r << 3 | r >> 2);
        out[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
        out[2] = static_cast<std::uint8_t>(b << 3 | b >> 2);
    }
}

// Creates the compression object with the writer's settings and starts
// the stream. To be run through Compressor::Run.
void StartCompress(Compressor& compressor, std::int32_t width, std::int32_t height, const Input& input)
{
    j_compress_ptr cinfo = compressor.Info();
    jpeg_create_compress(cinfo);
    cinfo->dest = compressor.Destination();
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->in_color_space = input.colorSpace;
    cinfo->input_components = input.components;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, 100, TRUE);
    jpeg_start_compress(cinfo, TRUE); // rejects sizes beyond the format's limit
}

HuffmanTableBits TableBitsOf(const JHUFF_TBL& table)
{
    HuffmanTableBits bits;
    int count = 0;
    for (int length = 1; length <= 16; ++length) {
        bits.CodesOfLength[length - 1] = table.bits[length];
        count += table.bits[length];
    }
    bits.Symbols.assign(table.huffval, table.huffval + count);
    return bits;
}

// The size of the stream's part from its start to the end of the SOS
// segment; 0 when `bytes` does not hold all of it.
std::size_t HeaderLength(const std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 2; // SOI
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        at += 2 + (static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
        if (marker == 0xDA)
            return at <= bytes.size() ? at : 0;
    }
    return 0;
}

} // namespace

JpegStreamStart StartJpegStream(std::int32_t width, std::int32_t height)
{
    JpegStreamStart start;
    std::vector<std::uint8_t> bytes;
    Compressor compressor(bytes);
    j_compress_ptr cinfo = compressor.Info();
    const Input input{JCS_RGB, 3, false};
    compressor.Run([&] { StartCompress(compressor, width, height, input); });

    // libjpeg writes the frame and scan headers with the first row, and
    // entropy-coded data only once a whole row of MCUs is in (or the last
    // row, in a picture one row high): what precedes the data is the header.
    std::vector<std::uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(width) * 3);
        for (int i = 0; i < 2; ++i) {
            start.Quantization[i] = std::to_array(cinfo->quant_tbl_ptrs[i]->quantval);
            start.DcTables[i] = TableBitsOf(*cinfo->dc_huff_tbl_ptrs[i]);
            start.AcTables[i] = TableBitsOf(*cinfo->ac_huff_tbl_ptrs[i]);
        }
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
    compressor.Run([&] {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(cinfo, &rowPointer, 1);
    });
    bytes.resize(bytes.size() - compressor.Destination()->free_in_buffer);
    const std::size_t length = HeaderLength(bytes);
    if (length == 0)
        throw JpegError(JERR_CANT_SUSPEND);
    bytes.resize(length);
    start.Header = std::move(bytes);
    return start;
}

std::vector<std::uint8_t> EncodeJpeg(const ShotImage& image)
{
    std::vector<std::uint8_t> bytes;
    if (image.Width <= 0 || image.Height <= 0)
        return bytes;

    Compressor compressor(bytes);
    j_compress_ptr cinfo = compressor.Info();
    const Input input = InputFor(image.Format);

    compressor.Run([&] { StartCompress(compressor, image.Width, image.Height, input); });

    std::vector<std::uint8_t> converted;
    if (input.convertRows) {
        try {
            converted.resize(static_cast<std::size_t>(image.Width) * 3);
        } catch (const std::bad_alloc&) {
            throw OutOfResourcesError();
        }
    }

    compressor.Run([&] {
        for (std::int32_t y = 0; y < image.Height; ++y) {
            const std::uint8_t* held = image.Pixels + y * image.Stride;
            // libjpeg only reads input rows; its interface is just not const.
            JSAMPROW row = const_cast<std::uint8_t*>(held);
            if (input.convertRows) {
                ConvertRgb565Row(held, converted.data(), image.Width);
                row = converted.data();
            }
            jpeg_write_scanlines(cinfo, &row, 1);
        }
        jpeg_finish_compress(cinfo);
    });
    return bytes;
}

} // namespace zorvend
