// Screenshots over windows that repaint the way real programs do: only when
// the server asks (Expose), and a moment later. The overlay runs in its own
// process (the overlay driver) on a private X server, with and without a
// compositor; the window under it (the late painter) shows BusyScreen. Every
// file must be, byte for byte, what cjpeg makes of the selected pixels.
#include "core/rect.h"
#include "platform/linux/xcb_connection.h"
#include "platform/linux/xcb_reply.h"
#include "support/child_process.h"
#include "support/visual_colour.h"
#include "support/x_input.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::uint32_t RootPixel(xcb_connection_t* connection, xcb_window_t root, int x, int y)
{
    const auto image = WaitReply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), xcb_get_image_reply, "GetImage");
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xFFFFFF;
}

// What cjpeg writes for `area` of BusyScreen with the writer's settings.
std::string CjpegOf(const Rect& area, const fs::path& scratch)
{
    const fs::path ppm = scratch / "expected.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << area.Width << ' ' << area.Height << "\n255\n";
        for (int y = area.Top; y < area.Top + area.Height; ++y)
            for (int x = area.Left; x < area.Left + area.Width; ++x) {
                const std::uint32_t rgb = BusyScreen(x, y);
                const char bytes[] = {
                    static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
                out.write(bytes, 3);
            }
    }
    return RunCommand({"cjpeg", "-quality", "100", "-dct", "float", "-baseline", ppm.string()}).output;
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        compositor.emplace(std::vector<std::string>{"xcompmgr"}, server.Environment());
        const auto selection = WaitReply(connection.Get(), xcb_intern_atom(connection.Get(), 0, 13, "_NET_WM_CM_S0"),
            xcb_intern_atom_reply, "InternAtom")
                                   ->atom;
        if (!WaitUntil([&] {
                return WaitReply(connection.Get(), xcb_get_selection_owner(connection.Get(), selection),
                           xcb_get_selection_owner_reply, "GetSelectionOwner")
                           ->owner != XCB_NONE;
            }))
            throw std::runtime_error("xcompmgr did not take the compositor selection");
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
        char dir[] = "/tmp/zorvend-late-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        scratch = dir;
        shots = scratch / "shots";
        fs::create_directory(shots);
    }

    void TearDown() override
    {
        driver.reset();
        painter.reset();
        fs::remove_all(scratch);
    }

    Desktop& Screen() { return *desktops[GetParam().composited]; }

    static std::unique_ptr<Desktop> desktops[2];
    fs::path scratch;
    fs::path shots;
    std::optional<ChildProcess> painter;
    std::optional<ChildProcess> driver;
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
    EnvChanges env = desktop.server.Environment();
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    driver.emplace(std::vector<std::string>{"sh", "-c",
                       "cd '" + shots.string() + "' && exec '" ZORVEND_OVERLAY_DRIVER "' 2>../stderr"},
        env);
    ASSERT_TRUE(WaitUntil([&] { return desktop.OverlayUp(); })) << "the overlay did not come up";

    std::mt19937 random(static_cast<unsigned>(c.delayMs * 2 + c.composited));
    std::uniform_int_distribution<int> column(16, kWidth - 17), row(16, kHeight - 17);
    std::ostringstream wrong;
    for (int drag = 0; drag < 10; ++drag) {
        int x1, y1, x2, y2;
        do {
            x1 = column(random), y1 = row(random), x2 = column(random), y2 = row(random);
            // Not on the crosshair nor on the reset frame at (100, 100),
            // which would take the press.
        } while (std::abs(x2 - x1) < 2 || std::abs(y2 - y1) < 2 || x1 == kWidth / 2 || y1 == kHeight / 2 ||
            (x1 == 100 && y1 == 100));
        desktop.input.Drag(1, x1, y1, x2, y2);
        ASSERT_TRUE(WaitUntil([&] { return !desktop.OverlayUp(); }))
            << "the capture of (" << x1 << "," << y1 << ")-(" << x2 << "," << y2
            << ") did not hide the overlay: " << Contents(scratch / "stderr");
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(shots))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        const Rect area{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
        if (Contents(files[0]) != CjpegOf(area, scratch))
            wrong << " (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
        fs::remove(files[0]);
        kill(driver->Pid(), SIGUSR1);
        ASSERT_TRUE(WaitUntil([&] { return desktop.OverlayUp(); })) << "the overlay did not come back";
    }
    EXPECT_EQ(wrong.str(), "") << "these drags gave files that are not the screen";
}

INSTANTIATE_TEST_SUITE_P(Repaint, LateRepaint,
    ::testing::Values(Case{"None0ms", false, "none", 0}, Case{"None2ms", false, "none", 2},
        Case{"None20ms", false, "none", 20}, Case{"Magenta0ms", false, "ff00ff", 0},
        Case{"Magenta2ms", false, "ff00ff", 2}, Case{"Magenta20ms", false, "ff00ff", 20},
        Case{"None2msXcompmgr", true, "none", 2}, Case{"None20msXcompmgr", true, "none", 20},
        Case{"Magenta20msXcompmgr", true, "ff00ff", 20}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvend::test
