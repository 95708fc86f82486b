// Tests of the monitor the overlay covers: the primary one, else the first, else the screen.

#include "platform/x11/primary_monitor.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

TEST(PrimaryMonitorArea, ThePrimaryElseTheFirstElseTheScreen)
{
    const Rect screen{0, 0, 2560, 1024};
    const Monitor left{{0, 0, 1280, 1024}, false};
    const Monitor right{{1280, 0, 1280, 1024}, true};
    EXPECT_EQ(PrimaryMonitorArea({left, right}, screen), right.Area);
    EXPECT_EQ(PrimaryMonitorArea({right, left}, screen), right.Area);
    EXPECT_EQ(PrimaryMonitorArea({Monitor{right.Area, false}, left}, screen), right.Area);
    EXPECT_EQ(PrimaryMonitorArea({}, screen), screen);
}

} // namespace
} // namespace zorvend::test
