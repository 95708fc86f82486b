#include "overlay_fakes.h"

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
