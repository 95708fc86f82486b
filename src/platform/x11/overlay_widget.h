#pragma once

#include "core/rect.h"
#include "platform/x11/composited_screen.h"
#include "platform/x11/window_shape.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace zorvend {

class QtOverlayWindow;
class SelectionOverlay;

// The Qt widget behind QtOverlayWindow: a frameless top-level window titled
// "Form4" over the primary monitor, with the cross cursor and no keyboard
// focus, that feeds the overlay its mouse events and shows what it paints.
// Translucent, it is a window with an alpha channel for a compositor;
// otherwise it is opaque and its X shape leaves out the see-through pixels.
// Everything the overlay paints is kept in `pixels_`, in the window's own
// format, at the display's physical pixels, while the window is shown.
class OverlayWidget final : public QWidget {
public:
    OverlayWidget(SelectionOverlay& overlay, QtOverlayWindow& owner, xcb_connection_t* connection, int screenNumber,
                  const Rect& monitor, bool translucent);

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Qt delivers the second press of a double click as a press before this
    // event, so a double click is nothing more than that press.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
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

    // Client coordinates are the display's physical pixels, whatever
    // scale factor Qt works with.
    std::int32_t X(const QMouseEvent* event) const;
    std::int32_t Y(const QMouseEvent* event) const;
    QRect Logical(const QRect& physical) const;
    QRect Physical(const QRect& logical) const;

    std::vector<std::uint32_t> Pixels(const QRect& area) const;
    void RoundTrip() const;

    SelectionOverlay& overlay_;
    QtOverlayWindow& owner_;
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
