// The overlay's system window on X11: the live overlay widget, remade as the compositor and the monitors change.
#pragma once

#include "overlay/overlay_window.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace zorvend {

class CompositorPresence;
class DesktopFilter;
class KeptWindowContents;
class XcbConnection;
class MonitorChanges;
class LiveOverlayWidget;
class SelectionOverlay;

// The overlay's system window on X11, made with Qt: an ordinary, frameless
// top-level window titled "Form4" over the primary monitor, mapped only
// while the overlay is shown, with the cross cursor and no keyboard
// handling. With a compositor it is a window with an alpha channel (white
// at 150/255, the colour key fully transparent); without one it is opaque
// white and its X shape leaves out exactly the colour-key pixels, while the
// server keeps the pixels of the windows under it. Which of the two is
// decided again each time it is shown, and whenever a compositor starts or
// stops while it is shown.
class QtOverlayWindow final : public OverlayWindow {
public:
    QtOverlayWindow();
    ~QtOverlayWindow() override;
    QtOverlayWindow(const QtOverlayWindow&) = delete;
    QtOverlayWindow& operator=(const QtOverlayWindow&) = delete;

    // Makes the window for `overlay`, hidden; from then on it feeds the
    // overlay the mouse events and paints it. Each show puts it over the
    // primary display as the overlay read it for that show, and RandR's
    // notice of changed monitors has the overlay follow them while it is
    // up. Throws when Qt does not run on X11 (its xcb platform).
    void Create(SelectionOverlay& overlay);

    void Invalidate(const Rect& area) override;
    void PaintNow() override;
    void Show() override;
    void Hide() override;

    // Run when the window manager asks the window to close.
    std::function<void()> OnCloseRequest;

    // The X window while one exists, else XCB_NONE.
    xcb_window_t WindowId() const;
    // Whether the window is the kind made for a compositor.
    bool Translucent() const;

private:
    friend class DesktopFilter;

    void MakeWidget(bool translucent);
    // Makes the shown window anew when the compositor came or went.
    void FollowCompositor();
    // Without a compositor, has the server keep the pixels of the windows
    // under the overlay while it is up, so that a hole in it shows them at
    // once (KeptWindowContents). Call it before the window maps, and after
    // it unmaps.
    void KeepCoveredWindows(bool keep);

    SelectionOverlay* overlay_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    Rect monitor_;
    std::unique_ptr<CompositorPresence> compositor_;
    std::unique_ptr<MonitorChanges> monitors_;
    std::unique_ptr<DesktopFilter> desktopFilter_;
    std::unique_ptr<LiveOverlayWidget> widget_;
    // Made once: the kept contents' own connection to the X server.
    std::unique_ptr<XcbConnection> keepingConnection_;
    std::unique_ptr<KeptWindowContents> keptContents_;
};

} // namespace zorvend
