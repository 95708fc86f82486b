// How the overlay lies over the screen: the colour key, the blend at 150, the see-through shape.

#include "overlay/layering.h"

#include "core/fixed_behaviour.h"

#include <algorithm>
#include <cstddef>

namespace zorvend {

std::uint32_t LayeredPixel(Color color)
{
    if (color == kColorKey)
        return 0;
    const auto scale = [](std::uint32_t channel) { return (channel * kOverlayOpacity + 127) / 255; };
    return std::uint32_t{kOverlayOpacity} << 24 | scale(color >> 16 & 0xFF) << 16 | scale(color >> 8 & 0xFF) << 8 |
           scale(color & 0xFF);
}

std::uint32_t ShownOver(Color color, std::uint32_t screen)
{
    const std::uint32_t pixel = LayeredPixel(color);
    std::uint32_t shown = 0;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t channel = (pixel >> shift & 0xFF) + (screen >> shift & 0xFF) * (255 - (pixel >> 24)) / 255;
        shown |= channel << shift;
    }
    return shown;
}

std::optional<std::uint32_t> Recomposited(std::uint32_t seen, std::uint32_t oldPixel, std::uint32_t newPixel)
{
    const int oldAlpha = static_cast<int>(oldPixel >> 24);
    const int newAlpha = static_cast<int>(newPixel >> 24);
    if (oldAlpha == 255)
        return std::nullopt;
    std::uint32_t result = 0;
    for (const int shift : {16, 8, 0}) {
        const int screen = (static_cast<int>(seen >> shift & 0xFF) - static_cast<int>(oldPixel >> shift & 0xFF)) *
                           255 / (255 - oldAlpha);
        const int shown = static_cast<int>(newPixel >> shift & 0xFF) + screen * (255 - newAlpha) / 255;
        result |= static_cast<std::uint32_t>(std::clamp(shown, 0, 255)) << shift;
    }
    return result;
}

bool CouldShow(std::uint32_t seen, std::uint32_t pixel, int tolerance)
{
    const int screenShare = 255 - static_cast<int>(pixel >> 24);
    for (const int shift : {16, 8, 0}) {
        const int shown = static_cast<int>(seen >> shift & 0xFF);
        const int own = static_cast<int>(pixel >> shift & 0xFF);
        if (shown < own - tolerance || shown > own + screenShare + tolerance)
            return false;
    }
    return true;
}

namespace {

// A run of changed pixels in one row.
struct Run {
    std::int32_t Left;
    std::int32_t Width;
    bool SeeThrough;

    friend bool operator==(const Run&, const Run&) = default;
};

void ChangedRuns(const Canvas& canvas, std::int32_t y, std::uint8_t* seeThrough, std::vector<Run>& runs)
{
    runs.clear();
    const std::int32_t right = canvas.Area.Left + canvas.Area.Width;
    for (std::int32_t x = canvas.Area.Left; x < right; ++x) {
        const std::uint8_t now = canvas.At(x, y) == kColorKey ? 1 : 0;
        if (seeThrough[x] == now)
            continue;
        seeThrough[x] = now;
        if (!runs.empty() && runs.back().Left + runs.back().Width == x && runs.back().SeeThrough == (now != 0))
            ++runs.back().Width;
        else
            runs.push_back(Run{x, 1, now != 0});
    }
}

} // namespace

ShapeChanges ChangeSeeThrough(const Canvas& canvas, std::uint8_t* seeThrough, std::ptrdiff_t stride)
{
    ShapeChanges result;
    std::vector<Run> previous, current;
    std::int32_t bandTop = canvas.Area.Top;
    const auto closeBand = [&](std::int32_t bandBottom) {
        for (const Run& run : previous)
            (run.SeeThrough ? result.SeeThrough : result.Opaque)
                .push_back(Rect{run.Left, bandTop, run.Width, bandBottom - bandTop});
    };
    const std::int32_t bottom = canvas.Area.Top + canvas.Area.Height;
    for (std::int32_t y = canvas.Area.Top; y < bottom; ++y) {
        ChangedRuns(canvas, y, seeThrough + y * stride, current);
        if (current != previous) {
            closeBand(y);
            bandTop = y;
            previous.swap(current);
        }
    }
    closeBand(bottom);
    return result;
}

} // namespace zorvend
