// Tests of the overlay's shapes: the invalidated areas cover every pixel a change alters.

#include "overlay/overlay_window.h"
#include "overlay/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zorvend {
namespace {

// A window that keeps the areas it is asked to repaint.
class RecordingWindow : public OverlayWindow {
public:
    void Invalidate(const Rect& area) override { pending.push_back(area); }
    void PaintNow() override {}
    void Show() override {}
    void Hide() override {}

    std::vector<Rect> pending;
};

constexpr std::int32_t kWidth = 200;
constexpr std::int32_t kHeight = 150;

// Paints `area` of a kWidth x kHeight client: white, then the shape.
void PaintArea(const Shape& shape, std::vector<std::uint32_t>& pixels, const Rect& area)
{
    const Rect clip = Intersect(area, Rect{0, 0, kWidth, kHeight});
    if (IsEmpty(clip))
        return;
    const Canvas canvas{clip, &pixels[static_cast<std::size_t>(clip.Top) * kWidth + clip.Left], kWidth};
    for (std::int32_t y = clip.Top; y < clip.Top + clip.Height; ++y)
        std::fill_n(&canvas.At(clip.Left, y), clip.Width, kColorWhite);
    shape.Paint(canvas);
}

// After every change of bounds or outline, repainting only what was
// invalidated gives the same pixels as repainting everything.
TEST(Shape, InvalidatedAreasCoverEveryChangedPixel)
{
    RecordingWindow window;
    Shape shape(window, Rect{10, 10, 1, 1}, ShapeStyle{OutlineStyle::Dotted, kColorBlack, kColorKey});
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(kWidth) * kHeight);
    std::vector<std::uint32_t> expected(shown.size());
    PaintArea(shape, shown, Rect{0, 0, kWidth, kHeight});

    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> coordinate(-30, 230);
    std::uniform_int_distribution<std::int32_t> extent(-120, 120);
    std::uniform_int_distribution<int> action(0, 3);
    std::uniform_int_distribution<int> outline(0, 2);
    constexpr OutlineStyle kOutlines[] = {OutlineStyle::Solid, OutlineStyle::Dotted, OutlineStyle::None};
    for (int step = 0; step < 500; ++step) {
        if (action(random) == 0)
            shape.SetOutline(kOutlines[outline(random)]);
        else
            shape.SetBounds(Rect{coordinate(random), coordinate(random), extent(random), extent(random)});
        for (const Rect& area : window.pending)
            PaintArea(shape, shown, area);
        window.pending.clear();
        PaintArea(shape, expected, Rect{0, 0, kWidth, kHeight});
        ASSERT_EQ(shown, expected) << "step " << step;
    }
}

} // namespace
} // namespace zorvend
