// The live overlay's window on X11: its pixels, its X shape without a compositor, the paint a capture waits for.
#include "platform/x11/live_overlay_widget.h"

#include "core/errors.h"
#include "overlay/layering.h"
#include "overlay/selection_overlay.h"
#include "platform/x11/xcb_reply.h"

#include <QBackingStore>
#include <QPainter>
#include <QSurfaceFormat>

#include <chrono>
#include <malloc.h>

namespace zorvend {

namespace {

// How long a capture waits for a compositor to show the frame without its
// outline before it grabs anyway.
constexpr std::chrono::milliseconds kCompositorWait{250};

QRect ToQRect(const Rect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

Rect ToRect(const QRect& r)
{
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

} // namespace

LiveOverlayWidget::LiveOverlayWidget(
    SelectionOverlay& overlay, xcb_connection_t* connection, int screenNumber, const Rect& monitor, bool translucent)
    : OverlayWidget(overlay),
      connection_(connection),
      monitor_(monitor),
      translucent_(translucent),
      seeThrough_(translucent ? 0 : static_cast<std::size_t>(overlay.Width()) * overlay.Height()),
      shape_(connection),
      displayed_(connection, screenNumber)
{
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    PlaceOn(monitor);
}

void LiveOverlayWidget::PlaceOn(const Rect& monitor)
{
    const qreal ratio = devicePixelRatioF();
    const QSize readBack(qRound(monitor.Width / ratio), qRound(monitor.Height / ratio));
    const bool exact =
        qRound(readBack.width() * ratio) >= monitor.Width && qRound(readBack.height() * ratio) >= monitor.Height;
    setGeometry(QRect(QPoint(monitor.Left, monitor.Top),
        exact ? readBack : LogicalCover(QRect(0, 0, monitor.Width, monitor.Height)).size()));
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

void LiveOverlayWidget::CreateWindow()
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

void LiveOverlayWidget::ShowWindow()
{
    if (pixels_.isNull()) {
        pixels_ = QImage(Overlay().Width(), Overlay().Height(),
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

void LiveOverlayWidget::HideWindow()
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

void LiveOverlayWidget::Invalidate(const Rect& area)
{
    const QRect client = PictureRect() & ToQRect(area);
    if (client.isEmpty())
        return;
    pending_ += client;
    update(LogicalCover(client));
}

void LiveOverlayWidget::PaintNow()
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
        logical += LogicalCover(r);
    repaint(logical);
    RoundTrip();
    if (watch) {
        auto area = areas.begin();
        for (const QRect& r : region)
            (area++)->NewPixels = Pixels(r);
        WaitUntilComposited(displayed_, areas, deadline);
    }
}

void LiveOverlayWidget::Paint(QPainter& painter, const std::vector<QRect>& areas)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // One shape change for the whole paint: each change makes the
    // server work through the window's whole shape again.
    ShapeChanges changes;
    for (const QRect& area : areas) {
        const auto stride = static_cast<std::ptrdiff_t>(pixels_.bytesPerLine() / 4);
        auto* origin = reinterpret_cast<std::uint32_t*>(pixels_.scanLine(area.y())) + area.x();
        const Canvas canvas{ToRect(area), origin, stride};
        Overlay().Paint(canvas);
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
        painter.drawImage(LogicalPlace(area), pixels_, QRectF(area));
        pending_ -= area;
    }
    // Sent before the backing store puts the pixels into the window, so
    // that none of them lands outside the old shape and is lost.
    if (!translucent_)
        shape_.Update(static_cast<xcb_window_t>(winId()), changes);
}

std::vector<std::uint32_t> LiveOverlayWidget::Pixels(const QRect& area) const
{
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(area.width()) * area.height());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels_.constScanLine(y));
        result.insert(result.end(), row + area.left(), row + area.left() + area.width());
    }
    return result;
}

void LiveOverlayWidget::RoundTrip() const
{
    WaitReply(connection_, xcb_get_input_focus(connection_), xcb_get_input_focus_reply, "GetInputFocus");
}

} // namespace zorvend
