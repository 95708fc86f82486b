// A window and a root background of known content on a private X server, for tests.

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

namespace zorvend::test {

// 0xRRGGBB of the root pixel (x, y).
using ScreenPicture = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

// An override-redirect window over the whole root that shows `picture`,
// pixel for pixel, on a root of depth 24 or 16. The picture is the window's
// background, so the server repaints it on any exposure; it is on screen
// when the constructor returns.
class PictureWindow {
public:
    PictureWindow(xcb_connection_t* connection, xcb_screen_t* screen, const ScreenPicture& picture);
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    // Puts the picture under every window on the screen, those made before
    // it included.
    void Lower();

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_pixmap_t pixmap_ = 0;
};

// `picture` as the root window's background and as the desktop picture that
// compositors paint (_XROOTPMAP_ID and ESETROOT_PMAP_ID), for desktops where
// a window manager would stack a picture window above other programs'.
// Set when the constructor returns; the root keeps it while the object lives.
class RootPicture {
public:
    RootPicture(xcb_connection_t* connection, xcb_screen_t* screen, const ScreenPicture& picture);
    ~RootPicture();
    RootPicture(const RootPicture&) = delete;
    RootPicture& operator=(const RootPicture&) = delete;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_pixmap_t pixmap_ = 0;
};

} // namespace zorvend::test
