// Tests of what a mouse event reaches: the frame, the crosshair or the overlay, and mouse capture.

#include "overlay/overlay_fakes.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

// On the 400 x 300 display of the rig the crosshair is (120, 150, 160, 1)
// and (200, 70, 1, 160).
class MouseRouting : public ::testing::Test {
protected:
    MouseRouting() { rig.overlay.SetVisible(true); }

    bool CaptureRan() const { return rig.screen.grabs > 0; }

    OverlayRig rig;
};

TEST_F(MouseRouting, TheFrameTakesThePointerBeforeTheCrosshair)
{
    EXPECT_EQ(rig.overlay.TargetAt(130, 150), MouseTarget::Crosshair);
    EXPECT_EQ(rig.overlay.TargetAt(200, 150), MouseTarget::Crosshair); // where the lines cross
    EXPECT_EQ(rig.overlay.TargetAt(200, 149), MouseTarget::Crosshair);
    EXPECT_EQ(rig.overlay.TargetAt(120, 96), MouseTarget::Frame); // the initial 1 x 1 frame
    EXPECT_EQ(rig.overlay.TargetAt(121, 96), MouseTarget::Overlay);
    EXPECT_EQ(rig.overlay.TargetAt(279, 150), MouseTarget::Crosshair);
    EXPECT_EQ(rig.overlay.TargetAt(280, 150), MouseTarget::Overlay);
    rig.overlay.MouseDown(MouseButton::Right, 150, 120);
    rig.overlay.MouseMove(250, 200); // the frame now covers the crossing
    EXPECT_EQ(rig.overlay.TargetAt(200, 150), MouseTarget::Frame);
}

TEST_F(MouseRouting, LeftPressOnACrosshairPixelOrTheResetFrameStartsNothing)
{
    rig.overlay.ResetFrame();
    for (const auto& [x, y] : {std::pair{130, 150}, std::pair{200, 80}, std::pair{100, 100}}) {
        rig.overlay.MouseDown(MouseButton::Left, x, y);
        EXPECT_TRUE(rig.overlay.MouseCapture());
        rig.overlay.MouseMove(350, 280);
        rig.overlay.MouseMove(20, 20);
        rig.overlay.MouseUp(MouseButton::Left, 20, 20);
        EXPECT_FALSE(rig.overlay.MouseCapture());
        EXPECT_FALSE(rig.overlay.Selection().Dragging);
        EXPECT_EQ(rig.overlay.Selection().StartX, 0);
        EXPECT_EQ(rig.overlay.Selection().EndX, 0);
        EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{100, 100, 1, 1}));
        EXPECT_FALSE(CaptureRan());
        EXPECT_TRUE(rig.overlay.Visible());
    }
}

TEST_F(MouseRouting, LeftDragAcrossTheCrosshairReachesTheOverlayThroughout)
{
    rig.overlay.MouseDown(MouseButton::Left, 150, 100);
    EXPECT_EQ(rig.overlay.MouseCapture(), MouseTarget::Overlay);
    for (const auto& [x, y] : {std::pair{200, 150}, std::pair{130, 150}, std::pair{200, 120}, std::pair{260, 210}}) {
        rig.overlay.MouseMove(x, y);
        EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{150, 100, x - 150, y - 100}));
    }
    rig.overlay.MouseUp(MouseButton::Left, 200, 150); // over the crosshair, inside the frame
    EXPECT_FALSE(rig.overlay.MouseCapture());
    EXPECT_TRUE(CaptureRan());
    EXPECT_EQ(rig.overlay.Selection().EndX, 200);
    EXPECT_EQ(rig.files.files.size(), 1u);
    EXPECT_FALSE(rig.overlay.Visible());
}

TEST_F(MouseRouting, RightDragStopsInsideTheFrameAndCapturesOutsideIt)
{
    rig.overlay.MouseDown(MouseButton::Right, 10, 10);
    EXPECT_FALSE(rig.overlay.MouseCapture());
    rig.overlay.MouseMove(50, 50);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{10, 10, 40, 40}));
    rig.overlay.MouseMove(30, 30); // back inside the frame: absorbed
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{10, 10, 40, 40}));
    rig.overlay.MouseUp(MouseButton::Right, 30, 30); // inside too: no capture sequence
    EXPECT_FALSE(CaptureRan());
    EXPECT_TRUE(rig.overlay.Selection().Dragging);
    rig.overlay.MouseMove(60, 70);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{10, 10, 50, 60}));
    rig.overlay.MouseUp(MouseButton::Right, 60, 70);
    EXPECT_TRUE(CaptureRan());
    EXPECT_EQ(rig.overlay.Picture().Width(), 50);
    EXPECT_EQ(rig.overlay.Picture().Height(), 60);
    EXPECT_FALSE(rig.overlay.Visible());
}

// Off the overlay, say on another monitor, only the left button's capture
// brings events to it: a right or middle drag's frame stops at the edge and
// its release there captures nothing.
TEST_F(MouseRouting, RightOrMiddleEventsOffTheOverlayReachNothing)
{
    for (const MouseButton button : {MouseButton::Right, MouseButton::Middle}) {
        rig.overlay.MouseDown(button, 300, 200);
        rig.overlay.MouseMove(390, 290);
        rig.overlay.MouseMove(700, 250);
        EXPECT_EQ(rig.overlay.TargetAt(700, 250), MouseTarget::Outside);
        EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{300, 200, 90, 90}));
        rig.overlay.MouseUp(button, 700, 250);
        rig.overlay.MouseUp(button, -1, 100);
        EXPECT_FALSE(CaptureRan());
        EXPECT_TRUE(rig.overlay.Visible());
    }
    EXPECT_EQ(rig.overlay.TargetAt(0, 0), MouseTarget::Overlay);
    EXPECT_EQ(rig.overlay.TargetAt(399, 299), MouseTarget::Overlay);
    EXPECT_EQ(rig.overlay.TargetAt(400, 299), MouseTarget::Outside);
    EXPECT_EQ(rig.overlay.TargetAt(399, 300), MouseTarget::Outside);
}

TEST_F(MouseRouting, FramesOfZeroOrNegativeExtentTakeNoPointer)
{
    rig.overlay.MouseDown(MouseButton::Middle, 300, 250);
    EXPECT_EQ(rig.overlay.TargetAt(300, 250), MouseTarget::Overlay); // (300, 250, 0, 0)
    rig.overlay.MouseMove(240, 200);
    rig.overlay.MouseMove(260, 230); // inside the rectangle between the corners
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{300, 250, -40, -20}));
}

TEST_F(MouseRouting, ReleaseWithoutAPressUsesTheLastPressPoint)
{
    rig.overlay.MouseUp(MouseButton::Right, 300, 250); // nothing pressed since the start
    EXPECT_EQ(rig.overlay.Picture().Width(), 300);
    EXPECT_EQ(rig.overlay.Picture().Height(), 250);

    rig.overlay.SetVisible(true);
    rig.overlay.MouseDown(MouseButton::Left, 10, 20);
    rig.overlay.MouseUp(MouseButton::Left, 50, 40);
    rig.overlay.SetVisible(true);
    rig.overlay.MouseDown(MouseButton::Right, 130, 150); // lands on the crosshair: absorbed
    rig.overlay.MouseUp(MouseButton::Right, 90, 70);     // over the overlay: a capture from (10, 20)
    EXPECT_EQ(rig.overlay.Picture().Width(), 80);
    EXPECT_EQ(rig.overlay.Picture().Height(), 50);
    EXPECT_EQ(rig.screen.grabs, 3);
}

TEST_F(MouseRouting, CapturedMovesAndReleaseBeyondTheOverlayArriveAsTheyCome)
{
    rig.overlay.MouseDown(MouseButton::Left, 350, 250);
    rig.overlay.MouseMove(500, 400);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{350, 250, 150, 150}));
    rig.overlay.MouseMove(-20, -30);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{350, 250, -370, -280}));
    rig.overlay.MouseUp(MouseButton::Left, -20, -30);
    ASSERT_EQ(rig.overlay.Picture().Width(), 370);
    ASSERT_EQ(rig.overlay.Picture().Height(), 280);
    const ShotImage image = rig.overlay.Picture().Image();
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = image.Pixels + y * image.Stride + 4 * x;
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    };
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu); // off the display
    EXPECT_EQ(pixel(20, 30), ScreenPixel(0, 0));
    EXPECT_EQ(pixel(369, 279), ScreenPixel(349, 249));
}

TEST_F(MouseRouting, OtherButtonsDuringALeftDragGoWhereTheLeftPressWent)
{
    rig.overlay.MouseDown(MouseButton::Left, 130, 150); // the crosshair takes the capture
    rig.overlay.MouseDown(MouseButton::Right, 20, 20);
    rig.overlay.MouseUp(MouseButton::Right, 60, 60);
    EXPECT_FALSE(rig.overlay.Selection().Dragging);
    EXPECT_FALSE(CaptureRan());
    rig.overlay.MouseUp(MouseButton::Left, 60, 60);
    EXPECT_FALSE(CaptureRan());
    EXPECT_FALSE(rig.overlay.MouseCapture());
}

} // namespace
} // namespace zorvend::test
