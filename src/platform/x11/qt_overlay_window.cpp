// The overlay's system window on X11: the live overlay widget, remade as the compositor and the monitors change.
#include "platform/x11/qt_overlay_window.h"

#include "overlay/selection_overlay.h"
#include "platform/x11/compositor_presence.h"
#include "platform/x11/kept_window_contents.h"
#include "platform/x11/live_overlay_widget.h"
#include "platform/x11/monitor_changes.h"
#include "platform/x11/qt_xcb_connection.h"
#include "platform/x11/xcb_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace zorvend {

namespace {

// Where the overlay's reading of the primary display puts the window on the
// root; the overlay's own size at (0, 0) without one.
Rect PlaceOf(const SelectionOverlay& overlay)
{
    if (const std::optional<DisplayInfo>& display = overlay.Display())
        return Rect{display->Left, display->Top, display->Width, display->Height};
    return Rect{0, 0, overlay.Width(), overlay.Height()};
}

} // namespace

// Hands changes of the compositor selection and of the monitors, read by Qt
// from its connection, to the overlay window, once the event at hand is
// handled.
class DesktopFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DesktopFilter(QtOverlayWindow& window) : window_(window) { qApp->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (window_.compositor_->IsChange(event))
            QTimer::singleShot(0, this, [this] { window_.FollowCompositor(); });
        else if (window_.monitors_->IsChange(event))
            QTimer::singleShot(0, this, [this] { window_.overlay_->FollowDisplay(); });
        return false;
    }

private:
    QtOverlayWindow& window_;
};

QtOverlayWindow::QtOverlayWindow() = default;
QtOverlayWindow::~QtOverlayWindow() = default;

void QtOverlayWindow::Create(SelectionOverlay& overlay)
{
    connection_ = QtXcbConnection();
    if (!connection_)
        throw std::runtime_error("The overlay needs Qt's X11 (xcb) platform");
    overlay_ = &overlay;
    screenNumber_ = DisplayScreenNumber();
    monitor_ = PlaceOf(overlay);
    compositor_ = std::make_unique<CompositorPresence>(connection_, screenNumber_);
    compositor_->Watch();
    monitors_ = std::make_unique<MonitorChanges>(connection_, ScreenOf(connection_, screenNumber_)->root);
    keepingConnection_ = std::make_unique<XcbConnection>();
    desktopFilter_ = std::make_unique<DesktopFilter>(*this);
    MakeWidget(compositor_->Present());
}

void QtOverlayWindow::MakeWidget(bool translucent)
{
    widget_.reset();
    widget_ = std::make_unique<LiveOverlayWidget>(*overlay_, connection_, screenNumber_, monitor_, translucent);
    widget_->OnCloseRequest = [this] {
        if (OnCloseRequest)
            OnCloseRequest();
    };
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
    // A compositor may have started or stopped, and the monitors may have
    // changed, while the overlay was hidden; the kind of window it needs and
    // its place have to be chosen before it is made.
    const bool translucent = compositor_->Present();
    const Rect place = PlaceOf(*overlay_);
    if (translucent != widget_->Translucent() || place != monitor_) {
        monitor_ = place;
        MakeWidget(translucent);
    }
    KeepCoveredWindows(!translucent);
    widget_->ShowWindow();
}

void QtOverlayWindow::KeepCoveredWindows(bool keep)
{
    // A compositor keeps every window's pixels itself.
    if (!keep)
        keptContents_.reset();
    else if (!keptContents_)
        keptContents_ = std::make_unique<KeptWindowContents>(
            *keepingConnection_, ScreenOf(connection_, screenNumber_)->root, monitor_, WindowId());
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
    KeepCoveredWindows(!translucent);
    widget_->ShowWindow();
}

void QtOverlayWindow::Hide()
{
    if (widget_)
        widget_->HideWindow();
    KeepCoveredWindows(false);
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
