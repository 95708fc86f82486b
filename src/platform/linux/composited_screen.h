#pragma once

#include "core/rect.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace zorvend {

// What the X server displays, read back from the root window. Under a
// compositor that is what the compositor last drew, which may lag behind
// what the windows themselves hold.
class DisplayedPixels {
public:
    // `connection` must outlive the object.
    DisplayedPixels(xcb_connection_t* connection, int screenNumber);

    // False when the root's pixels are not 32-bit blue, green, red, unused:
    // then nothing is read.
    bool Readable() const { return readable_; }
    // 0xRRGGBB of `area` of the root, row by row; `area` lies on the root.
    std::vector<std::uint32_t> Read(const Rect& area) const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    bool readable_ = false;
};

// An area of a translucent window that has just been repainted: where it
// lies on the root, what the screen showed there before, and the window's
// premultiplied pixels before and after the paint, row by row.
struct RepaintedArea {
    Rect OnRoot;
    std::vector<std::uint32_t> ShownBefore;
    std::vector<std::uint32_t> OldPixels;
    std::vector<std::uint32_t> NewPixels;
};

using Deadline = std::chrono::steady_clock::time_point;

// What the screen shows of `area` once it shows the window's `pixels` there
// (a compositor may still show older ones): read until every pixel is one
// that `pixels` can give, or until `deadline`.
std::vector<std::uint32_t> ReadWhenShowing(const DisplayedPixels& displayed, const Rect& area,
                                           const std::vector<std::uint32_t>& pixels, Deadline deadline);

// Waits until the displayed screen shows every changed pixel of `areas`
// as the compositor blends the new pixels over what the old ones showed,
// or until `deadline`. Returns whether it did.
bool WaitUntilComposited(const DisplayedPixels& displayed, const std::vector<RepaintedArea>& areas,
                         Deadline deadline);

} // namespace zorvend
