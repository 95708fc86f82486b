// How a Wayland surface is drawn at the output's physical pixels: a buffer scale or a viewport.

#include "platform/wayland/surface_scale.h"

#include <algorithm>
#include <cmath>

namespace zorvend {

namespace {

// wp_fractional_scale_v1 gives scales as numerators over 120.
constexpr double kPreferredDenominator = 120;

SurfaceScale Drawn(double factor, bool viewporter, std::int32_t wholeScale)
{
    if (factor == std::round(factor))
        return {factor, static_cast<std::int32_t>(factor)};
    if (viewporter)
        return {factor, 0};
    // Without a viewport only a whole scale can be drawn.
    const std::int32_t whole = std::max(wholeScale, 1);
    return {static_cast<double>(whole), whole};
}

} // namespace

SurfaceScale ScaleSurface(std::int32_t logicalWidth, const OutputScaling& output)
{
    if (output.Preferred && *output.Preferred > 0 && output.Viewporter)
        return Drawn(*output.Preferred / kPreferredDenominator, true, output.WholeScale);
    if (logicalWidth <= 0 || output.ShownWidth <= 0)
        return Drawn(1, output.Viewporter, output.WholeScale);
    return Drawn(static_cast<double>(output.ShownWidth) / logicalWidth, output.Viewporter, output.WholeScale);
}

} // namespace zorvend
