// The overlay and its screenshots on screens of every true-colour depth:
// 15 (5 bits a channel), 16 (5-6-5), 24 and 30 (10 bits a channel), with
// and without a compositor. The overlay runs in its own process (the
// overlay driver) on a private X server, over a real client window (the
// late painter, repainting 2 ms after each Expose) that shows BusyScreen in
// the screen's own pixels. Every file must be, byte for byte, what cjpeg
// makes of the colours the screen shows.
#include "core/rect.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_reply.h"
#include "support/child_process.h"
#include "support/driven_overlay.h"
#include "support/screen_files.h"
#include "support/visual_colour.h"
#include "support/x_input.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>

namespace zorvend::test {
namespace {

// Not the overlay's size when it cannot read the display's (640 x 480).
constexpr int kWidth = 720;
constexpr int kHeight = 540;

struct DepthCase {
    const char* name;
    int depth;
    bool composited;
};

void PrintTo(const DepthCase& c, std::ostream* out)
{
    *out << c.name;
}

// A private server of the case's depth, with xcompmgr or without.
struct Desktop {
    explicit Desktop(const DepthCase& c)
        : server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x" + std::to_string(c.depth)),
          connection(server.Display().c_str()),
          screen(ScreenOf(connection.Get(), connection.ScreenNumber())),
          colour(*RootVisualOf(screen)),
          input(server.Display()),
          windows(server.Display())
    {
        if (!c.composited)
            return;
        compositor.emplace(StartXcompmgr(server.Environment(), connection.Get()));
    }

    // What the screen shows at (x, y), 0xRRGGBB, at any depth.
    std::uint32_t Shown(int x, int y)
    {
        const auto image = WaitReply(connection.Get(),
            xcb_get_image(connection.Get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(x),
                static_cast<std::int16_t>(y), 1, 1, ~0u),
            xcb_get_image_reply, "GetImage");
        const std::uint8_t* data = xcb_get_image_data(image.get());
        std::uint32_t pixel = 0;
        for (int i = 0; i < std::min(4, xcb_get_image_data_length(image.get())); ++i)
            pixel |= std::uint32_t{data[i]} << (8 * i);
        return colour.Rgb(pixel);
    }

    // The pattern as this screen shows it.
    std::uint32_t Pattern(int x, int y) const { return colour.Shown(BusyScreen(x, y)); }

    // Where the overlay's window is mapped; nothing while it is not.
    std::optional<Rect> OverlayPlace()
    {
        for (const XWindow& w : windows.Windows())
            if (w.name == "Form4" && w.mapped)
                return Rect{w.x, w.y, w.width, w.height};
        return std::nullopt;
    }

    Xvfb server;
    XcbConnection connection;
    xcb_screen_t* screen;
    VisualColour colour;
    XInput input;
    XDisplay windows;
    std::optional<ChildProcess> compositor;
};

class ColourDepth : public ::testing::TestWithParam<DepthCase> {};

// The sheet over the pattern: opaque white without a compositor; with one,
// white at 150/255 blended over it (each channel 150 + c * 105 / 255),
// give or take the screen's coarser channels.
bool SheetAt(Desktop& desktop, bool composited, int x, int y)
{
    const std::uint32_t shown = desktop.Shown(x, y);
    if (!composited)
        return shown == 0xFFFFFF;
    const std::uint32_t under = desktop.Pattern(x, y);
    for (const int shift : {16, 8, 0}) {
        const int expected = 150 + static_cast<int>(under >> shift & 0xFF) * 105 / 255;
        if (std::abs(static_cast<int>(shown >> shift & 0xFF) - expected) > 12)
            return false;
    }
    return true;
}

TEST_P(ColourDepth, OverlayCoversTheMonitorAndEveryShotIsTheScreen)
{
    const DepthCase c = GetParam();
    Desktop desktop(c);
    ChildProcess painter({ZORVEND_LATE_PAINTER, "--delay", "2", "--background", "none"}, desktop.server.Environment());
    ASSERT_TRUE(WaitUntil([&] { return desktop.Shown(300, 200) == desktop.Pattern(300, 200); }))
        << "the late painter did not come up";
    DrivenOverlay overlay(ZORVEND_OVERLAY_DRIVER, desktop.server);
    ASSERT_TRUE(WaitUntil([&] { return desktop.OverlayPlace() == Rect{0, 0, kWidth, kHeight}; }))
        << "the overlay does not cover the monitor: " << overlay.Errors();
    ASSERT_TRUE(WaitUntil([&] { return SheetAt(desktop, c.composited, 5, 5); }))
        << "no sheet: 0x" << std::hex << desktop.Shown(5, 5) << " over 0x" << desktop.Pattern(5, 5);
    EXPECT_TRUE(SheetAt(desktop, c.composited, kWidth - 5, kHeight - 5));

    std::mt19937 random(static_cast<unsigned>(c.depth * 2 + c.composited));
    std::ostringstream wrong;
    for (int drag = 0; drag < 4; ++drag) {
        const auto [x1, y1, x2, y2] = RandomDrag(random, kWidth, kHeight);
        desktop.input.Drag(1, x1, y1, x2, y2);
        ASSERT_TRUE(WaitUntil([&] { return !desktop.OverlayPlace() && overlay.Shots().size() == 1; }))
            << "the capture of (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") wrote no file"
            << overlay.Errors();
        const Rect area{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
        const auto shown = [&](int x, int y) { return desktop.Pattern(x, y); };
        if (FileContents(overlay.Shots()[0]) != CjpegOf(shown, area, overlay.Scratch()))
            wrong << " (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
        std::filesystem::remove(overlay.Shots()[0]);
        overlay.Trigger();
        ASSERT_TRUE(WaitUntil([&] { return SheetAt(desktop, c.composited, 5, 5); })) << "the overlay did not come back";
    }
    EXPECT_EQ(wrong.str(), "") << "these drags gave files that are not the screen";
    EXPECT_EQ(overlay.Errors().find("Falling back"), std::string::npos) << overlay.Errors();
}

INSTANTIATE_TEST_SUITE_P(Depths, ColourDepth,
    ::testing::Values(DepthCase{"Depth15", 15, false}, DepthCase{"Depth16", 16, false},
        DepthCase{"Depth16Xcompmgr", 16, true}, DepthCase{"Depth24", 24, false}, DepthCase{"Depth24Xcompmgr", 24, true},
        DepthCase{"Depth30", 30, false}, DepthCase{"Depth30Xcompmgr", 30, true}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvend::test
