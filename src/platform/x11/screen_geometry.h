// The X screen's geometry: the primary monitor through RandR, and the root window's size.

#pragma once

#include "core/rect.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace zorvend {

// Where the primary monitor lies on the X screen, and how large the screen
// (the root window) is right now. Both change when monitors are added,
// moved or resized.
struct ScreenGeometry {
    Rect Primary;
    std::int32_t RootWidth = 0;
    std::int32_t RootHeight = 0;
};

// Reads the screen geometry of one X screen. The primary monitor is the one
// RandR marks primary, else its first monitor, else the whole screen (no
// RandR 1.5, or no active monitor).
class ScreenGeometryReader {
public:
    // `connection` must outlive the reader. Asks once whether the server
    // knows RandR monitors.
    ScreenGeometryReader(xcb_connection_t* connection, xcb_window_t root);

    ScreenGeometry Read() const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    bool monitors_ = false;
};

} // namespace zorvend
