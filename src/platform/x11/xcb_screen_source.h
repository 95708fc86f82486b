// The X11 screen grab: the primary monitor's pixels from the root window, by MIT-SHM or GetImage.

#pragma once

#include "capture/screen_grab.h"
#include "platform/x11/root_image_format.h"
#include "platform/x11/screen_geometry.h"
#include "platform/x11/shm_segment.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

namespace zorvend {

// The screen of an X display as a grab sees it: the root window, which holds
// what is displayed, translucent and override-redirect windows included.
// Pixels come through MIT-SHM when the server offers it (the segment is kept
// for the next grab while it is large enough), else through GetImage, always
// in the root visual's own format.
class XcbScreenSource final : public ScreenSource {
public:
    // `connection` is not owned and must outlive the source; `screenNumber`
    // is the screen that xcb_connect chose.
    XcbScreenSource(xcb_connection_t* connection, int screenNumber);

    DisplayInfo PrimaryDisplay() override;
    void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) override;

private:
    // Copies the root's w x h pixels at (x, y), all on the root, to (targetX, targetY) of `target`.
    void Fetch(const DisplayInfo& display, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
        Bitmap& target, std::int32_t targetX, std::int32_t targetY);
    // The shared segment for an image of `bytes`, or null when MIT-SHM cannot
    // be used; made large enough for a grab of the whole display.
    const ShmSegment* SegmentFor(std::size_t bytes, const RootImageFormat& format, const DisplayInfo& display);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    ScreenGeometryReader geometryReader_;
    bool shmUsable_;
    std::unique_ptr<ShmSegment> segment_;
};

} // namespace zorvend
