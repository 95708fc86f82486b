// The DIB writer: a decoded screenshot as the device-independent bitmap Windows programs paste.

#pragma once

#include "core/jpeg/jpeg_reader.h"

#include <cstdint>
#include <vector>

namespace zorvend {

// What Windows' CF_DIB holds for `picture`: a 40-byte BITMAPINFOHEADER
// (24 bits per pixel, uncompressed, positive height) followed by the rows
// bottom to top, each blue, green, red per pixel and padded to 4 bytes.
// Throws ImageEncodeError for a picture without pixels or whose bitmap
// would pass 2 GiB, OutOfResourcesError when memory runs out.
std::vector<std::uint8_t> EncodeDib(const RgbPicture& picture);

} // namespace zorvend
