// Tests of which windows show in an area: hidden ones, shaped or unmapped ones, one-pixel gaps.

#include "platform/x11/covered_windows.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

using Ids = std::vector<std::uint32_t>;

StackedWindow Window(std::uint32_t id, const Rect& area, bool opaque = true)
{
    return StackedWindow{id, area, true, opaque};
}

constexpr Rect kMonitor{0, 0, 800, 600};

TEST(WindowsShowingIn, LeavesOutWindowsHiddenByThoseAboveOrOutsideTheArea)
{
    const std::vector<StackedWindow> desktop{
        Window(1, {0, 0, 800, 600}), // wallpaper, hidden by 2 and 3 together
        Window(2, {0, 0, 400, 600}), // left half
        Window(3, {400, 0, 400, 600}), // right half
        Window(4, {900, 0, 300, 300}), // on another monitor
        Window(5, {100, 100, 100, 100}), // a dialog on top
        Window(6, {150, 150, 100, 100}), // overlapping it, shows its rest
    };
    EXPECT_EQ(WindowsShowingIn(desktop, kMonitor), (Ids{2, 3, 5, 6}));
    // A window that crosses the monitor's edge shows where it is on it.
    EXPECT_EQ(WindowsShowingIn({Window(1, {0, 0, 800, 600}), Window(2, {700, 500, 400, 400})}, kMonitor), (Ids{1, 2}));
}

TEST(WindowsShowingIn, AWindowThatMayHaveHolesOrIsUnmappedHidesNothing)
{
    StackedWindow unmapped = Window(3, {0, 0, 800, 600});
    unmapped.Viewable = false;
    EXPECT_EQ(WindowsShowingIn({Window(1, {0, 0, 800, 600}), unmapped}, kMonitor), (Ids{1}));
    EXPECT_EQ(
        WindowsShowingIn({Window(1, {0, 0, 800, 600}), Window(2, {0, 0, 800, 600}, false)}, kMonitor), (Ids{1, 2}));
}

TEST(WindowsShowingIn, AOnePixelGapLeftOpenCounts)
{
    const std::vector<StackedWindow> desktop{
        Window(1, {0, 0, 800, 600}),
        Window(2, {0, 0, 400, 600}),
        Window(3, {401, 0, 399, 600}),
    };
    EXPECT_EQ(WindowsShowingIn(desktop, kMonitor), (Ids{1, 2, 3}));
    EXPECT_EQ(WindowsShowingIn({}, kMonitor), Ids{});
}

} // namespace
} // namespace zorvend::test
