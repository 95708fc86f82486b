// The screenshot on the clipboard: the file's own JPEG bytes, and the PNG and bitmap made from them when asked.

#include "core/clipboard/clipboard_picture.h"

#include "core/clipboard/dib_writer.h"
#include "core/clipboard/png_writer.h"
#include "core/jpeg/jpeg_reader.h"

#include <utility>

namespace zorvend {

ClipboardPicture::ClipboardPicture(std::vector<std::uint8_t> jpeg) : jpeg_(std::move(jpeg)) { }

std::vector<std::uint8_t> ClipboardPicture::Png() const
{
    return EncodePng(DecodeJpeg(jpeg_));
}

std::vector<std::uint8_t> ClipboardPicture::Dib() const
{
    return EncodeDib(DecodeJpeg(jpeg_));
}

std::optional<std::vector<std::uint8_t>> ClipboardPicture::InMimeType(std::string_view type) const
{
    if (type == kPngType)
        return Png();
    if (type == kJpegType)
        return jpeg_;
    return std::nullopt;
}

} // namespace zorvend
