// The screen and files in end-to-end tests: root pixels, cjpeg's reference bytes, file contents.

#pragma once

#include "core/rect.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zorvend::test {

// The root's pixel (x, y) as displayed, 0xRRGGBB, on a 24- or 32-bit root.
std::uint32_t RootPixel(xcb_connection_t* connection, xcb_window_t root, int x, int y);

// What cjpeg, libjpeg's own tool, writes for `area` of a picture (0xRRGGBB
// at each pixel) with Zorvend's settings: quality 100, baseline, float DCT.
// `scratch` is a directory for its input.
std::string CjpegOf(
    const std::function<std::uint32_t(int x, int y)>& picture, const Rect& area, const std::filesystem::path& scratch);

// A file's bytes.
std::string FileContents(const std::filesystem::path& file);

} // namespace zorvend::test
