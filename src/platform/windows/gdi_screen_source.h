// The Windows screen grab: the primary display's size, and its pixels by BitBlt with CAPTUREBLT.

#pragma once

#include "capture/screen_grab.h"

namespace zorvend {

// The primary display through GDI: its size from GetSystemMetrics, its
// pixels copied with BitBlt from a display device context, layered windows
// (the overlay) included.
class GdiScreenSource final : public ScreenSource {
public:
    DisplayInfo PrimaryDisplay() override;
    void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) override;
};

} // namespace zorvend
