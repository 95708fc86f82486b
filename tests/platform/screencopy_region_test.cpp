// Tests of the screencopy region: its buffer covers the rectangle at whole and fractional scales.

#include "platform/wayland/screencopy_region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorvend {
namespace {

// The physical pixels a compositor's screencopy returns for a logical
// region: wlroots scales the box by the output's scale, cutting fractions.
struct Buffer {
    std::int32_t left, width;
};
Buffer Scaled(std::int32_t left, std::int32_t width, double factor)
{
    return {static_cast<std::int32_t>(static_cast<float>(left) * static_cast<float>(factor)),
        static_cast<std::int32_t>(static_cast<float>(width) * static_cast<float>(factor))};
}

TEST(ScreencopyRegion, WholeScalesAreExact)
{
    const ScreencopyRegion one = RegionCovering(Rect{301, 203, 400, 314}, 1.0, 1920, 1080);
    EXPECT_EQ(one.Logical, (Rect{301, 203, 400, 314}));
    EXPECT_EQ(one.OffsetX, 0);
    EXPECT_EQ(one.OffsetY, 0);

    // Odd physical pixels on a doubled output: the logical units around them.
    const ScreencopyRegion two = RegionCovering(Rect{601, 407, 802, 628}, 2.0, 1920, 1080);
    EXPECT_EQ(two.Logical, (Rect{300, 203, 402, 315}));
    EXPECT_EQ(two.OffsetX, 1);
    EXPECT_EQ(two.OffsetY, 1);
}

TEST(ScreencopyRegion, FractionalScalesCoverTheRectangle)
{
    for (const double factor : {1.25, 1.5, 1.75, 2.5}) {
        const std::int32_t logicalWidth = static_cast<std::int32_t>(std::lround(1920 / factor));
        const std::int32_t pixels = static_cast<std::int32_t>(logicalWidth * factor);
        for (std::int32_t left = 0; left < 40; ++left)
            for (const std::int32_t width : {1, 2, 3, 17, pixels - left}) {
                const ScreencopyRegion region = RegionCovering(Rect{left, 0, width, 1}, factor, logicalWidth, 1);
                const Buffer buffer = Scaled(region.Logical.Left, region.Logical.Width, factor);
                EXPECT_EQ(buffer.left + region.OffsetX, left) << factor << " " << left << " " << width;
                EXPECT_GE(region.OffsetX, 0);
                EXPECT_LE(region.OffsetX + width, buffer.width) << factor << " " << left << " " << width;
                EXPECT_LE(region.Logical.Left + region.Logical.Width, logicalWidth);
            }
    }
}

} // namespace
} // namespace zorvend
