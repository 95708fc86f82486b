// The overlay's Qt window, live or frozen: window set-up, mouse input, closing, physical against logical pixels.
#pragma once

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace zorvend {

class SelectionOverlay;

// A frameless top-level window titled "Form4", with the cross cursor and no
// keyboard focus, that feeds the overlay its mouse events. Its client
// coordinates are the display's physical pixels, whatever scale factor Qt
// works with: the overlay gets its events in them, and a subclass paints
// them. The live and the frozen overlay differ only in what they paint.
class OverlayWidget : public QWidget {
public:
    // Run when the desktop asks the window to close; the window stays.
    std::function<void()> OnCloseRequest;

protected:
    explicit OverlayWidget(SelectionOverlay& overlay);

    const SelectionOverlay& Overlay() const { return overlay_; }

    // The physical pixels the window has a picture for; paints go no
    // further.
    virtual QRect PictureRect() const = 0;
    // Paints `areas` on the window, in physical pixels within PictureRect():
    // one for each rectangle of the region Qt repaints, all the physical
    // pixels that rectangle touches.
    virtual void Paint(QPainter& painter, const std::vector<QRect>& areas) = 0;

    // The logical rectangle that covers every physical pixel of `physical`:
    // what Qt must repaint for those pixels to be painted.
    QRect LogicalCover(const QRect& physical) const;
    // Where `physical` lies in logical coordinates, unrounded: where a
    // painter on the window draws those pixels.
    QRectF LogicalPlace(const QRect& physical) const;

private:
    void paintEvent(QPaintEvent* event) final;
    void mousePressEvent(QMouseEvent* event) final;
    // Qt delivers the second press of a double click as a press before this
    // event, so a double click is nothing more than that press.
    void mouseDoubleClickEvent(QMouseEvent*) final { }
    void mouseMoveEvent(QMouseEvent* event) final;
    void mouseReleaseEvent(QMouseEvent* event) final;
    void closeEvent(QCloseEvent* event) final;

    // The physical pixels that the logical `logical` touches.
    QRect PhysicalCover(const QRect& logical) const;
    std::int32_t X(const QMouseEvent* event) const;
    std::int32_t Y(const QMouseEvent* event) const;

    SelectionOverlay& overlay_;
};

} // namespace zorvend
