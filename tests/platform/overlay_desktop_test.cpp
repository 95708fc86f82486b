// The overlay among other monitors and windows opened after Zorvend started, on a private X server.

// The overlay among what a desktop has besides it: other monitors, and
// windows opened after Zorvend started. The overlay runs in its own process
// (the overlay driver) on a private X server with no window manager, over a
// window of known content (the late painter, which repaints at once).
#include "platform/x11/xcb_connection.h"
#include "support/child_process.h"
#include "support/driven_overlay.h"
#include "support/screen_files.h"
#include "support/visual_colour.h"
#include "support/x_input.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace zorvend::test {
namespace {

using namespace std::chrono_literals;

// What has not happened this long after the input does not happen.
constexpr auto kSettle = 400ms;

// A private server of the given size with the late painter over its whole root.
struct Desktop {
    explicit Desktop(const std::string& size)
        : server(size + "x24"),
          connection(server.Display().c_str()),
          root(ScreenOf(connection.Get(), connection.ScreenNumber())->root),
          input(server.Display())
    {
    }

    void Xrandr(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xrandr");
        ASSERT_EQ(RunCommand(args, server.Environment()).exitCode, 0);
    }

    // Starts a painter and waits until its pattern is on the screen's
    // centre, which every painter here covers. An overlay that came up
    // first would have hidden the window before it was painted at all.
    [[nodiscard]] bool StartPainter(const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv{ZORVEND_LATE_PAINTER, "--delay", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        painters.emplace_back(argv, server.Environment());
        const xcb_screen_t* screen = ScreenOf(connection.Get(), connection.ScreenNumber());
        const int x = screen->width_in_pixels / 2;
        const int y = screen->height_in_pixels / 2;
        return WaitUntil([&] { return RootPixel(connection.Get(), root, x, y) == BusyScreen(x, y); });
    }

    // The overlay's white at (x, y): BusyScreen has little red near the
    // top-left corner of any window of it.
    bool WhiteAt(int x, int y) const { return (RootPixel(connection.Get(), root, x, y) >> 16) >= 150; }

    Xvfb server;
    XcbConnection connection;
    xcb_window_t root;
    XInput input;
    std::vector<ChildProcess> painters;
};

// Where the overlay's window is mapped on the root; nothing while it is not.
// Unlike a white pixel, this cannot be mistaken for the painter's pattern.
std::optional<Rect> OverlayPlace(XDisplay& x)
{
    for (const XWindow& w : x.Windows())
        if (w.name == "Form4" && w.mapped)
            return Rect{w.x, w.y, w.width, w.height};
    return std::nullopt;
}

// Two monitors side by side, the left one primary, the painter over both
// and the overlay up.
class OverlayOnTwoMonitors : public testing::Test {
protected:
    void SetUp() override
    {
        desktop.Xrandr({"--setmonitor", "*left", "640/169x480/127+0+0", "none"});
        desktop.Xrandr({"--setmonitor", "right", "640/169x480/127+640+0", "none"});
        ASSERT_TRUE(desktop.StartPainter()) << "the painter did not come up";
        overlay.emplace(ZORVEND_OVERLAY_DRIVER, desktop.server);
        ASSERT_TRUE(WaitUntil([&] { return desktop.WhiteAt(5, 5); })) << "the overlay did not come up";
    }

    Desktop desktop{"1280x480"};
    std::optional<DrivenOverlay> overlay;
};

// The right and middle buttons take no mouse capture: a drag of theirs
// released on the other monitor, off the overlay, captures nothing, while
// the left button's does.
TEST_F(OverlayOnTwoMonitors, RightOrMiddleDragReleasedOnTheOtherMonitorCapturesNothing)
{
    for (const int button : {3, 2}) {
        SCOPED_TRACE(button);
        desktop.input.Drag(button, 200, 150, 900, 300);
        std::this_thread::sleep_for(kSettle);
        EXPECT_TRUE(overlay->Shots().empty());
        EXPECT_TRUE(desktop.WhiteAt(5, 5)) << "the overlay went away";
    }
    desktop.input.Drag(1, 200, 150, 900, 300);
    ASSERT_TRUE(WaitUntil([&] { return overlay->Shots().size() == 1; })) << overlay->Errors();
}

// The overlay and the grab use one reading of the primary monitor, taken
// afresh at each show: after another monitor is made primary (a laptop
// docked), the overlay comes up over it and the file holds what was dragged
// there.
TEST_F(OverlayOnTwoMonitors, ComesUpOnTheMonitorMadePrimaryWhileRunning)
{
    desktop.input.Drag(1, 120, 130, 320, 330);
    ASSERT_TRUE(WaitUntil([&] { return overlay->Shots().size() == 1 && !desktop.WhiteAt(5, 5); }));
    EXPECT_EQ(FileContents(overlay->Shots()[0]), CjpegOf(BusyScreen, Rect{120, 130, 200, 200}, overlay->Scratch()));
    std::filesystem::remove(overlay->Shots()[0]);

    desktop.Xrandr({"--delmonitor", "left"});
    desktop.Xrandr({"--delmonitor", "right"});
    desktop.Xrandr({"--setmonitor", "left", "640/169x480/127+0+0", "none"});
    desktop.Xrandr({"--setmonitor", "*right", "640/169x480/127+640+0", "none"});
    XDisplay x(desktop.server.Display());
    overlay->Trigger();
    ASSERT_TRUE(WaitUntil([&] {
        return OverlayPlace(x) == Rect{640, 0, 640, 480};
    })) << "the overlay is not on the right monitor";
    EXPECT_TRUE(WaitUntil([&] { return desktop.WhiteAt(645, 5) && !desktop.WhiteAt(5, 5); }));
    desktop.input.Drag(1, 760, 130, 960, 330);
    ASSERT_TRUE(WaitUntil([&] { return overlay->Shots().size() == 1; })) << overlay->Errors();
    EXPECT_EQ(FileContents(overlay->Shots()[0]), CjpegOf(BusyScreen, Rect{760, 130, 200, 200}, overlay->Scratch()))
        << "not the pixels dragged over";
}

// RandR's notice of a change while the overlay is up (here the one output
// switched to a smaller mode) has the overlay follow it at once.
TEST(OverlayOnOneMonitor, FollowsAModeChangeWhileItIsUp)
{
    Desktop desktop("1280x480");
    desktop.Xrandr({"--newmode", "small", "60", "1024", "1100", "1200", "1300", "400", "410", "420", "430"});
    desktop.Xrandr({"--addmode", "screen", "small"});
    ASSERT_TRUE(desktop.StartPainter()) << "the painter did not come up";
    DrivenOverlay overlay(ZORVEND_OVERLAY_DRIVER, desktop.server);
    XDisplay x(desktop.server.Display());
    ASSERT_TRUE(WaitUntil([&] { return OverlayPlace(x) == Rect{0, 0, 1280, 480}; })) << "the overlay did not come up";
    desktop.Xrandr({"--output", "screen", "--mode", "small"});
    EXPECT_TRUE(WaitUntil([&] {
        return OverlayPlace(x) == Rect{0, 0, 1024, 400} && desktop.WhiteAt(5, 5);
    })) << "the overlay did not follow the new mode";
    desktop.input.Drag(1, 900, 300, 1000, 390);
    ASSERT_TRUE(WaitUntil([&] { return overlay.Shots().size() == 1; })) << overlay.Errors();
    EXPECT_EQ(FileContents(overlay.Shots()[0]), CjpegOf(BusyScreen, Rect{900, 300, 100, 90}, overlay.Scratch()));
}

// Each show raises the overlay: a window opened after the last show, which
// without a window manager sits above it, does not take the drag.
TEST(OverlayAmongWindows, ComesUpAboveAWindowOpenedSinceTheLastShow)
{
    Desktop desktop("640x480");
    ASSERT_TRUE(desktop.StartPainter()) << "the painter did not come up";
    DrivenOverlay overlay(ZORVEND_OVERLAY_DRIVER, desktop.server);
    ASSERT_TRUE(WaitUntil([&] { return desktop.WhiteAt(5, 5); })) << "the overlay did not come up";
    desktop.input.Drag(1, 20, 20, 60, 60);
    ASSERT_TRUE(WaitUntil([&] { return overlay.Shots().size() == 1 && !desktop.WhiteAt(5, 5); }));

    // An ordinary window, mapped where the overlay will be.
    ASSERT_TRUE(desktop.StartPainter({"--managed", "--geometry", "300x300+100+100"}));
    XDisplay windows(desktop.server.Display());
    ASSERT_TRUE(WaitUntil([&] {
        for (const XWindow& w : windows.Windows())
            if (w.name == "late_painter" && w.mapped && !w.overrideRedirect)
                return true;
        return false;
    })) << "the new window did not show";
    overlay.Trigger();
    ASSERT_TRUE(WaitUntil([&] { return desktop.WhiteAt(5, 5); })) << "the overlay did not come back";
    EXPECT_TRUE(WaitUntil([&] { return desktop.WhiteAt(105, 105); })) << "the overlay is below the new window";
    desktop.input.Drag(1, 150, 150, 250, 250);
    EXPECT_TRUE(WaitUntil([&] { return overlay.Shots().size() == 2; })) << "the drag did not reach the overlay";
}

// When the overlay goes, the windows it covered show their own pixels at
// once: a program slow to repaint (300 ms here) is not asked to.
TEST(OverlayAmongWindows, LeavesTheWindowsItCoveredPaintedWhenItGoes)
{
    Desktop desktop("640x480");
    ASSERT_TRUE(desktop.StartPainter({"--delay", "300"})) << "the painter did not come up";
    DrivenOverlay overlay(ZORVEND_OVERLAY_DRIVER, desktop.server);
    XDisplay x(desktop.server.Display());
    ASSERT_TRUE(WaitUntil([&] { return OverlayPlace(x) && desktop.WhiteAt(20, 20); })) << "the overlay did not come up";
    desktop.input.Drag(1, 300, 200, 400, 300);
    ASSERT_TRUE(WaitUntil([&] { return !OverlayPlace(x); })) << "the capture did not hide the overlay";
    EXPECT_EQ(RootPixel(desktop.connection.Get(), desktop.root, 20, 20), BusyScreen(20, 20))
        << "the sheet's place waits for the program to repaint it";
}

// A window mapped under the overlay while it is up (where a window manager
// keeps the overlay above new windows) shows nothing until a hole opens
// over it, and its program paints only when the server asks, 20 ms later
// here. The overlay keeps its pixels as it keeps those of the windows it
// covered when it came up, so the file is the window's picture.
TEST(OverlayAmongWindows, KeepsAWindowMappedUnderItWhileItIsUp)
{
    Desktop desktop("640x480");
    ASSERT_TRUE(desktop.StartPainter()) << "the painter did not come up";
    DrivenOverlay overlay(ZORVEND_OVERLAY_DRIVER, desktop.server);
    XDisplay x(desktop.server.Display());
    const auto windowNamed = [&](const std::string& name) -> std::optional<XWindow> {
        for (const XWindow& w : x.Windows())
            if (w.name == name && w.mapped)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(WaitUntil([&] { return windowNamed("Form4") && desktop.WhiteAt(5, 5); }))
        << "the overlay did not come up";

    desktop.painters.emplace_back(std::vector<std::string>{ZORVEND_LATE_PAINTER, "--delay", "20", "--geometry",
                                      "300x200+200+150", "--below", std::to_string(windowNamed("Form4")->id)},
        desktop.server.Environment());
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<XWindow> windows = x.Windows();
        return std::any_of(windows.begin(), windows.end(),
            [](const XWindow& w) { return w.name == "late_painter" && w.mapped && w.width == 300; });
    })) << "the new window did not map";
    // As long as a user takes to start a drag over a window that appeared.
    std::this_thread::sleep_for(kSettle);
    desktop.input.Drag(1, 250, 200, 450, 300);
    ASSERT_TRUE(WaitUntil([&] { return overlay.Shots().size() == 1; })) << overlay.Errors();
    EXPECT_EQ(FileContents(overlay.Shots()[0]), CjpegOf(BusyScreen, Rect{250, 200, 200, 100}, overlay.Scratch()))
        << "not the new window's pixels";
}

} // namespace
} // namespace zorvend::test
