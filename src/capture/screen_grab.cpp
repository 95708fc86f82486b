#include "capture/screen_grab.h"

#include "capture/capture_log.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace zorvend {

void GrabScreenRegion(HeldPicture& picture, const SelectionState& selection, ScreenSource& screen,
    const std::optional<DisplayInfo>& display, CaptureLog& log) noexcept
{
    try {
        // The new grab takes the last screenshot's place at once, so that a
        // failed grab never leaves the old one to be cropped and saved again,
        // and reuses its storage: one display-sized bitmap at a time, in
        // memory that is already mapped.
        Bitmap grab = picture.Release();
        if (!display)
            throw std::runtime_error("the primary display could not be read");
        const GrabRect area = MakeGrabRect(selection);
        grab.Reshape(display->Width, display->Height, display->Format);

        // The copy is clipped to the display-sized bitmap. Whatever else the
        // bitmap holds is cut away by the crop.
        const Rect copied{area.Left, area.Top, std::min(area.Width, grab.Width()),
                          std::min(area.Height, grab.Height())};
        if (copied.Width > 0 && copied.Height > 0)
            screen.CopyRect(*display, copied, grab);
        picture.Take(std::move(grab));
    } catch (const std::exception& error) {
        log.CaptureFailed(std::string("zorvend: screen grab failed: ") + error.what());
    } catch (...) {
        log.CaptureFailed("zorvend: screen grab failed");
    }
}

} // namespace zorvend
