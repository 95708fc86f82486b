// The JPEG reader: a screenshot file's pixels as libjpeg decodes them with its usual settings.

#include "core/jpeg/jpeg_reader.h"

#include "core/errors.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers
#include <new>

#include <jpeglib.h>

namespace zorvend {
namespace {

// A fatal error jumps back to the setjmp in Decompressor::Guarded, as in the
// writer: only libjpeg's frames and ours without destructors lie between.
struct ErrorManager {
    jpeg_error_mgr pub; // first: libjpeg sees only this part
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void DiscardMessage(j_common_ptr, int) { }
void DiscardOutput(j_common_ptr) { }

// libjpeg's decompressor, destroyed with it.
class Decompressor {
public:
    Decompressor()
    {
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = JumpOnFatalError;
        err_.pub.emit_message = DiscardMessage;
        err_.pub.output_message = DiscardOutput;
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
        if (!Guarded(step))
            throw JpegError(err_.pub.msg_code);
    }

    j_decompress_ptr Info() { return &cinfo_; }

private:
    template <typename Step> bool Guarded(const Step& step)
    {
        if (setjmp(err_.jump) != 0)
            return false;
        step();
        return true;
    }

    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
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
