// The PNG writer: a decoded screenshot as the PNG file that programs paste.

#pragma once

#include "core/jpeg/jpeg_reader.h"

#include <cstdint>
#include <vector>

namespace zorvend {

// The PNG stream of `picture`: 8-bit truecolour without alpha, not
// interlaced, each row filtered by its left neighbour (Sub) and deflated
// with zlib. Throws ImageEncodeError for a picture without pixels or beyond
// the format's limits, OutOfResourcesError when memory runs out.
std::vector<std::uint8_t> EncodePng(const RgbPicture& picture);

} // namespace zorvend
