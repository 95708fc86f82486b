// Screenshots over windows that repaint only on Expose, a moment late: each file is the screen.

// Screenshots over windows that repaint the way real programs do: only when
// the server asks (Expose), and a moment later. The overlay runs in its own
// process (the overlay driver) on a private X server, with and without a
// compositor; the window under it (the late painter) shows BusyScreen. Every
// file must be, byte for byte, what cjpeg makes of the selected pixels.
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

#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace zorvend::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One private X server for all cases of a kind, with xcompmgr or without.
struct Desktop {
    explicit Desktop(bool composited)
        : server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"),
          connection(server.Display().c_str()),
          root(ScreenOf(connection.Get(), connection.ScreenNumber())->root),
          input(server.Display())
    {
        if (!composited)
            return;
        compositor.emplace(StartXcompmgr(server.Environment(), connection.Get()));
    }

    // The overlay is up: near the top-left corner BusyScreen has little red,
    // the overlay's white (opaque, or at 150/255) a lot.
    bool OverlayUp() const { return (RootPixel(connection.Get(), root, 5, 5) >> 16) >= 150; }

    Xvfb server;
    XcbConnection connection;
    xcb_window_t root;
    XInput input;
    std::optional<ChildProcess> compositor;
};

struct Case {
    const char* name;
    bool composited;
    const char* background; // late_painter's --background
    int delayMs;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class LateRepaint : public ::testing::TestWithParam<Case> {
protected:
    static void TearDownTestSuite()
    {
        desktops[0].reset();
        desktops[1].reset();
    }

    void SetUp() override
    {
        auto& desktop = desktops[GetParam().composited];
        if (!desktop)
            desktop = std::make_unique<Desktop>(GetParam().composited);
    }

    void TearDown() override
    {
        overlay.reset();
        painter.reset();
    }

    Desktop& Screen() { return *desktops[GetParam().composited]; }

    static std::unique_ptr<Desktop> desktops[2];
    std::optional<ChildProcess> painter;
    std::optional<DrivenOverlay> overlay;
};

std::unique_ptr<Desktop> LateRepaint::desktops[2];

// Ten random drags, each released at once after its only move, as a quick
// hand or xdotool does: the release's paint uncovers both the outline and
// everything the move opened.
TEST_P(LateRepaint, EveryShotIsTheScreen)
{
    const Case c = GetParam();
    Desktop& desktop = Screen();
    painter.emplace(std::vector<std::string>{ZORVEND_LATE_PAINTER, "--delay", std::to_string(c.delayMs), "--background",
                        c.background},
        desktop.server.Environment());
    ASSERT_TRUE(WaitUntil([&] {
        return RootPixel(desktop.connection.Get(), desktop.root, 300, 200) == BusyScreen(300, 200);
    })) << "the late painter did not come up";
    overlay.emplace(ZORVEND_OVERLAY_DRIVER, desktop.server);
    ASSERT_TRUE(WaitUntil([&] { return desktop.OverlayUp(); })) << "the overlay did not come up";

    std::mt19937 random(static_cast<unsigned>(c.delayMs * 2 + c.composited));
    std::ostringstream wrong;
    for (int drag = 0; drag < 10; ++drag) {
        const auto [x1, y1, x2, y2] = RandomDrag(random, kWidth, kHeight);
        desktop.input.Drag(1, x1, y1, x2, y2);
        ASSERT_TRUE(WaitUntil([&] { return !desktop.OverlayUp(); }))
            << "the capture of (" << x1 << "," << y1 << ")-(" << x2 << "," << y2
            << ") did not hide the overlay: " << overlay->Errors();
        const auto shots = overlay->Shots();
        ASSERT_EQ(shots.size(), 1u);
        const Rect area{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
        if (FileContents(shots[0]) != CjpegOf(BusyScreen, area, overlay->Scratch()))
            wrong << " (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
        std::filesystem::remove(shots[0]);
        overlay->Trigger();
        ASSERT_TRUE(WaitUntil([&] { return desktop.OverlayUp(); })) << "the overlay did not come back";
    }
    EXPECT_EQ(wrong.str(), "") << "these drags gave files that are not the screen";
}

INSTANTIATE_TEST_SUITE_P(Repaint, LateRepaint,
    ::testing::Values(Case{"None0ms", false, "none", 0}, Case{"None2ms", false, "none", 2},
        Case{"None20ms", false, "none", 20}, Case{"Magenta0ms", false, "ff00ff", 0},
        Case{"Magenta2ms", false, "ff00ff", 2}, Case{"Magenta20ms", false, "ff00ff", 20},
        Case{"None0msXcompmgr", true, "none", 0}, Case{"None2msXcompmgr", true, "none", 2},
        Case{"None20msXcompmgr", true, "none", 20}, Case{"Magenta0msXcompmgr", true, "ff00ff", 0},
        Case{"Magenta2msXcompmgr", true, "ff00ff", 2}, Case{"Magenta20msXcompmgr", true, "ff00ff", 20}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvend::test
