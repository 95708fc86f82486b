// The screen grab: the primary display's reading, the platform's pixel source, a region's copy.

#pragma once

#include "capture/bitmap.h"
#include "capture/held_picture.h"
#include "core/selection.h"
#include "core/shot_image.h"

#include <cstdint>

namespace zorvend {

// One reading of the primary display: its size in pixels, the format of its
// pixels, and where its top-left pixel lies on the screen (the desktop of all
// monitors), which is (0, 0) where the platform has nothing else.
// Grabbable is false for a display whose pixels no grab can read (an X
// screen of depth 8, whose pixels are colour-map indices); Format then means
// nothing, and every capture on it fails.
struct DisplayInfo {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    PixelFormat Format = PixelFormat::Bgrx8888;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    bool Grabbable = true;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// What the platform supplies for a screen grab. Coordinates are those of the
// primary display: (0, 0) is its top-left pixel, whatever its place on the
// desktop.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // Looks the primary display up afresh; throws when it cannot. A display
    // whose pixels no grab reads is still read, not Grabbable.
    virtual DisplayInfo PrimaryDisplay() = 0;
    // Copies `area` of the screen, in the coordinates of `display` (a reading
    // of PrimaryDisplay), to the top-left corner of `target`, which is at
    // least that large and in that display's format. What lies outside the
    // screen comes out white. Throws when the copy fails.
    virtual void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) = 0;
};

// Replaces the picture with a bitmap of `display`'s size whose top-left part
// holds `area` of the screen, as far as the bitmap reaches; the crop that
// follows (height, then width) leaves exactly that rectangle, white beyond
// the display. Throws when the grab fails: the picture is then empty, so
// that no earlier screenshot is ever saved in its place.
void GrabScreenRegion(HeldPicture& picture, const GrabRect& area, ScreenSource& screen, const DisplayInfo& display);

} // namespace zorvend
