// The overlay's system window as the overlay's logic drives it: paint, show and hide.

#pragma once

#include "core/rect.h"

namespace zorvend {

// The overlay's system window, as the overlay's logic drives it. Implemented
// by the platform (Qt on Linux, Win32 on Windows).
class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;

    // Marks an area of the client for the next paint. The area may reach
    // beyond the client; only the part inside it matters.
    virtual void Invalidate(const Rect& area) = 0;
    // Carries out the pending paint at once; a grab of the screen that
    // follows sees its result.
    virtual void PaintNow() = 0;
    // Maps the window (shown and activated) or takes it off the screen.
    // Before each Show the overlay reads the primary display
    // (ScreenSource::PrimaryDisplay) and fits itself to it: the window goes
    // where that reading says, at the overlay's size. The reading itself
    // shows nothing.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace zorvend
