// Tests of the selection overlay: its size, showing and hiding, one display reading per show.

#include "core/fixed_behaviour.h"
#include "overlay/overlay_fakes.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

TEST(SelectionOverlayCreate, SizesToTheDisplayAndCentresTheCrosshair)
{
    struct Case {
        std::int32_t width, height;
        Rect horizontal, vertical;
    };
    for (const Case& c : {Case{1920, 1080, {880, 540, 160, 1}, {960, 460, 1, 160}},
                          Case{1366, 768, {603, 384, 160, 1}, {683, 304, 1, 160}},
                          Case{801, 601, {320, 300, 160, 1}, {400, 220, 1, 160}}}) {
        OverlayRig rig(c.width, c.height);
        EXPECT_EQ(rig.overlay.Width(), c.width);
        EXPECT_EQ(rig.overlay.Height(), c.height);
        EXPECT_EQ(rig.overlay.HorizontalLine().Bounds(), c.horizontal);
        EXPECT_EQ(rig.overlay.VerticalLine().Bounds(), c.vertical);
        EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{120, 96, 1, 1}));
        EXPECT_FALSE(rig.overlay.Visible());
    }
}

TEST(SelectionOverlayCreate, WithoutTheDisplaySizeKeepsTheFallbackSize)
{
    FakeOverlayWindow window;
    FakeScreen screen(1920, 1080);
    screen.broken = true;
    FallbackLocale locale;
    NoAlternateCalendar calendar;
    StoppedClock clock;
    ShotFileNamer namer(locale, calendar, clock);
    MemoryFiles files;
    RecordingLog log;
    const SelectionOverlay overlay(window, CaptureServices{screen, namer, files, log});
    EXPECT_EQ(overlay.Width(), 640);
    EXPECT_EQ(overlay.Height(), 480);
    EXPECT_EQ(overlay.HorizontalLine().Bounds(), (Rect{240, 240, 160, 1}));
    EXPECT_EQ(overlay.VerticalLine().Bounds(), (Rect{320, 160, 1, 160}));
}

TEST(SelectionOverlayVisibility, ShowsAndHidesOnlyOnAChange)
{
    OverlayRig rig;
    rig.overlay.SetVisible(true);
    rig.overlay.SetVisible(true); // not raised or activated again
    EXPECT_TRUE(rig.overlay.Visible());
    EXPECT_EQ(rig.window.shows, 1);
    rig.overlay.SetVisible(false);
    rig.overlay.SetVisible(false);
    EXPECT_FALSE(rig.overlay.Visible());
    EXPECT_EQ(rig.window.hides, 1);
    rig.overlay.SetVisible(true);
    EXPECT_EQ(rig.window.shows, 2);
}

TEST(SelectionOverlayVisibility, HidingEndsTheMouseCapture)
{
    OverlayRig rig;
    rig.overlay.SetVisible(true);
    rig.overlay.MouseDown(MouseButton::Left, 10, 10);
    ASSERT_TRUE(rig.overlay.MouseCapture());
    rig.overlay.SetVisible(false);
    EXPECT_FALSE(rig.overlay.MouseCapture());
}

// One reading of the primary display per show, made before the window
// shows and shared by the window and the grab: a monitor made primary while
// the overlay is hidden is the next show's, and a change the overlay is not
// told of does not move the grab.
TEST(SelectionOverlayDisplay, EachShowReadsItAndItsCapturesGrabFromThatReading)
{
    OverlayRig rig(400, 300);
    rig.overlay.SetVisible(true);
    rig.overlay.SetVisible(false);
    rig.screen.left = 400;
    rig.screen.width = 320;
    rig.screen.height = 200;
    rig.overlay.SetVisible(true);
    EXPECT_EQ(rig.window.sizesAtShow.back(), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(rig.overlay.Width(), 320);
    EXPECT_EQ(rig.overlay.Height(), 200);
    EXPECT_EQ(rig.overlay.HorizontalLine().Bounds(), (Rect{80, 100, 160, 1}));
    ASSERT_TRUE(rig.overlay.Display());
    EXPECT_EQ(rig.overlay.Display()->Left, 400);

    rig.screen.left = 0; // unnoticed
    rig.overlay.MouseDown(MouseButton::Left, 10, 10);
    rig.overlay.MouseUp(MouseButton::Left, 50, 40);
    ASSERT_EQ(rig.screen.grabbedFrom.size(), 1u);
    EXPECT_EQ(rig.screen.grabbedFrom[0], (DisplayInfo{320, 200, PixelFormat::Bgrx8888, 400, 0}));
}

// Told of a change while it is up, the overlay goes over the new primary
// display as freshly shown; without a change, or while hidden, nothing
// happens.
TEST(SelectionOverlayDisplay, FollowsAChangeWhileItIsUp)
{
    OverlayRig rig(400, 300);
    rig.overlay.FollowDisplay();
    EXPECT_EQ(rig.window.shows + rig.window.hides, 0);
    rig.overlay.SetVisible(true);
    rig.overlay.MouseDown(MouseButton::Left, 10, 10);
    rig.overlay.MouseMove(50, 40);
    rig.overlay.FollowDisplay();
    EXPECT_EQ(rig.window.hides, 0);
    EXPECT_TRUE(rig.overlay.MouseCapture());

    rig.screen.top = 300;
    rig.screen.width = 500;
    rig.overlay.FollowDisplay();
    EXPECT_EQ(rig.window.hides, 1);
    EXPECT_EQ(rig.window.shows, 2);
    EXPECT_TRUE(rig.overlay.Visible());
    EXPECT_EQ(rig.overlay.Width(), 500);
    EXPECT_EQ(rig.overlay.Display()->Top, 300);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), kFrameResetBounds);
    EXPECT_FALSE(rig.overlay.MouseCapture());
    EXPECT_FALSE(rig.overlay.Selection().Dragging);
    rig.overlay.MouseMove(90, 90); // the drag has ended
    EXPECT_EQ(rig.overlay.Frame().Bounds(), kFrameResetBounds);
    EXPECT_EQ(rig.screen.grabs, 0);
}

TEST(SelectionOverlayResetFrame, ShrinksTheFrameAndKeepsTheSelection)
{
    OverlayRig rig;
    rig.overlay.MouseDown(MouseButton::Right, 20, 30);
    rig.overlay.MouseMove(60, 90);
    rig.overlay.ResetFrame();
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{100, 100, 1, 1}));
    EXPECT_TRUE(rig.overlay.Selection().Dragging);
    rig.overlay.MouseMove(70, 95);
    EXPECT_EQ(rig.overlay.Frame().Bounds(), (Rect{20, 30, 50, 65}));
}

} // namespace
} // namespace zorvend::test
