// The screenshot on the clipboard: the file's own JPEG bytes, and the PNG and bitmap made from them when asked.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvend {

// What the clipboard holds of a screenshot: the JPEG stream written to its
// file, and nothing else. Programs that paste ask for a format; PNG and the
// Windows bitmap are decoded and coded anew on each request, so that the
// memory held between requests is the one JPEG stream.
class ClipboardPicture {
public:
    // The formats offered on Linux, in order of preference for a program
    // that pastes: PNG, which most of them read, then the file's own bytes.
    static constexpr std::string_view kPngType = "image/png";
    static constexpr std::string_view kJpegType = "image/jpeg";
    static constexpr std::array<std::string_view, 2> kMimeTypes{kPngType, kJpegType};

    // `jpeg`: a complete JPEG stream, not empty.
    explicit ClipboardPicture(std::vector<std::uint8_t> jpeg);

    const std::vector<std::uint8_t>& Jpeg() const { return jpeg_; }
    // The picture the JPEG stream decodes to, as a PNG stream.
    std::vector<std::uint8_t> Png() const;
    // The picture the JPEG stream decodes to, as Windows' CF_DIB.
    std::vector<std::uint8_t> Dib() const;
    // The bytes of one of kMimeTypes; none for any other type.
    std::optional<std::vector<std::uint8_t>> InMimeType(std::string_view type) const;

private:
    std::vector<std::uint8_t> jpeg_;
};

} // namespace zorvend
