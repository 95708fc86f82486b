// A pixel format's name, for test output.

#pragma once

#include "core/shot_image.h"

namespace zorvend::test {

// A pixel format's name, for test output.
inline const char* FormatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bgrx8888: return "Bgrx8888";
    case PixelFormat::Bgr888: return "Bgr888";
    case PixelFormat::Rgb888: return "Rgb888";
    case PixelFormat::Rgb565: return "Rgb565";
    }
    return "?";
}

} // namespace zorvend::test
