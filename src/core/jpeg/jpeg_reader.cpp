// The JPEG reader: a screenshot file's pixels as libjpeg decodes them with its usual settings.

#include "core/jpeg/jpeg_reader.h"

#include "core/errors.h"
#include "core/jpeg/libjpeg_errors.h"

#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers
#include <new>

#include <jpeglib.h>

namespace zorvend {
namespace {

// libjpeg's decompressor, destroyed with it.
class Decompressor {
public:
    Decompressor()
    {
        cinfo_.err = errors_.Manager();
        Run([this] { jpeg_create_decompress(&cinfo_); });
        created_ = true;
    }
    ~Decompressor()
    {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Runs `step`, throwing JpegError when libjpeg gave up in it.
    template <typename Step> void Run(const Step& step)
    {
        if (!errors_.Guarded(step))
            throw JpegError(errors_.Code());
    }

    j_decompress_ptr Info() { return &cinfo_; }

private:
    LibjpegErrors errors_;
    jpeg_decompress_struct cinfo_{};
    bool created_ = false;
};

} // namespace

RgbPicture DecodeJpeg(std::span<const std::uint8_t> jpeg)
{
    Decompressor decompressor;
    j_decompress_ptr cinfo = decompressor.Info();
    decompressor.Run([&] {
        jpeg_mem_src(cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(cinfo, TRUE);
        cinfo->out_color_space = JCS_RGB;
        jpeg_start_decompress(cinfo);
    });
    RgbPicture picture;
    picture.Width = static_cast<std::int32_t>(cinfo->output_width);
    picture.Height = static_cast<std::int32_t>(cinfo->output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 3;
    try {
        picture.Rgb.resize(rowBytes * static_cast<std::size_t>(picture.Height));
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
    decompressor.Run([&] {
        while (cinfo->output_scanline < cinfo->output_height) {
            JSAMPROW row = picture.Rgb.data() + rowBytes * cinfo->output_scanline;
            jpeg_read_scanlines(cinfo, &row, 1);
        }
        jpeg_finish_decompress(cinfo);
    });
    return picture;
}

} // namespace zorvend
