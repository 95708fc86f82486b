// The displayed screen read back from the root, and the wait until a compositor shows a repaint.

#pragma once

#include "core/rect.h"
#include "platform/x11/root_image_format.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorvend {

// What the X server displays, read back from the root window. Under a
// compositor that is what the compositor last drew, which may lag behind
// what the windows themselves hold.
class DisplayedPixels {
public:
    // `connection` must outlive the object.
    DisplayedPixels(xcb_connection_t* connection, int screenNumber);

    // False when the root's pixels are not true colour: then nothing is read.
    bool Readable() const { return format_.has_value(); }
    // 0xRRGGBB of `area` of the root, row by row; `area` lies on the root.
    std::vector<std::uint32_t> Read(const Rect& area) const;
    // How far, in an 8-bit channel, what the screen shows may be from the
    // colour it was given (see RootImageFormat::Quantization).
    int Quantization() const { return format_ ? format_->Quantization() : 0; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    std::optional<RootImageFormat> format_;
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
