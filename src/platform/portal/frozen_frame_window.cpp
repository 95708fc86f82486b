// The overlay's window on GNOME and KDE: up over a Screenshot portal picture taken at each show.

#include "platform/portal/frozen_frame_window.h"

#include "platform/portal/frozen_frame_widget.h"
#include "platform/portal/screen_picture.h"
#include "platform/portal/desktop_picture.h"

#include <QGuiApplication>
#include <QScreen>

namespace zorvend {

FrozenFrameWindow::FrozenFrameWindow(DesktopPictureSource& screenshots) : screenshots_(screenshots)
{
    unanswered_.setSingleShot(true);
    unanswered_.setInterval(kUnansweredAfterMs);
    QObject::connect(&unanswered_, &QTimer::timeout, [this] {
        Answered(waitingFor_,
            DesktopPicture{{}, QStringLiteral("the desktop did not answer within %1 s; trigger again to ask afresh")
                                   .arg(kUnansweredAfterMs / 1000),
                {}});
    });
}

FrozenFrameWindow::~FrozenFrameWindow() = default;

void FrozenFrameWindow::Create(SelectionOverlay& overlay)
{
    overlay_ = &overlay;
}

void FrozenFrameWindow::Invalidate(const Rect& area)
{
    if (widget_)
        widget_->Invalidate(QRect(area.Left, area.Top, area.Width, area.Height));
}

void FrozenFrameWindow::PaintNow()
{
    if (widget_)
        widget_->repaint();
}

void FrozenFrameWindow::Show()
{
    if (widget_ || waitingFor_ != 0)
        return;
    waitingFor_ = ++requests_;
    unanswered_.start();
    screenshots_.Take([this, request = waitingFor_](const DesktopPicture& picture) { Answered(request, picture); });
}

void FrozenFrameWindow::Answered(unsigned request, const DesktopPicture& picture)
{
    if (request != waitingFor_ || !overlay_)
        return;
    waitingFor_ = 0;
    unanswered_.stop();
    if (picture.Picture.isNull()) {
        if (OnRefused)
            OnRefused(picture.Problem);
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect pictured = picture.Area.isEmpty() ? screen->virtualGeometry() : picture.Area;
    widget_ = std::make_unique<FrozenFrameWidget>(
        *overlay_, ScreenPicture(picture.Picture, pictured, screen->geometry(), PhysicalSize(*screen)), screen);
    widget_->OnCloseRequest = [this] {
        if (OnCloseRequest)
            OnCloseRequest();
    };
    widget_->showFullScreen();
}

void FrozenFrameWindow::Hide()
{
    waitingFor_ = 0;
    unanswered_.stop();
    if (!widget_)
        return;
    // The window and its picture go; the next show takes a new one. The
    // hide may come from one of the window's own mouse events, so the
    // window itself goes once that event is handled.
    widget_->hide();
    widget_.release()->deleteLater();
}

QImage FrozenFrameWindow::Frame() const
{
    return widget_ ? widget_->Frame() : QImage();
}

} // namespace zorvend
