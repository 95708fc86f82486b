// The overlay's window on GNOME and KDE: up over a Screenshot portal picture taken at each show.

#pragma once

#include "overlay/overlay_window.h"

#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>

namespace zorvend {

class DesktopPictureSource;
class FrozenFrameWidget;
class SelectionOverlay;
struct DesktopPicture;

// The overlay's system window where the desktop lets programs neither lay a
// window over the live screen nor read it (GNOME, KDE Plasma): showing it
// asks the desktop for a picture of the screen as it is (the Screenshot
// portal, or KWin's own screenshot interface), and the window comes
// up full screen with that picture, frozen, under the overlay. The grab
// then reads the frozen picture (FrozenFrameSource). The window goes up on
// the primary screen once the desktop has answered; nothing screen-sized is
// kept while it is hidden.
class FrozenFrameWindow final : public OverlayWindow {
public:
    explicit FrozenFrameWindow(DesktopPictureSource& screenshots);
    ~FrozenFrameWindow() override;
    FrozenFrameWindow(const FrozenFrameWindow&) = delete;
    FrozenFrameWindow& operator=(const FrozenFrameWindow&) = delete;

    // From now on the window shows `overlay` and feeds it the mouse events.
    void Create(SelectionOverlay& overlay);

    void Invalidate(const Rect& area) override;
    // Paints at once. The grab reads the frozen picture, not the screen, so
    // there is nothing to wait for.
    void PaintNow() override;
    // Asks the desktop for the screen's picture, unless it is waiting for
    // one already; the window comes up with it when the answer comes. A
    // request the desktop leaves unanswered (xdg-desktop-portal drops its
    // permission dialog after 25 s without a word) is given up after
    // kUnansweredAfter as a refusal, so that the next show asks afresh.
    void Show() override;
    // Also forgets a picture still to come: the next show asks afresh, so
    // the frame is never older than the show.
    void Hide() override;

    // The screen's picture while the window is up, else a null image.
    QImage Frame() const;

    // Run when the desktop asks the window to close.
    std::function<void()> OnCloseRequest;
    static constexpr int kUnansweredAfterMs = 30000;

    // Run when the desktop gave no picture, with the reason: the overlay
    // could not come up.
    std::function<void(const QString&)> OnRefused;

private:
    void Answered(unsigned request, const DesktopPicture& picture);

    DesktopPictureSource& screenshots_;
    SelectionOverlay* overlay_ = nullptr;
    // The request whose answer the window waits for; 0: none.
    unsigned waitingFor_ = 0;
    unsigned requests_ = 0;
    QTimer unanswered_;
    std::unique_ptr<FrozenFrameWidget> widget_;
};

} // namespace zorvend
