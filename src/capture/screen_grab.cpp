// The screen grab: the primary display's reading, the platform's pixel source, a region's copy.

#include "capture/screen_grab.h"

#include <algorithm>
#include <utility>

namespace zorvend {

void GrabScreenRegion(HeldPicture& picture, const GrabRect& area, ScreenSource& screen, const DisplayInfo& display)
{
    // The new grab takes the last screenshot's place at once and reuses its
    // storage: one display-sized bitmap at a time, in memory that is already
    // mapped.
    Bitmap grab = picture.Release();
    grab.Reshape(display.Width, display.Height, display.Format);

    // The copy is clipped to the display-sized bitmap. Whatever else the
    // bitmap holds is cut away by the crop.
    const Rect copied{area.Left, area.Top, std::min(area.Width, grab.Width()), std::min(area.Height, grab.Height())};
    if (copied.Width > 0 && copied.Height > 0)
        screen.CopyRect(display, copied, grab);
    picture.Take(std::move(grab));
}

} // namespace zorvend
