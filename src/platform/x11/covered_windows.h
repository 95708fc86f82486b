// The top-level windows whose pixels show in an area, which a hole in the overlay may have to show.

#pragma once

#include "core/rect.h"

#include <cstdint>
#include <vector>

namespace zorvend {

// A top-level window of the desktop as the overlay sees it when it comes up.
struct StackedWindow {
    std::uint32_t Id = 0;
    // Where it lies on the screen, border included.
    Rect Area;
    // Whether it shows pixels at all: mapped, and not input-only.
    bool Viewable = false;
    // Whether it hides everything below its area. A window whose shape may
    // leave holes does not count.
    bool Opaque = false;
};

// The windows of which some pixel shows in `area`, given the desktop's
// top-level windows from the bottom of the stack to the top. The overlay
// covers `area` with a see-through hole wherever the user drags: these are
// the windows whose pixels the hole may have to show.
std::vector<std::uint32_t> WindowsShowingIn(const std::vector<StackedWindow>& bottomToTop, const Rect& area);

} // namespace zorvend
