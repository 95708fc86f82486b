#include "platform/x11/overlay_widget.h"

#include "core/errors.h"
#include "core/fixed_behaviour.h"
#include "overlay/layering.h"
#include "overlay/selection_overlay.h"
#include "platform/x11/qt_overlay_window.h"
#include "platform/x11/xcb_reply.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSurfaceFormat>

#include <chrono>
#include <cmath>
#include <malloc.h>
#include <optional>

namespace zorvend {

namespace {

// How long a capture waits for a compositor to show the frame without its
// outline before it grabs anyway.
constexpr std::chrono::milliseconds kCompositorWait{250};

std::optional<MouseButton> ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

QRect ToQRect(const Rect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

Rect ToRect(const QRect& r)
{
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

} // namespace

OverlayWidget::OverlayWidget(SelectionOverlay& overlay, QtOverlayWindow& owner, xcb_connection_t* connection,
                             int screenNumber, const Rect& monitor, bool translucent)
    : overlay_(overlay),
      owner_(owner),
      connection_(connection),
      monitor_(monitor),
      translucent_(translucent),
      seeThrough_(translucent ? 0 : static_cast<std::size_t>(overlay.Width()) * overlay.Height()),
      shape_(connection),
      displayed_(connection, screenNumber)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromUtf8(kOverlayTitle));
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Every paint covers its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button reach the overlay too: a drag started with the
    // right button can go on after a release that the frame absorbed.
    setMouseTracking(true);
    PlaceOn(monitor);
}

void OverlayWidget::PlaceOn(const Rect& monitor)
{
    const qreal ratio = devicePixelRatioF();
    const QSize readBack(qRound(monitor.Width / ratio), qRound(monitor.Height / ratio));
    const bool exact =
        qRound(readBack.width() * ratio) >= monitor.Width && qRound(readBack.height() * ratio) >= monitor.Height;
    setGeometry(QRect(QPoint(monitor.Left, monitor.Top),
        exact ? readBack : Logical(QRect(0, 0, monitor.Width, monitor.Height)).size()));
    CreateWindow();
    if (!exact)
        return;
    const std::uint32_t place[] = {static_cast<std::uint32_t>(monitor.Left), static_cast<std::uint32_t>(monitor.Top),
        static_cast<std::uint32_t>(monitor.Width), static_cast<std::uint32_t>(monitor.Height)};
    WaitDone(connection_,
        xcb_configure_window_checked(connection_, static_cast<xcb_window_t>(winId()),
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, place),
        "ConfigureWindow");
}

void OverlayWidget::CreateWindow()
{
    if (!translucent_) {
        winId();
        return;
    }
    // Qt looks for a visual with the root's channel sizes and an alpha
    // channel; on a screen of depth 15, 16 or 30 there is none, and it falls
    // back to the root's opaque visual. Servers offer compositors a 32-bit
    // ARGB visual at any depth: the window asks for 8 bits a channel. Its
    // format is taken from Qt's default one when Qt makes the window, which
    // happens here, so the default is changed for that moment alone.
    const QSurfaceFormat usual = QSurfaceFormat::defaultFormat();
    QSurfaceFormat format = usual;
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    winId();
    QSurfaceFormat::setDefaultFormat(usual);
}

void OverlayWidget::ShowWindow()
{
    if (pixels_.isNull()) {
        pixels_ = QImage(overlay_.Width(), overlay_.Height(),
                         translucent_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (pixels_.isNull())
            throw OutOfResourcesError();
        pixels_.fill(Qt::transparent);
    }
    // Back to the window's size before Qt paints into it; its memory is
    // new, so all of the window is painted, not just flushed.
    if (QBackingStore* store = backingStore(); store && store->size() != size())
        store->resize(size());
    show();
    // Mapping a window leaves it where it was in the stack: without a window
    // manager, or under one that does not raise what it maps, windows
    // opened since the last show would stay above it.
    raise();
    activateWindow();
    update();
}

void OverlayWidget::HideWindow()
{
    hide();
    pixels_ = QImage();
    pending_ = QRegion();
    if (QBackingStore* store = backingStore())
        store->resize(QSize(0, 0));
#ifdef __GLIBC__
    // The allocator keeps freed memory for reuse, and once a large block
    // has been freed it takes the next ones from the heap too; the
    // program now rests until the next trigger, so hand what start-up or
    // a capture left free back to the system.
    malloc_trim(0);
#endif
}

void OverlayWidget::Invalidate(const Rect& area)
{
    const QRect client = QRect(0, 0, pixels_.width(), pixels_.height()) & ToQRect(area);
    if (client.isEmpty())
        return;
    pending_ += client;
    update(Logical(client));
}

void OverlayWidget::PaintNow()
{
    if (!isVisible() || pending_.isEmpty())
        return;
    const QRegion region = pending_;
    const bool watch = translucent_ && displayed_.Readable();
    const Deadline deadline = std::chrono::steady_clock::now() + kCompositorWait;
    std::vector<RepaintedArea> areas;
    if (watch) {
        RoundTrip();
        for (const QRect& r : region) {
            const Rect onRoot{monitor_.Left + r.x(), monitor_.Top + r.y(), r.width(), r.height()};
            std::vector<std::uint32_t> old = Pixels(r);
            std::vector<std::uint32_t> shown = ReadWhenShowing(displayed_, onRoot, old, deadline);
            areas.push_back(RepaintedArea{onRoot, std::move(shown), std::move(old), {}});
        }
    }
    QRegion logical;
    for (const QRect& r : region)
        logical += Logical(r);
    repaint(logical);
    RoundTrip();
    if (watch) {
        auto area = areas.begin();
        for (const QRect& r : region)
            (area++)->NewPixels = Pixels(r);
        WaitUntilComposited(displayed_, areas, deadline);
    }
}

void OverlayWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect client(0, 0, pixels_.width(), pixels_.height());
    const qreal ratio = devicePixelRatioF();
    // One shape change for the whole paint: each change makes the
    // server work through the window's whole shape again.
    ShapeChanges changes;
    for (const QRect& logical : event->region()) {
        const QRect area = Physical(logical) & client;
        if (area.isEmpty())
            continue;
        const auto stride = static_cast<std::ptrdiff_t>(pixels_.bytesPerLine() / 4);
        auto* origin = reinterpret_cast<std::uint32_t*>(pixels_.scanLine(area.y())) + area.x();
        const Canvas canvas{ToRect(area), origin, stride};
        overlay_.Paint(canvas);
        if (!translucent_) {
            const ShapeChanges area = ChangeSeeThrough(canvas, seeThrough_.data(), pixels_.width());
            changes.Opaque.insert(changes.Opaque.end(), area.Opaque.begin(), area.Opaque.end());
            changes.SeeThrough.insert(changes.SeeThrough.end(), area.SeeThrough.begin(), area.SeeThrough.end());
        }
        for (int y = 0; y < area.height(); ++y) {
            std::uint32_t* row = origin + y * stride;
            for (int x = 0; x < area.width(); ++x)
                row[x] = translucent_ ? LayeredPixel(row[x]) : row[x] | 0xFF000000u;
        }
        painter.drawImage(QRectF(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio),
                          pixels_, QRectF(area));
        pending_ -= area;
    }
    // Sent before the backing store puts the pixels into the window, so
    // that none of them lands outside the old shape and is lost.
    if (!translucent_)
        shape_.Update(static_cast<xcb_window_t>(winId()), changes);
}

void OverlayWidget::mousePressEvent(QMouseEvent* event)
{
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseDown(*button, X(event), Y(event));
}

void OverlayWidget::mouseMoveEvent(QMouseEvent* event) { overlay_.MouseMove(X(event), Y(event)); }

void OverlayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto button = ToMouseButton(event->button()))
        overlay_.MouseUp(*button, X(event), Y(event));
}

void OverlayWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (owner_.OnCloseRequest)
        owner_.OnCloseRequest();
}

// The widget's own position() is rounded to whole logical pixels, which
// loses the odd physical ones; the window's scenePosition() is the X
// server's pixel divided by the scale factor, unrounded.
std::int32_t OverlayWidget::X(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().x() * devicePixelRatioF()));
}

std::int32_t OverlayWidget::Y(const QMouseEvent* event) const
{
    return static_cast<std::int32_t>(std::lround(event->scenePosition().y() * devicePixelRatioF()));
}

QRect OverlayWidget::Logical(const QRect& physical) const
{
    const qreal ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(physical.x() / ratio));
    const int top = static_cast<int>(std::floor(physical.y() / ratio));
    const int right = static_cast<int>(std::ceil((physical.x() + physical.width()) / ratio));
    const int bottom = static_cast<int>(std::ceil((physical.y() + physical.height()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRect OverlayWidget::Physical(const QRect& logical) const
{
    const qreal ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(logical.x() * ratio));
    const int top = static_cast<int>(std::floor(logical.y() * ratio));
    const int right = static_cast<int>(std::ceil((logical.x() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.y() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

std::vector<std::uint32_t> OverlayWidget::Pixels(const QRect& area) const
{
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(area.width()) * area.height());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels_.constScanLine(y));
        result.insert(result.end(), row + area.left(), row + area.left() + area.width());
    }
    return result;
}

void OverlayWidget::RoundTrip() const
{
    WaitReply(connection_, xcb_get_input_focus(connection_), xcb_get_input_focus_reply, "GetInputFocus");
}

} // namespace zorvend
