// Tests of the X11 grab on a private X server: pixel for pixel, with or without MIT-SHM, any depth.

#include "platform/x11/xcb_screen_source.h"

#include "core/jpeg/jpeg_writer.h"
#include "platform/x11/xcb_connection.h"
#include "support/jpeg_support.h"
#include "support/picture_window.h"
#include "support/shot_pixels.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorvend {
namespace {

using test::PixelAt;
using test::WhiteIn;

// A different colour for neighbouring pixels in every channel, so that an
// image shifted by one pixel or with swapped channels cannot pass.
std::uint32_t Busy(std::int32_t x, std::int32_t y)
{
    return static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
           static_cast<std::uint32_t>((x ^ (y * 3)) & 0xFF) << 8 | static_cast<std::uint32_t>((x + y * 7 + 1) & 0xFF);
}

// Flat 16 x 16 blocks in colours that a 16-bit display holds exactly.
std::uint32_t Blocks(std::int32_t x, std::int32_t y)
{
    static constexpr std::uint32_t kPalette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                                 0x000000, 0x848284, 0xFF8200, 0x0082FF};
    return kPalette[(x / 16 * 3 + y / 16 * 5) % 8];
}

// A private X server showing `picture` (Busy unless told) over the whole
// root, and our screen source on it.
struct GrabbedScreen {
    explicit GrabbedScreen(const std::string& screen, const std::vector<std::string>& extraArgs = {},
                           const test::ScreenPicture& picture = Busy)
        : server(screen, extraArgs),
          connection(server.Display().c_str()),
          window(connection.Get(), ScreenOf(connection.Get(), connection.ScreenNumber()), picture),
          source(connection.Get(), connection.ScreenNumber())
    {
    }

    // Runs xrandr against this server.
    void Xrandr(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"xrandr"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(test::RunCommand(argv, server.Environment()).exitCode, 0);
    }

    test::Xvfb server;
    XcbConnection connection;
    test::PictureWindow window;
    XcbScreenSource source;
};

// Reads the display and grabs and crops as a capture does.
HeldPicture Capture(ScreenSource& source, const SelectionState& selection, HeldPicture picture = {})
{
    const GrabRect grab = MakeGrabRect(selection);
    GrabScreenRegion(picture, grab, source, source.PrimaryDisplay());
    picture.SetHeight(grab.Height);
    picture.SetWidth(grab.Width);
    return picture;
}

// Checks the captured picture of `grab` against the root's Busy picture: the
// primary display lies at `origin` of a root of `rootWidth` x `rootHeight`,
// is `displayWidth` x `displayHeight`; pixels off the root or beyond the
// display-sized grab are white.
struct Layout {
    std::int32_t originX = 0, originY = 0;
    std::int32_t displayWidth = 0, displayHeight = 0;
    std::int32_t rootWidth = 0, rootHeight = 0;
};

void ExpectScreen(const ShotImage& image, const Rect& grab, const Layout& layout)
{
    ASSERT_EQ(image.Width, grab.Width);
    ASSERT_EQ(image.Height, grab.Height);
    ASSERT_NE(image.Pixels, nullptr);
    int wrong = 0;
    for (std::int32_t y = 0; y < grab.Height; ++y) {
        for (std::int32_t x = 0; x < grab.Width; ++x) {
            const std::int32_t rx = layout.originX + grab.Left + x, ry = layout.originY + grab.Top + y;
            const bool copied = x < layout.displayWidth && y < layout.displayHeight;
            const bool onRoot = rx >= 0 && ry >= 0 && rx < layout.rootWidth && ry < layout.rootHeight;
            std::uint32_t expected = WhiteIn(image.Format);
            if (copied && onRoot)
                expected = image.Format == PixelFormat::Rgb565 ? test::ToRgb565(Busy(rx, ry)) : Busy(rx, ry);
            const std::uint32_t actual = PixelAt(image, x, y);
            if (actual != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual << ", not " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Segments of shared memory this process created that are still attached.
int OurShmSegments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, cpid;
        fields >> key >> id >> perms >> size >> cpid;
        count += cpid == getpid();
    }
    return count;
}

class XcbGrab : public testing::Test {
protected:
    static void SetUpTestSuite() { screen_ = std::make_unique<GrabbedScreen>("320x200x24"); }
    static void TearDownTestSuite() { screen_.reset(); }
    static constexpr Layout kLayout{0, 0, 320, 200, 320, 200};
    static std::unique_ptr<GrabbedScreen> screen_;
};
std::unique_ptr<GrabbedScreen> XcbGrab::screen_;

TEST_F(XcbGrab, ReportsTheDisplaySizeAndFormat)
{
    const DisplayInfo display = screen_->source.PrimaryDisplay();
    EXPECT_EQ(display.Width, 320);
    EXPECT_EQ(display.Height, 200);
    EXPECT_EQ(display.Format, PixelFormat::Bgrx8888);
}

TEST_F(XcbGrab, CapturesTheScreenPixelForPixelWhiteBeyondTheDisplay)
{
    for (const SelectionState& selection : {
             SelectionState{10, 20, 110, 70, false},   // inside
             SelectionState{0, 0, 320, 200, false},    // the whole display
             SelectionState{300, 180, 350, 220, false}, // past the right and bottom edges
             SelectionState{350, 230, -10, -20, false}, // larger than the display, dragged up and left
         }) {
        const Rect grab = MakeGrabRect(selection);
        SCOPED_TRACE(testing::Message() << "grab " << grab.Left << "," << grab.Top << " " << grab.Width << "x"
                                        << grab.Height);
        ExpectScreen(Capture(screen_->source, selection).Image(), grab, kLayout);
    }
}

TEST_F(XcbGrab, ZeroExtentGivesAnEmptyPicture)
{
    for (const SelectionState& selection : {SelectionState{10, 20, 10, 90, false}, SelectionState{10, 20, 90, 20, false}}) {
        const HeldPicture picture = Capture(screen_->source, selection);
        EXPECT_FALSE(picture.HasPixels());
        EXPECT_EQ(picture.Image().Pixels, nullptr);
    }
}

TEST_F(XcbGrab, TwoGrabsInARowHoldOneBitmapAndOneSegment)
{
    HeldPicture picture = Capture(screen_->source, SelectionState{0, 0, 320, 200, false});
    const std::uint8_t* first = picture.Image().Pixels;
    picture = Capture(screen_->source, SelectionState{40, 30, 140, 90, false}, std::move(picture));
    ExpectScreen(picture.Image(), Rect{40, 30, 100, 60}, kLayout);
    // The second grab reused the first one's storage in place of a second bitmap.
    EXPECT_EQ(picture.Image().Pixels, first);
    // The pixels came through shared memory, kept in one segment.
    EXPECT_EQ(OurShmSegments(), 1);
}

TEST(XcbGrabServerGone, FailsAndLeavesAnEmptyPicture)
{
    // Writing to a server that has gone would otherwise end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<test::Xvfb> server(std::in_place, "320x200x24");
    XcbConnection connection(server->Display().c_str());
    XcbScreenSource source(connection.Get(), connection.ScreenNumber());
    const DisplayInfo display = source.PrimaryDisplay();
    HeldPicture picture = Capture(source, SelectionState{0, 0, 50, 40, false});
    ASSERT_TRUE(picture.HasPixels());

    server.reset();
    EXPECT_THROW(GrabScreenRegion(picture, GrabRect{0, 0, 50, 40}, source, display), std::runtime_error);
    EXPECT_FALSE(picture.HasPixels());
}

TEST(XcbGrabWithoutMitShm, GivesTheSamePixelsThroughGetImage)
{
    GrabbedScreen screen("320x200x24", {"-extension", "MIT-SHM"});
    for (const SelectionState& selection : {SelectionState{10, 20, 110, 70, false}, SelectionState{300, 180, 350, 220, false}})
        ExpectScreen(Capture(screen.source, selection).Image(), MakeGrabRect(selection), Layout{0, 0, 320, 200, 320, 200});
}

TEST(XcbGrabSixteenBit, DeliversTheDisplaysOwnRgb565Pixels)
{
    GrabbedScreen screen("320x200x16");
    EXPECT_EQ(screen.source.PrimaryDisplay().Format, PixelFormat::Rgb565);
    EXPECT_TRUE(screen.source.PrimaryDisplay().Grabbable);
    for (const SelectionState& selection : {SelectionState{11, 21, 110, 70, false}, SelectionState{300, 180, 351, 221, false}})
        ExpectScreen(Capture(screen.source, selection).Image(), MakeGrabRect(selection), Layout{0, 0, 320, 200, 320, 200});
}

TEST(XcbGrabSixteenBit, GivesTrueColoursThroughTheJpegWriter)
{
    GrabbedScreen screen("320x200x16", {}, Blocks);
    const HeldPicture picture = Capture(screen.source, SelectionState{32, 16, 160, 112, false});
    const test::DecodedImage decoded = test::DecodeJpeg(EncodeJpeg(picture.Image()));
    ASSERT_EQ(decoded.width, 128);
    ASSERT_EQ(decoded.height, 96);
    int wrong = 0;
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const std::uint32_t expected = Blocks(32 + x, 16 + y);
            const std::uint8_t* got = &decoded.rgb[(static_cast<std::size_t>(y) * decoded.width + x) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                const int want = static_cast<int>(expected >> (16 - 8 * channel) & 0xFF);
                if (std::abs(got[channel] - want) > 2 && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << channel << " is "
                                  << int{got[channel]} << ", not " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Depth 8 holds colour-map indices, which no grab reads: the reading still
// gives the primary monitor, for the overlay, marked as not grabbable.
TEST(XcbGrabEightBit, ReadsThePrimaryMonitorButNoPixels)
{
    test::Xvfb server("640x200x8");
    XcbConnection connection(server.Display().c_str());
    XcbScreenSource source(connection.Get(), connection.ScreenNumber());
    ASSERT_EQ(
        test::RunCommand({"xrandr", "--setmonitor", "*right", "320/85x200/53+320+0", "none"}, server.Environment())
            .exitCode,
        0);
    const DisplayInfo display = source.PrimaryDisplay();
    EXPECT_EQ((Rect{display.Left, display.Top, display.Width, display.Height}), (Rect{320, 0, 320, 200}));
    EXPECT_FALSE(display.Grabbable);
}

TEST(XcbGrabPrimaryMonitor, GrabsFromThePrimaryMonitorWhereverItLies)
{
    // Two monitors side by side; the primary one is on the right.
    GrabbedScreen screen("640x200x24");
    screen.Xrandr({"--setmonitor", "left", "320/85x200/53+0+0", "none"});
    screen.Xrandr({"--setmonitor", "*right", "320/85x200/53+320+0", "none"});

    const DisplayInfo display = screen.source.PrimaryDisplay();
    EXPECT_EQ(display.Width, 320);
    EXPECT_EQ(display.Height, 200);
    const Layout layout{320, 0, 320, 200, 640, 200};
    // Inside the primary monitor; and from left of it (the other monitor's
    // pixels) to beyond its right edge, where the screen ends (white).
    for (const SelectionState& selection : {SelectionState{10, 20, 110, 70, false}, SelectionState{-30, 150, 340, 210, false}})
        ExpectScreen(Capture(screen.source, selection).Image(), MakeGrabRect(selection), layout);
}

TEST(XcbGrabPrimaryMonitor, FirstMonitorWhenNoneIsPrimaryAndFollowsChanges)
{
    GrabbedScreen screen("640x200x24");
    screen.Xrandr({"--setmonitor", "middle", "200/53x100/26+100+50", "none"});
    // Xvfb's own monitor for its one output comes after the ones set by hand.
    EXPECT_EQ(screen.source.PrimaryDisplay().Width, 200);
    ExpectScreen(Capture(screen.source, SelectionState{5, 5, 60, 40, false}).Image(), Rect{5, 5, 55, 35},
                 Layout{100, 50, 200, 100, 640, 200});

    screen.Xrandr({"--delmonitor", "middle"});
    const DisplayInfo whole = screen.source.PrimaryDisplay();
    EXPECT_EQ(whole.Width, 640);
    EXPECT_EQ(whole.Height, 200);
}

} // namespace
} // namespace zorvend
