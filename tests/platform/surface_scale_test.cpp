// Tests of a Wayland surface's scale: buffer scale or viewport, and the grab lined up with it.

#include "platform/wayland/screencopy_region.h"
#include "platform/wayland/surface_scale.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

TEST(SurfaceScale, WholeFactorsScaleTheBufferFractionalOnesTakeAViewport)
{
    const struct {
        const char* what;
        std::int32_t logicalWidth;
        OutputScaling output;
        double factor;
        std::int32_t bufferScale;
    } cases[] = {
        {"scale 1, no fractional scale (sway 1.7)", 1920, {1920, 1, std::nullopt, true}, 1.0, 1},
        {"scale 2 from the output's pixels", 1920, {3840, 2, std::nullopt, true}, 2.0, 2},
        {"1.5 from the output's pixels", 1920, {2880, 2, std::nullopt, true}, 1.5, 0},
        {"1.5 without a viewport: the whole scale", 1920, {2880, 2, std::nullopt, false}, 2.0, 2},
        {"the preferred 1.5", 1920, {2880, 2, 180u, true}, 1.5, 0},
        {"the preferred 2", 1920, {3840, 2, 240u, true}, 2.0, 2},
        {"the preferred 1", 1920, {1920, 1, 120u, true}, 1.0, 1},
        // 1366 / 1.25 = 1092.8: the compositor's logical width is cut to
        // 1092, so the pixels alone suggest 1.2509.
        {"the preferred 1.25 over the pixels' estimate", 1092, {1366, 2, 150u, true}, 1.25, 0},
        {"a preferred scale without a viewport", 1920, {2880, 2, 180u, false}, 2.0, 2},
        {"a preferred 0 is none", 1920, {3840, 2, 0u, true}, 2.0, 2},
    };
    for (const auto& c : cases) {
        const SurfaceScale scale = ScaleSurface(c.logicalWidth, c.output);
        EXPECT_DOUBLE_EQ(scale.Factor, c.factor) << c.what;
        EXPECT_EQ(scale.BufferScale, c.bufferScale) << c.what;
    }
}

// The compositor scales a screencopy region by its own scale, cutting
// fractions; with the preferred scale the grab starts at the overlay's
// pixel up to the output's right edge.
TEST(SurfaceScale, ThePreferredScaleLinesTheGrabUpWithTheOverlaysPixels)
{
    constexpr float kCompositorScale = 1.25F;
    const SurfaceScale scale = ScaleSurface(1092, OutputScaling{1366, 2, 150u, true});
    const std::int32_t pixels = static_cast<std::int32_t>(1092 * kCompositorScale);
    for (std::int32_t left = 0; left < pixels; ++left) {
        const ScreencopyRegion region = RegionCovering(Rect{left, 0, 1, 1}, scale.Factor, 1092, 1);
        const auto start = static_cast<std::int32_t>(static_cast<float>(region.Logical.Left) * kCompositorScale);
        ASSERT_EQ(start + region.OffsetX, left);
    }
}

} // namespace
} // namespace zorvend
