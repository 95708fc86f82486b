#pragma once

#include "core/shot_image.h"

#include <cstdint>
#include <vector>

namespace zorvend {

// The complete JPEG stream of `image`: baseline, quality 100, floating-point
// DCT, a JFIF 1.01 header and all tables, nothing else. Empty when either
// extent is 0. Throws JpegError on a fatal error of the JPEG library and
// OutOfResourcesError when memory for the stream or a converted row runs out.
std::vector<std::uint8_t> EncodeJpeg(const ShotImage& image);

} // namespace zorvend
