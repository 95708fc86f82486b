#include "platform/linux/qt_overlay_window.h"

#include "core/errors.h"
#include "core/fixed_behaviour.h"
#include "overlay/selection_overlay.h"
#include "overlay/layering.h"
#include "platform/linux/composited_screen.h"
#include "platform/linux/compositor_presence.h"
#include "platform/linux/screen_geometry.h"
#include "platform/linux/window_shape.h"
#include "platform/linux/xcb_connection.h"
#include "platform/linux/xcb_reply.h"

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <malloc.h>
#include <optional>
#include <stdexcept>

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

// The Qt widget behind QtOverlayWindow. Everything the overlay paints is kept
// in `pixels_`, in the window's own format, at the display's physical pixels,
// while the window is shown.
class OverlayWidget final : public QWidget {
public:
    OverlayWidget(SelectionOverlay& overlay, QtOverlayWindow& owner, xcb_connection_t* connection, int screenNumber,
                  const Rect& monitor, bool translucent)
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
        const qreal ratio = devicePixelRatioF();
        setGeometry(QRect(QPoint(static_cast<int>(monitor.Left / ratio), static_cast<int>(monitor.Top / ratio)),
                          Logical(QRect(0, 0, overlay.Width(), overlay.Height())).size()));
        winId();
    }

    bool Translucent() const { return translucent_; }

    // The window is painted whole each time it is shown, so nothing
    // screen-sized is kept while it is hidden, which is most of the time:
    // neither `pixels_` nor Qt's backing store (shared memory the size of
    // the window, 8 MB at 1920 x 1080) with its server-side pixmap.
    void ShowWindow()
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
        activateWindow();
        update();
    }

    void HideWindow()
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

    void Invalidate(const Rect& area)
    {
        const QRect client = QRect(0, 0, pixels_.width(), pixels_.height()) & ToQRect(area);
        if (client.isEmpty())
            return;
        pending_ += client;
        update(Logical(client));
    }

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
    void PaintNow()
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

protected:
    void paintEvent(QPaintEvent* event) override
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

    void mousePressEvent(QMouseEvent* event) override
    {
        if (const auto button = ToMouseButton(event->button()))
            overlay_.MouseDown(*button, X(event), Y(event));
    }
    // Qt delivers the second press of a double click as a press before this
    // event, so a double click is nothing more than that press.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent* event) override { overlay_.MouseMove(X(event), Y(event)); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (const auto button = ToMouseButton(event->button()))
            overlay_.MouseUp(*button, X(event), Y(event));
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (owner_.OnCloseRequest)
            owner_.OnCloseRequest();
    }

private:
    // Client coordinates are the display's physical pixels, whatever
    // scale factor Qt works with.
    std::int32_t X(const QMouseEvent* event) const
    {
        return static_cast<std::int32_t>(std::floor(event->position().x() * devicePixelRatioF()));
    }
    std::int32_t Y(const QMouseEvent* event) const
    {
        return static_cast<std::int32_t>(std::floor(event->position().y() * devicePixelRatioF()));
    }
    QRect Logical(const QRect& physical) const
    {
        const qreal ratio = devicePixelRatioF();
        const int left = static_cast<int>(std::floor(physical.x() / ratio));
        const int top = static_cast<int>(std::floor(physical.y() / ratio));
        const int right = static_cast<int>(std::ceil((physical.x() + physical.width()) / ratio));
        const int bottom = static_cast<int>(std::ceil((physical.y() + physical.height()) / ratio));
        return QRect(left, top, right - left, bottom - top);
    }
    QRect Physical(const QRect& logical) const
    {
        const qreal ratio = devicePixelRatioF();
        const int left = static_cast<int>(std::floor(logical.x() * ratio));
        const int top = static_cast<int>(std::floor(logical.y() * ratio));
        const int right = static_cast<int>(std::ceil((logical.x() + logical.width()) * ratio));
        const int bottom = static_cast<int>(std::ceil((logical.y() + logical.height()) * ratio));
        return QRect(left, top, right - left, bottom - top);
    }

    std::vector<std::uint32_t> Pixels(const QRect& area) const
    {
        std::vector<std::uint32_t> result;
        result.reserve(static_cast<std::size_t>(area.width()) * area.height());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels_.constScanLine(y));
            result.insert(result.end(), row + area.left(), row + area.left() + area.width());
        }
        return result;
    }

    void RoundTrip() const
    {
        WaitReply(connection_, xcb_get_input_focus(connection_), xcb_get_input_focus_reply, "GetInputFocus");
    }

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

// Hands changes of the compositor selection, read by Qt from its
// connection, to the overlay window, once the event at hand is handled.
class CompositorFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CompositorFilter(QtOverlayWindow& window) : window_(window) { qApp->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" &&
            window_.compositor_->IsChange(static_cast<const xcb_generic_event_t*>(message)))
            QTimer::singleShot(0, this, [this] { window_.FollowCompositor(); });
        return false;
    }

private:
    QtOverlayWindow& window_;
};

QtOverlayWindow::QtOverlayWindow() = default;
QtOverlayWindow::~QtOverlayWindow() = default;

void QtOverlayWindow::Create(SelectionOverlay& overlay)
{
    // Under another Qt platform (offscreen, wayland) there is no X11
    // interface, or one without a connection.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_)
        throw std::runtime_error("The overlay needs Qt's X11 (xcb) platform");
    overlay_ = &overlay;
    screenNumber_ = DisplayScreenNumber();
    monitor_ = ScreenGeometryReader(connection_, ScreenOf(connection_, screenNumber_)->root).Read().Primary;
    compositor_ = std::make_unique<CompositorPresence>(connection_, screenNumber_);
    if (compositor_->Watch())
        compositorFilter_ = std::make_unique<CompositorFilter>(*this);
    MakeWidget(compositor_->Present());
}

void QtOverlayWindow::MakeWidget(bool translucent)
{
    widget_.reset();
    widget_ = std::make_unique<OverlayWidget>(*overlay_, *this, connection_, screenNumber_, monitor_, translucent);
}

void QtOverlayWindow::Invalidate(const Rect& area)
{
    if (widget_)
        widget_->Invalidate(area);
}

void QtOverlayWindow::PaintNow()
{
    if (widget_)
        widget_->PaintNow();
}

void QtOverlayWindow::Show()
{
    if (!widget_)
        return;
    // A compositor may have started or stopped while the overlay was hidden;
    // the kind of window it needs has to be chosen before it is made.
    const bool translucent = compositor_->Present();
    if (translucent != widget_->Translucent())
        MakeWidget(translucent);
    widget_->ShowWindow();
}

void QtOverlayWindow::FollowCompositor()
{
    if (!widget_ || !widget_->isVisible())
        return;
    const bool translucent = compositor_->Present();
    if (translucent == widget_->Translucent())
        return;
    // The old window's pointer grab goes with it.
    overlay_->MouseCaptureLost();
    MakeWidget(translucent);
    widget_->ShowWindow();
}

void QtOverlayWindow::Hide()
{
    if (widget_)
        widget_->HideWindow();
}

xcb_window_t QtOverlayWindow::WindowId() const
{
    return widget_ ? static_cast<xcb_window_t>(widget_->winId()) : XCB_NONE;
}

bool QtOverlayWindow::Translucent() const
{
    return widget_ && widget_->Translucent();
}

} // namespace zorvend
