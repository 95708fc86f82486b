// The monitor the overlay covers: the primary one, else the first listed, else the whole screen.

#pragma once

#include "core/rect.h"

#include <vector>

namespace zorvend {

// A monitor as the window system lists it, in screen coordinates.
struct Monitor {
    Rect Area;
    bool Primary = false;
};

// The monitor the overlay covers: the one marked primary, else the first
// one listed, else the whole screen (`screen`) when none is listed.
Rect PrimaryMonitorArea(const std::vector<Monitor>& monitors, const Rect& screen);

} // namespace zorvend
