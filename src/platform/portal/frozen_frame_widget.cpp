#include "platform/portal/frozen_frame_widget.h"

#include "core/fixed_behaviour.h"
#include "overlay/layering.h"
#include "overlay/selection_overlay.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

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

// The physical pixels that `logical` touches.
QRect Physical(const QRectF& logical, qreal ratio)
{
    const int left = static_cast<int>(std::floor(logical.x() * ratio));
    const int top = static_cast<int>(std::floor(logical.y() * ratio));
    const int right = static_cast<int>(std::ceil((logical.x() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.y() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRectF Logical(const QRect& physical, qreal ratio)
{
    return QRectF(physical.x() / ratio, physical.y() / ratio, physical.width() / ratio, physical.height() / ratio);
}

} // namespace

FrozenFrameWidget::FrozenFrameWidget(SelectionOverlay& overlay, QImage frame, QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), overlay_(overlay), frame_(std::move(frame))
{
    setWindowTitle(QString::fromUtf8(kOverlayTitle));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button held reach the overlay too.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setScreen(screen);
    setGeometry(screen->geometry());
}

void FrozenFrameWidget::Invalidate(const QRect& area)
{
    update(Logical(area, devicePixelRatioF()).toAlignedRect());
}

void FrozenFrameWidget::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    for (const QRect& logical : event->region()) {
        const QRect area = Physical(logical, ratio).intersected(frame_.rect());
        if (area.isEmpty())
            continue;
        // The overlay paints its own colours; each is then shown over the
        // frozen screen as the live overlay is shown over the live one.
        QImage shown(area.size(), QImage::Format_RGB32);
        const Canvas canvas{Rect{area.x(), area.y(), area.width(), area.height()},
            reinterpret_cast<std::uint32_t*>(shown.bits()), shown.bytesPerLine() / 4};
        overlay_.Paint(canvas);
        for (int y = 0; y < area.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(shown.scanLine(y));
            const auto* screen = reinterpret_cast<const std::uint32_t*>(frame_.constScanLine(area.y() + y)) + area.x();
            for (int x = 0; x < area.width(); ++x)
                row[x] = ShownOver(row[x] & 0xFFFFFF, screen[x]);
        }
        shown.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(area.x() / ratio, area.y() / ratio), shown);
    }
}

void FrozenFrameWidget::mousePressEvent(QMouseEvent* event)
{
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseDown(*button, X(event), Y(event));
}

void FrozenFrameWidget::mouseMoveEvent(QMouseEvent* event)
{
    overlay_.MouseMove(X(event), Y(event));
}

void FrozenFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseUp(*button, X(event), Y(event));
}

void FrozenFrameWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

std::int32_t FrozenFrameWidget::X(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().x() * devicePixelRatioF()));
}

std::int32_t FrozenFrameWidget::Y(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().y() * devicePixelRatioF()));
}

} // namespace zorvend
