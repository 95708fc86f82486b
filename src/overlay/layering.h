// How the overlay lies over the screen: the colour key, the blend at 150, the see-through shape.

#pragma once

#include "core/rect.h"
#include "overlay/canvas.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvend {

// How the overlay is laid over the screen: pixels in kColorKey are fully
// transparent, every other pixel is blended over the screen at
// kOverlayOpacity.
//
// A painted pixel as a window with an alpha channel shows it: premultiplied
// 0xAARRGGBB, all zero in the colour key.
std::uint32_t LayeredPixel(Color color);

// What the screen shows where the overlay paints `color` over the screen
// pixel `screen` (0xRRGGBB): the screen itself in the colour key, else the
// colour blended over it at kOverlayOpacity.
std::uint32_t ShownOver(Color color, std::uint32_t screen);

// A compositor blends a window pixel over the screen as premultiplied
// colour: shown = pixel + screen * (255 - alpha) / 255. Given what the
// screen showed (`seen`, 0xRRGGBB) under the window pixel `oldPixel`, the
// colour it shows once `newPixel` replaces it; nullopt when `oldPixel` hid
// the screen completely.
std::optional<std::uint32_t> Recomposited(std::uint32_t seen, std::uint32_t oldPixel, std::uint32_t newPixel);

// Whether a compositor can show `seen` for the window pixel `pixel` over
// some screen, give or take `tolerance` in each channel: a pixel that is
// not, shows what the window held before.
bool CouldShow(std::uint32_t seen, std::uint32_t pixel, int tolerance);

// The changes a window that shows its pixels opaque, and leaves out the
// see-through ones by its shape, needs to show `canvas`: the runs of pixels
// whose see-through state differs from `seeThrough` (one byte per client
// pixel, 1 for see-through, `stride` bytes from one row to the next), which
// is brought up to date. Rows changed alike one after the other are joined
// into taller rectangles.
struct ShapeChanges {
    std::vector<Rect> SeeThrough; // to leave out of the shape
    std::vector<Rect> Opaque;     // to put back into it
};
ShapeChanges ChangeSeeThrough(const Canvas& canvas, std::uint8_t* seeThrough, std::ptrdiff_t stride);

} // namespace zorvend
