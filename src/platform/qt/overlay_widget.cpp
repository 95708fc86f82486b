// The overlay's Qt window, live or frozen: window set-up, mouse input, closing, physical against logical pixels.
#include "platform/qt/overlay_widget.h"

#include "core/fixed_behaviour.h"
#include "overlay/selection_overlay.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace zorvend {

namespace {

std::optional<MouseButton> ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

} // namespace

OverlayWidget::OverlayWidget(SelectionOverlay& overlay)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), overlay_(overlay)
{
    setWindowTitle(QString::fromUtf8(kOverlayTitle));
    // Every paint covers its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button reach the overlay too: a drag started with the
    // right button can go on after a release that the frame absorbed.
    setMouseTracking(true);
}

void OverlayWidget::paintEvent(QPaintEvent* event)
{
    const QRect picture = PictureRect();
    std::vector<QRect> areas;
    for (const QRect& logical : event->region()) {
        const QRect area = PhysicalCover(logical) & picture;
        if (!area.isEmpty())
            areas.push_back(area);
    }
    QPainter painter(this);
    Paint(painter, areas);
}

// A hidden overlay takes no mouse input: X delivers a click that followed
// the release right away (a double-click habit) after the capture has hidden
// the window, and it must not start another capture.
void OverlayWidget::mousePressEvent(QMouseEvent* event)
{
    if (!overlay_.Visible())
        return;
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseDown(*button, X(event), Y(event));
}

void OverlayWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!overlay_.Visible())
        return;
    overlay_.MouseMove(X(event), Y(event));
}

void OverlayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!overlay_.Visible())
        return;
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseUp(*button, X(event), Y(event));
}

void OverlayWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

// The widget's own position() is rounded to whole logical pixels, which
// loses the odd physical ones; the window's scenePosition() is the window
// system's pixel divided by the scale factor, unrounded.
std::int32_t OverlayWidget::X(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().x() * devicePixelRatioF()));
}

std::int32_t OverlayWidget::Y(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().y() * devicePixelRatioF()));
}

QRect OverlayWidget::LogicalCover(const QRect& physical) const
{
    const qreal ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(physical.x() / ratio));
    const int top = static_cast<int>(std::floor(physical.y() / ratio));
    const int right = static_cast<int>(std::ceil((physical.x() + physical.width()) / ratio));
    const int bottom = static_cast<int>(std::ceil((physical.y() + physical.height()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRectF OverlayWidget::LogicalPlace(const QRect& physical) const
{
    const qreal ratio = devicePixelRatioF();
    return QRectF(physical.x() / ratio, physical.y() / ratio, physical.width() / ratio, physical.height() / ratio);
}

QRect OverlayWidget::PhysicalCover(const QRect& logical) const
{
    const qreal ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(logical.x() * ratio));
    const int top = static_cast<int>(std::floor(logical.y() * ratio));
    const int right = static_cast<int>(std::ceil((logical.x() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.y() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace zorvend
