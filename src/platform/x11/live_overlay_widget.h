// The live overlay's window on X11: its pixels, its X shape without a compositor, the paint a capture waits for.
#pragma once

#include "core/rect.h"
#include "platform/qt/overlay_widget.h"
#include "platform/x11/composited_screen.h"
#include "platform/x11/window_shape.h"

#include <QImage>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace zorvend {

// The overlay widget behind QtOverlayWindow, over the primary monitor,
// showing what the overlay paints over the live screen. Translucent, it is a
// window with an alpha channel for a compositor; otherwise it is opaque and
// its X shape leaves out the see-through pixels. Everything the overlay
// paints is kept in `pixels_`, in the window's own format, at the display's
// physical pixels, while the window is shown.
class LiveOverlayWidget final : public OverlayWidget {
public:
    LiveOverlayWidget(SelectionOverlay& overlay, xcb_connection_t* connection, int screenNumber, const Rect& monitor,
        bool translucent);

    bool Translucent() const { return translucent_; }

    // The window is painted whole each time it is shown, so nothing
    // screen-sized is kept while it is hidden, which is most of the time:
    // neither `pixels_` nor Qt's backing store (shared memory the size of
    // the window, 8 MB at 1920 x 1080) with its server-side pixmap.
    void ShowWindow();
    void HideWindow();

    void Invalidate(const Rect& area);

    // The synchronous paint of a capture. It has to reach the displayed
    // screen before the grab reads it:
    // 1. repaint() runs paintEvent at once and puts the result into the X
    //    window (with the shape changes sent before the pixels);
    // 2. a round trip on Qt's connection returns only when the server has
    //    carried out every request sent on it, and the server handles a
    //    grab sent afterwards, on any connection, after those;
    // 3. without a compositor the window's pixels are the screen's, so that
    //    is all. With one, the screen shows the change only once the
    //    compositor has drawn it. Before the paint, read what the screen
    //    shows in the area once it shows the window's current pixels there;
    //    after it, wait until it shows what the new pixels blended over that
    //    give. Both waits share one bound: a compositor that never catches
    //    up delays the grab, it does not stop it.
    void PaintNow();

private:
    QRect PictureRect() const override { return pixels_.rect(); }
    // Has the overlay paint `areas` into `pixels_`, turns them into the
    // window's pixels there and draws them; without a compositor, changes
    // the window's shape to match.
    void Paint(QPainter& painter, const std::vector<QRect>& areas) override;

    // Puts the window over exactly `monitor`, in physical pixels. Qt places
    // and sizes windows in logical units (a screen's logical origin is its
    // physical one) and rounds sizes to physical pixels, which can miss the
    // monitor by a pixel at a fractional scale factor. So Qt is given the
    // logical size it reads back from a window of the monitor's size, and
    // the X window the monitor's own rectangle; unless Qt's backing store
    // would then fall a pixel short of the window (at some factors other
    // than 1.25, 1.5 and 2), when the window stays Qt's, a pixel larger.
    void PlaceOn(const Rect& monitor);
    // Has Qt make the X window, with a visual that has an alpha channel when
    // the widget is translucent.
    void CreateWindow();

    std::vector<std::uint32_t> Pixels(const QRect& area) const;
    void RoundTrip() const;

    xcb_connection_t* connection_;
    Rect monitor_;
    bool translucent_;
    QImage pixels_;
    // Client areas invalidated and not painted yet, in physical pixels.
    QRegion pending_;
    // Which pixels the X shape leaves out now, one byte per pixel; a new
    // window leaves out none.
    std::vector<std::uint8_t> seeThrough_;
    WindowShape shape_;
    DisplayedPixels displayed_;
};

} // namespace zorvend
