// The frozen-frame grab: the primary screen's pixels from the picture taken at the trigger.

#pragma once

#include "capture/screen_grab.h"

namespace zorvend {

class FrozenFrameWindow;

// The screen grab of the frozen-frame overlay: the display is the primary
// screen, in physical pixels, and its pixels are those of the picture the
// overlay's window shows, taken at the trigger.
class FrozenFrameSource final : public ScreenSource {
public:
    explicit FrozenFrameSource(const FrozenFrameWindow& window) : window_(window) { }

    DisplayInfo PrimaryDisplay() override;
    // Throws when the window shows no picture.
    void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) override;

private:
    const FrozenFrameWindow& window_;
};

} // namespace zorvend
