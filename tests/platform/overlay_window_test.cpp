// The real Qt overlay window on a private X server, with and without a compositor, via xdotool.

// The overlay as the user meets it: the real Qt window on a private X server,
// with and without a compositor, over a window of known content, driven by
// xdotool; screenshots written by the real grab and writer.
#include "core/selection.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_reply.h"
#include "support/jpeg_support.h"
#include "support/picture_window.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// Flat 16 x 16 blocks, none of them white, so that any tint shows; aligned
// to the JPEG's blocks when a selection starts at a multiple of 16.
std::uint32_t Blocks(std::int32_t x, std::int32_t y)
{
    static constexpr std::uint32_t kPalette[] = {0xC02020, 0x20A020, 0x2020C0, 0x606060,
                                                 0x101010, 0xA0A000, 0x00A0A0, 0xA000A0};
    return kPalette[(x / 16 * 3 + y / 16 * 5) % 8];
}

int Channel(std::uint32_t pixel, int shift)
{
    return static_cast<int>(pixel >> shift & 0xFF);
}

// The largest difference of any channel.
int Distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (const int shift : {16, 8, 0})
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    return most;
}

// What a pixel of the overlay in `color` (0xRRGGBB) looks like over the
// screen pixel `under`: without a compositor the overlay is opaque, with one
// it is blended at 150/255.
std::uint32_t Over(std::uint32_t color, std::uint32_t under, bool composited)
{
    if (!composited)
        return color;
    std::uint32_t result = 0;
    for (const int shift : {16, 8, 0})
        result |= static_cast<std::uint32_t>((Channel(color, shift) * 150 + Channel(under, shift) * 105 + 127) / 255)
                  << shift;
    return result;
}

// A rectangle of the root as displayed, 0xRRGGBB, row by row.
std::vector<std::uint32_t> ScreenPixels(
    xcb_connection_t* connection, xcb_window_t root, int left, int top, int width, int height)
{
    const auto image = WaitReply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(left),
            static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        xcb_get_image_reply, "GetImage");
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> pixels(data, data + static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// One private X server for all tests of a kind: the Blocks window over the
// whole root, and xcompmgr when the kind asks for it.
struct Desktop {
    explicit Desktop(bool composited)
        : server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"),
          connection(server.Display().c_str()),
          screen(ScreenOf(connection.Get(), connection.ScreenNumber())),
          picture(connection.Get(), screen, Blocks)
    {
        if (composited)
            StartCompositor();
    }

    void StartCompositor()
    {
        compositor.emplace(StartXcompmgr(server.Environment(), connection.Get()));
    }

    void StopCompositor()
    {
        compositor.reset();
        if (!WaitUntil([&] { return !CompositorRuns(connection.Get()); }))
            throw std::runtime_error("the compositor selection outlived xcompmgr");
    }

    // The whole root as displayed, 0xRRGGBB.
    std::vector<std::uint32_t> Screen() const
    {
        return ScreenPixels(connection.Get(), screen->root, 0, 0, kWidth, kHeight);
    }

    Xvfb server;
    XcbConnection connection;
    xcb_screen_t* screen;
    PictureWindow picture;
    std::optional<ChildProcess> compositor;
};

class OverlayWindow : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { desktops[0].reset(), desktops[1].reset(); }
    static void TearDownTestSuite()
    {
        desktops[0].reset();
        desktops[1].reset();
    }

    void SetUp() override
    {
        auto& desktop = desktops[Composited()];
        if (!desktop)
            desktop = std::make_unique<Desktop>(Composited());
        char dir[] = "/tmp/zorvend-overlay-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        base = dir;
        shots = base / "shots";
        fs::create_directory(shots);
    }

    void TearDown() override
    {
        driver.reset();
        fs::remove_all(base);
    }

    bool Composited() const { return GetParam(); }
    Desktop& Screen() { return *desktops[Composited()]; }

    // Starts the overlay in the shots directory and waits until it shows.
    void StartOverlay()
    {
        EnvChanges env = Screen().server.Environment();
        // Qt and fontconfig keep caches until exit that LeakSanitizer reports.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        const std::string command = "cd '" + shots.string() + "' && exec '" ZORVEND_OVERLAY_DRIVER "' 2>'" +
                                    (base / "stderr").string() + "'";
        driver.emplace(std::vector<std::string>{"sh", "-c", command}, env);
        ASSERT_TRUE(WaitUntil([&] { return OverlayShown(); })) << "the overlay did not come up";
        // Painted: the tint is on the screen away from the shapes.
        ASSERT_TRUE(WaitUntil([&] {
            return Screen().Screen()[10 * kWidth + 10] == Over(0xFFFFFF, Blocks(10, 10), Composited());
        })) << "the overlay was not painted";
    }

    // The overlay's X window while it is shown, else XCB_NONE.
    xcb_window_t OverlayWindowId()
    {
        const CommandResult found =
            RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, Screen().server.Environment());
        return found.exitCode == 0 ? static_cast<xcb_window_t>(std::stoul(found.output)) : XCB_NONE;
    }

    bool OverlayShown()
    {
        return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, Screen().server.Environment())
                   .exitCode == 0;
    }

    void Xdotool(const std::string& commands)
    {
        std::vector<std::string> argv{"xdotool"};
        std::istringstream words(commands);
        for (std::string word; words >> word;)
            argv.push_back(word);
        ASSERT_EQ(RunCommand(argv, Screen().server.Environment()).exitCode, 0) << commands;
    }

    // Drags with `button` from one corner to the other and waits until the
    // capture has hidden the overlay.
    void DragAndWait(int button, int x1, int y1, int x2, int y2)
    {
        const std::string b = std::to_string(button);
        Xdotool("mousemove " + std::to_string(x1) + " " + std::to_string(y1) + " mousedown " + b + " mousemove " +
                std::to_string(x2) + " " + std::to_string(y2) + " mouseup " + b);
        ASSERT_TRUE(WaitUntil([&] { return !OverlayShown(); })) << "the capture did not hide the overlay";
    }

    std::vector<fs::path> Shots() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(shots))
            files.push_back(entry.path());
        return files;
    }

    static std::vector<std::uint8_t> Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The one screenshot written shows exactly the screen's (left, top, w, h):
    // no tint, no outline, no crosshair.
    void ExpectOneShotOf(int left, int top, int width, int height)
    {
        const auto files = Shots();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].filename().string().ends_with(").jpg")) << files[0];
        const DecodedImage image = DecodeJpeg(Bytes(files[0]));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                const std::uint32_t got = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
                const int distance = Distance(got, Blocks(left + x, top + y));
                if (distance > worst)
                    worst = distance, worstX = x, worstY = y;
            }
        EXPECT_LE(worst, 8) << "at " << worstX << "," << worstY << " of the shot";
    }

    // Waits until every pixel of the screen is `expected(x, y)` (+-2).
    template <typename Expected>
    void ExpectScreen(Expected expected)
    {
        std::string wrong;
        const bool matches = WaitUntil([&] {
            const auto screen = Screen().Screen();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (Distance(screen[y * kWidth + x], expected(x, y)) > 2) {
                        std::ostringstream text;
                        text << std::hex << "at " << std::dec << x << "," << y << std::hex << " 0x"
                             << screen[y * kWidth + x] << " instead of 0x" << expected(x, y);
                        wrong = text.str();
                        return false;
                    }
            return true;
        });
        EXPECT_TRUE(matches) << wrong;
    }

    // The tint and the crosshair crossing at (320, 240) over the screen.
    std::uint32_t Tinted(int x, int y)
    {
        const bool crosshair = (y == 240 && x >= 240 && x < 400) || (x == 320 && y >= 160 && y < 320);
        return Over(crosshair ? 0x000000 : 0xFFFFFF, Blocks(x, y), Composited());
    }

    static std::unique_ptr<Desktop> desktops[2];
    fs::path base;
    fs::path shots;
    std::optional<ChildProcess> driver;
};

std::unique_ptr<Desktop> OverlayWindow::desktops[2];

// The crosshair crosses at (320, 240); these selections cover the crossing.
TEST_P(OverlayWindow, ShowsTintCrosshairAndDottedFrameOverAnUntintedInside)
{
    StartOverlay();
    Xdotool("mousemove 256 144 mousedown 1 mousemove 464 352");
    const bool composited = Composited();
    // Each pixel as it must look while the frame spans (256, 144)-(463, 351).
    const auto expected = [&](int x, int y) -> std::uint32_t {
        const bool inFrame = x >= 256 && x < 464 && y >= 144 && y < 352;
        const bool onOutline = inFrame && (x == 256 || x == 463 || y == 144 || y == 351);
        if (onOutline)
            return (x + y) % 2 == 0 ? Over(0x000000, Blocks(x, y), composited) : Blocks(x, y);
        if (inFrame)
            return Blocks(x, y);
        return Tinted(x, y);
    };
    ExpectScreen(expected);
    Xdotool("mouseup 1");
    ASSERT_TRUE(WaitUntil([&] { return !OverlayShown(); }));
    ExpectOneShotOf(256, 144, 208, 208);
}

// Hidden, the window keeps no pixels; shown again it is painted whole, with
// the frame back at its reset place.
TEST_P(OverlayWindow, ComesBackWholeAfterACapture)
{
    StartOverlay();
    DragAndWait(1, 256, 144, 464, 352);
    kill(driver->Pid(), SIGUSR1);
    ExpectScreen([&](int x, int y) {
        return x == 100 && y == 100 ? Over(0x000000, Blocks(x, y), Composited()) : Tinted(x, y);
    });
}

TEST_P(OverlayWindow, LeftDragWritesTheSelectedScreen)
{
    StartOverlay();
    DragAndWait(1, 256, 144, 464, 352);
    ExpectOneShotOf(256, 144, 208, 208);
}

TEST_P(OverlayWindow, DragUpAndLeftWritesTheSameRectangle)
{
    StartOverlay();
    DragAndWait(1, 464, 352, 256, 144);
    ExpectOneShotOf(256, 144, 208, 208);
}

TEST_P(OverlayWindow, RightButtonDragCaptures)
{
    StartOverlay();
    DragAndWait(3, 96, 64, 304, 400);
    ExpectOneShotOf(96, 64, 208, 336);
}

TEST_P(OverlayWindow, LeftPressOnTheCrosshairStartsNothing)
{
    StartOverlay();
    Xdotool("mousemove 260 240 mousedown 1 mousemove 500 400 mouseup 1");
    // The drag that follows is the first capture: the one before wrote nothing.
    DragAndWait(1, 32, 32, 160, 128);
    ExpectOneShotOf(32, 32, 128, 96);
}

TEST_P(OverlayWindow, ClickWritesAnEmptyFile)
{
    StartOverlay();
    Xdotool("mousemove 60 100 click 1"); // not at (100, 100): the reset frame takes that press
    ASSERT_TRUE(WaitUntil([&] { return !OverlayShown(); }));
    const auto files = Shots();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::file_size(files[0]), 0u);
}

TEST_P(OverlayWindow, UnwritableDirectoryKeepsTheOverlayUpAndSaysWhy)
{
    StartOverlay();
    // The overlay's current directory goes away: no file can be made there,
    // whatever the user's rights.
    fs::remove(shots);
    Xdotool("mousemove 96 64 mousedown 1 mousemove 304 400 mouseup 1");
    const fs::path errors = base / "stderr";
    std::string text;
    ASSERT_TRUE(WaitUntil([&] {
        std::ifstream in(errors);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return text.find('\n') != std::string::npos;
    })) << "no line on standard error";
    EXPECT_EQ(text.rfind("zorvend: screenshot not saved", 0), 0u) << text;
    EXPECT_NE(text.find("Cannot create file"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(OverlayShown());
    EXPECT_FALSE(fs::exists(shots));
}

TEST_P(OverlayWindow, IsAnOrdinaryFramelessWindowTitledForm4OverThePrimaryDisplay)
{
    StartOverlay();
    const xcb_window_t window = OverlayWindowId();
    ASSERT_NE(window, XCB_NONE);
    xcb_connection_t* connection = Screen().connection.Get();
    const auto attributes = WaitReply(connection, xcb_get_window_attributes(connection, window),
                                      xcb_get_window_attributes_reply, "GetWindowAttributes");
    EXPECT_FALSE(attributes->override_redirect);
    const auto geometry =
        WaitReply(connection, xcb_get_geometry(connection, window), xcb_get_geometry_reply, "GetGeometry");
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, kWidth);
    EXPECT_EQ(geometry->height, kHeight);
    // With a compositor it has an alpha channel; without one it must not,
    // or the compositor-less server would show its premultiplied grey.
    EXPECT_EQ(geometry->depth, Composited() ? 32 : 24);
    const CommandResult properties =
        RunCommand({"xprop", "-id", std::to_string(window), "WM_NAME", "_NET_WM_NAME", "_MOTIF_WM_HINTS"},
                   Screen().server.Environment());
    EXPECT_NE(properties.output.find("WM_NAME(STRING) = \"Form4\""), std::string::npos) << properties.output;
    EXPECT_NE(properties.output.find("_NET_WM_NAME(UTF8_STRING) = \"Form4\""), std::string::npos) << properties.output;
    // No decorations asked of a window manager: flags has MWM_HINTS_DECORATIONS, decorations is 0.
    const std::size_t motif = properties.output.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ");
    ASSERT_NE(motif, std::string::npos) << properties.output;
    std::istringstream hints(properties.output.substr(motif + 35));
    unsigned long flags = 0, functions = 0, decorations = 1;
    char comma = 0;
    hints >> std::hex >> flags >> comma >> functions >> comma >> decorations;
    EXPECT_TRUE(flags & 2) << properties.output;
    EXPECT_EQ(decorations, 0u) << properties.output;
    // Taken off the screen (unmapped) once a capture hides it.
    DragAndWait(1, 32, 32, 64, 64);
    const auto hidden = WaitReply(connection, xcb_get_window_attributes(connection, window),
                                  xcb_get_window_attributes_reply, "GetWindowAttributes");
    EXPECT_EQ(hidden->map_state, XCB_MAP_STATE_UNMAPPED);
}

INSTANTIATE_TEST_SUITE_P(Compositor, OverlayWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithXcompmgr") : std::string("WithoutCompositor");
                         });

// The kind of window follows the compositor: chosen anew when one starts or
// stops while the overlay is up, and each time the overlay comes up.
TEST(OverlayLayering, FollowsACompositorThatStartsOrStops)
{
    Desktop desktop(false);
    char dir[] = "/tmp/zorvend-overlay-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    EnvChanges env = desktop.server.Environment();
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    ChildProcess driver({"sh", "-c", std::string("cd '") + dir + "' && exec '" ZORVEND_OVERLAY_DRIVER "'"}, env);
    const auto shows = [&](bool composited) {
        return WaitUntil([&] {
            return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, env).exitCode == 0 &&
                   desktop.Screen()[10 * kWidth + 10] == Over(0xFFFFFF, Blocks(10, 10), composited);
        });
    };
    const auto captureAndTrigger = [&] {
        ASSERT_EQ(RunCommand({"xdotool", "mousemove", "60", "100", "click", "1"}, env).exitCode, 0);
        ASSERT_TRUE(WaitUntil([&] {
            return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, env).exitCode != 0;
        }));
        kill(driver.Pid(), SIGUSR1);
    };

    ASSERT_TRUE(shows(false)) << "opaque white without a compositor";
    desktop.StartCompositor();
    EXPECT_TRUE(shows(true)) << "white at 150/255 as soon as xcompmgr runs";
    captureAndTrigger();
    EXPECT_TRUE(shows(true)) << "and when it comes up again";
    // Stopped while the overlay is hidden: seen when it comes up.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "60", "100", "click", "1"}, env).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, env).exitCode != 0;
    }));
    desktop.StopCompositor();
    kill(driver.Pid(), SIGUSR1);
    EXPECT_TRUE(shows(false)) << "opaque white again once it stopped";
    fs::remove_all(dir);
}

// The overlay as the driver shows it on `server` with `env` added, writing
// into a directory of its own; stopped and cleaned up with the object.
struct RunningOverlay {
    RunningOverlay(const Xvfb& server, EnvChanges env) : server(server)
    {
        char dir[] = "/tmp/zorvend-overlay-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        shots = dir;
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        driver.emplace(
            std::vector<std::string>{"sh", "-c", "cd '" + shots.string() + "' && exec '" ZORVEND_OVERLAY_DRIVER "'"},
            env);
    }
    ~RunningOverlay()
    {
        driver.reset();
        fs::remove_all(shots);
    }

    // The overlay's X window while it is shown, else XCB_NONE.
    xcb_window_t Window() const
    {
        const CommandResult found =
            RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Form4$"}, server.Environment());
        return found.exitCode == 0 ? static_cast<xcb_window_t>(std::stoul(found.output)) : XCB_NONE;
    }

    void Xdotool(const std::string& commands) const
    {
        std::vector<std::string> argv{"xdotool"};
        std::istringstream words(commands);
        for (std::string word; words >> word;)
            argv.push_back(word);
        ASSERT_EQ(RunCommand(argv, server.Environment()).exitCode, 0) << commands;
    }

    // The one screenshot written, once the capture has hidden the overlay:
    // the file is complete by then.
    std::vector<std::uint8_t> Shot() const
    {
        if (!WaitUntil([&] { return Window() == XCB_NONE; }))
            return {};
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(shots))
            files.push_back(entry.path());
        if (files.size() != 1)
            return {};
        std::ifstream in(files[0], std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    const Xvfb& server;
    fs::path shots;
    std::optional<ChildProcess> driver;
};

// Waits until every pixel of `area` on the root is `expected(x, y)` (within
// `tolerance` per channel); the first wrong pixel otherwise.
template <typename Expected>
std::string WrongPixel(
    xcb_connection_t* connection, xcb_window_t root, const Rect& area, int tolerance, Expected expected)
{
    std::string wrong;
    WaitUntil([&] {
        const auto pixels = ScreenPixels(connection, root, area.Left, area.Top, area.Width, area.Height);
        for (int y = 0; y < area.Height; ++y)
            for (int x = 0; x < area.Width; ++x) {
                const std::uint32_t got = pixels[static_cast<std::size_t>(y) * area.Width + x];
                const std::uint32_t want = expected(area.Left + x, area.Top + y);
                if (Distance(got, want) > tolerance) {
                    std::ostringstream text;
                    text << "at " << area.Left + x << "," << area.Top + y << std::hex << " 0x" << got
                         << " instead of 0x" << want;
                    wrong = text.str();
                    return false;
                }
            }
        wrong.clear();
        return true;
    });
    return wrong;
}

// A fine picture: neighbouring pixels differ, so a shot one pixel off or one
// pixel short cannot pass for the right one; never white or black, the
// overlay's own colours.
std::uint32_t Detail(std::int32_t x, std::int32_t y)
{
    return 0x202020u + (static_cast<std::uint32_t>(x * 37 ^ y * 91 ^ x * y) & 0x9F9F9Fu);
}

// The JPEG that libjpeg makes of `area` of `picture` with the writer's
// settings.
std::vector<std::uint8_t> ExpectedShot(const ScreenPicture& picture, const Rect& area)
{
    std::vector<std::uint8_t> rgb;
    for (int y = area.Top; y < area.Top + area.Height; ++y)
        for (int x = area.Left; x < area.Left + area.Width; ++x)
            for (const int shift : {16, 8, 0})
                rgb.push_back(static_cast<std::uint8_t>(picture(x, y) >> shift));
    return EncodeRgbReference(area.Width, area.Height, rgb.data());
}

// A desktop scaled by Qt's own factor or by the X resources' Xft.dpi.
struct Scale {
    const char* name;
    const char* qtScaleFactor; // QT_SCALE_FACTOR, or nullptr
    int xftDpi; // Xft.dpi, or 0
};

class ScaledOverlay : public ::testing::TestWithParam<Scale> { };

// Pointer positions, the frame drawn and the grab are the display's physical
// pixels: a drag between odd pixels, which have no logical position of their
// own at these factors, shows its frame exactly there and writes exactly that
// rectangle, byte for byte as libjpeg encodes it.
TEST_P(ScaledOverlay, FrameAndShotAreThePhysicalPixelsDragged)
{
    constexpr int kScreenWidth = 1280, kScreenHeight = 1024; // 853.3 x 682.7 logical at 1.5
    Xvfb server(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
    XcbConnection connection(server.Display().c_str());
    xcb_screen_t* screen = ScreenOf(connection.Get(), connection.ScreenNumber());
    PictureWindow picture(connection.Get(), screen, Detail);
    EnvChanges env = server.Environment();
    if (GetParam().qtScaleFactor)
        env["QT_SCALE_FACTOR"] = GetParam().qtScaleFactor;
    if (GetParam().xftDpi) {
        const fs::path resources = fs::temp_directory_path() / ("zorvend-xft-" + std::to_string(getpid()));
        std::ofstream(resources) << "Xft.dpi: " << GetParam().xftDpi << "\n";
        const CommandResult merged = RunCommand({"xrdb", "-merge", resources.string()}, server.Environment());
        fs::remove(resources);
        ASSERT_EQ(merged.exitCode, 0) << "xrdb -merge";
    }

    RunningOverlay overlay(server, env);
    ASSERT_TRUE(WaitUntil([&] {
        return overlay.Window() != XCB_NONE &&
            ScreenPixels(connection.Get(), screen->root, 10, 10, 1, 1)[0] == 0xFFFFFF;
    })) << "the overlay did not come up";
    const auto geometry = WaitReply(
        connection.Get(), xcb_get_geometry(connection.Get(), overlay.Window()), xcb_get_geometry_reply, "GetGeometry");
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, kScreenWidth);
    EXPECT_EQ(geometry->height, kScreenHeight);

    const Rect frame{301, 251, 801, 602};
    overlay.Xdotool("mousemove 301 251 mousedown 1 mousemove 700 600 mousemove 1102 853");
    // Opaque white with its crosshair, and the dotted frame whose gaps and
    // inside show the screen; the crosshair at (640, 512) is inside it.
    const std::string wrong =
        WrongPixel(connection.Get(), screen->root, Rect{0, 0, kScreenWidth, kScreenHeight}, 0, [&](int x, int y) {
            const bool inside =
                x >= frame.Left && x < frame.Left + frame.Width && y >= frame.Top && y < frame.Top + frame.Height;
            if (!inside)
                return 0xFFFFFFu;
            const bool outline = x == frame.Left || x == frame.Left + frame.Width - 1 || y == frame.Top ||
                y == frame.Top + frame.Height - 1;
            return outline && (x + y) % 2 == 0 ? 0u : Detail(x, y);
        });
    EXPECT_EQ(wrong, "") << "the frame is not where the pointer went";
    overlay.Xdotool("mouseup 1");

    const std::vector<std::uint8_t> shot = overlay.Shot();
    ASSERT_FALSE(shot.empty()) << "not one screenshot";
    const DecodedImage image = DecodeJpeg(shot);
    EXPECT_EQ(image.width, frame.Width);
    EXPECT_EQ(image.height, frame.Height);
    EXPECT_TRUE(shot == ExpectedShot(Detail, frame)) << "the shot is not the screen's (301, 251)-(1102, 853)";
}

INSTANTIATE_TEST_SUITE_P(Desktop, ScaledOverlay,
    ::testing::Values(Scale{"QtScaleFactor2", "2", 0}, Scale{"QtScaleFactor1_5", "1.5", 0},
        Scale{"XftDpi192", nullptr, 192}, Scale{"XftDpi144", nullptr, 144}),
    [](const ::testing::TestParamInfo<Scale>& info) { return std::string(info.param.name); });

// Two monitors side by side on one X screen, as RandR describes them.
struct MonitorLayout {
    const char* name;
    Rect primary;
    Rect other;
};

// Whether the window manager handles what reaches it from its event loop.
// openbox reads the events that come while it starts into a queue of its own,
// and its loop then sleeps until the next event reaches it: a window mapped in
// that time stays unmapped and unmanaged until something else happens. Asks
// for an unmapped window's frame extents, anew at each look, until they are
// set: a new request wakes openbox up, and its answer comes from its loop
// once all it received before is handled.
bool WindowManagerAnswers(xcb_connection_t* connection, xcb_window_t root)
{
    const auto atom = [&](const std::string& name) {
        return WaitReply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            xcb_intern_atom_reply, "InternAtom")
            ->atom;
    };
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    struct Probe {
        Probe(xcb_connection_t* connection, xcb_window_t root) : connection(connection), id(xcb_generate_id(connection))
        {
            WaitDone(connection,
                xcb_create_window_checked(connection, 0, id, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr),
                "CreateWindow");
        }
        ~Probe()
        {
            xcb_destroy_window(connection, id);
            xcb_flush(connection);
        }
        xcb_connection_t* connection;
        xcb_window_t id;
    } probe(connection, root);
    return WaitUntil([&] {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe.id;
        message.type = request;
        WaitDone(connection,
            xcb_send_event_checked(connection, 0, root,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&message)),
            "SendEvent");
        return xcb_get_property_value_length(
                   WaitReply(connection, xcb_get_property(connection, 0, probe.id, extents, XCB_ATOM_CARDINAL, 0, 4),
                       xcb_get_property_reply, "GetProperty")
                       .get()) > 0;
    });
}

class OverlayUnderPicom : public ::testing::TestWithParam<MonitorLayout> { };

// picom with its XRender backend under openbox: the sheet over the primary
// monitor is white at 150/255 over the screen and the frame's inside is the
// screen itself.
TEST_P(OverlayUnderPicom, IsTranslucentOverThePrimaryMonitor)
{
    Xvfb server("3200x1200x24");
    const auto monitor = [](const std::string& name, const Rect& r, const std::string& output) {
        // Millimetres as for a 96 dpi display.
        return std::vector<std::string>{"xrandr", "--setmonitor", name,
            std::to_string(r.Width) + "/" + std::to_string(r.Width * 254 / 960) + "x" + std::to_string(r.Height) + "/" +
                std::to_string(r.Height * 254 / 960) + "+" + std::to_string(r.Left) + "+" + std::to_string(r.Top),
            output};
    };
    // The other monitor takes the screen's one output; the primary is virtual.
    ASSERT_EQ(RunCommand(monitor("OTHER", GetParam().other, "screen"), server.Environment()).exitCode, 0);
    ASSERT_EQ(RunCommand(monitor("*PRIMARY", GetParam().primary, "none"), server.Environment()).exitCode, 0);
    XcbConnection connection(server.Display().c_str());
    xcb_screen_t* screen = ScreenOf(connection.Get(), connection.ScreenNumber());
    // The desktop picture, which picom paints from _XROOTPMAP_ID; a picture
    // window would be stacked above the overlay by openbox.
    RootPicture desktop(connection.Get(), screen, Blocks);

    char home[] = "/tmp/zorvend-openbox-XXXXXX";
    ASSERT_TRUE(mkdtemp(home));
    EnvChanges env = server.Environment();
    env["HOME"] = home;
    const auto rootOwned = [&](const std::string& atomName, bool selection) {
        const auto atom = WaitReply(connection.Get(),
            xcb_intern_atom(connection.Get(), 0, static_cast<std::uint16_t>(atomName.size()), atomName.c_str()),
            xcb_intern_atom_reply, "InternAtom");
        if (selection)
            return WaitReply(connection.Get(), xcb_get_selection_owner(connection.Get(), atom->atom),
                       xcb_get_selection_owner_reply, "GetSelectionOwner")
                       ->owner != XCB_NONE;
        return xcb_get_property_value_length(WaitReply(connection.Get(),
                   xcb_get_property(connection.Get(), 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                   xcb_get_property_reply, "GetProperty")
                                                 .get()) > 0;
    };
    std::optional<ChildProcess> windowManager(std::in_place, std::vector<std::string>{"openbox", "--sm-disable"}, env);
    ASSERT_TRUE(WaitUntil([&] { return rootOwned("_NET_SUPPORTING_WM_CHECK", false); })) << "openbox did not start";
    ASSERT_TRUE(WindowManagerAnswers(connection.Get(), screen->root)) << "openbox does not handle requests";
    std::optional<ChildProcess> compositor(
        std::in_place, std::vector<std::string>{"picom", "--backend", "xrender"}, env);
    ASSERT_TRUE(WaitUntil([&] { return rootOwned("_NET_WM_CM_S0", true); })) << "picom did not start";

    const Rect& primary = GetParam().primary;
    RunningOverlay overlay(server, env);
    // The sheet along the primary monitor's top, above the reset frame at
    // (100, 100) and far from the crosshair.
    const Rect sheet{primary.Left, primary.Top, primary.Width, 90};
    const std::string sheetWrong = WrongPixel(
        connection.Get(), screen->root, sheet, 4, [](int x, int y) { return Over(0xFFFFFF, Blocks(x, y), true); });
    EXPECT_EQ(sheetWrong, "") << "not white at 150/255 over the screen";

    const int left = primary.Left + 301, top = primary.Top + 251;
    overlay.Xdotool("mousemove " + std::to_string(left) + " " + std::to_string(top) + " mousedown 1 mousemove " +
        std::to_string(left + 400) + " " + std::to_string(top + 300) + " mousemove " + std::to_string(left + 801) +
        " " + std::to_string(top + 602));
    const std::string insideWrong = WrongPixel(connection.Get(), screen->root, Rect{left + 1, top + 1, 799, 600}, 4,
        [](int x, int y) { return Blocks(x, y); });
    EXPECT_EQ(insideWrong, "") << "the frame's inside is not the screen";
    overlay.Xdotool("mouseup 1");
    EXPECT_TRUE(overlay.Shot() == ExpectedShot(Blocks, Rect{left, top, 801, 602}))
        << "the shot is not the screen's " << left << "," << top << " 801x602";

    overlay.driver.reset();
    compositor.reset();
    windowManager.reset();
    fs::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(TwoMonitors, OverlayUnderPicom,
    ::testing::Values(MonitorLayout{"PrimaryRight", {1920, 0, 1280, 1024}, {0, 0, 1920, 1080}},
        MonitorLayout{"PrimaryLeftLower", {0, 120, 1920, 1080}, {1920, 0, 1280, 1024}}),
    [](const ::testing::TestParamInfo<MonitorLayout>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvend::test
