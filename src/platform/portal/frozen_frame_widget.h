#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class QScreen;

namespace zorvend {

class SelectionOverlay;

// The Qt window of the frozen-frame overlay: a full-screen, frameless
// top-level window titled "Form4" on one screen, with the cross cursor and
// no keyboard handling. It shows the picture of the screen taken at the
// trigger with the overlay blended over it, as a compositor would blend the
// live overlay over the live screen, and feeds the overlay its mouse events
// in the screen's physical pixels.
class FrozenFrameWidget final : public QWidget {
public:
    // `frame` is the screen's picture at its physical size.
    FrozenFrameWidget(SelectionOverlay& overlay, QImage frame, QScreen* screen);

    const QImage& Frame() const { return frame_; }

    // Marks `area`, in physical pixels, for the next paint.
    void Invalidate(const QRect& area);

    // Run when the desktop asks the window to close.
    std::function<void()> OnCloseRequest;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Qt delivers the second press of a double click as a press before this
    // event, so a double click is nothing more than that press.
    void mouseDoubleClickEvent(QMouseEvent*) override { }
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::int32_t X(const QMouseEvent* event) const;
    std::int32_t Y(const QMouseEvent* event) const;

    SelectionOverlay& overlay_;
    QImage frame_;
};

} // namespace zorvend
