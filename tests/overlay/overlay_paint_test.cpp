// Tests of the overlay's painting and layering: the see-through frame, repaints, the shape.

#include "overlay/layering.h"
#include "overlay/overlay_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zorvend::test {
namespace {

// Paints the whole client afresh.
std::vector<std::uint32_t> PaintAll(const SelectionOverlay& overlay)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(overlay.Width()) * overlay.Height());
    overlay.Paint(Canvas{Rect{0, 0, overlay.Width(), overlay.Height()}, pixels.data(), overlay.Width()});
    return pixels;
}

class OverlayPaint : public ::testing::Test {
protected:
    // Drags the frame from one corner to the other with the right button,
    // which leaves the frame where the last move put it.
    void Frame(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        rig.overlay.MouseDown(MouseButton::Right, x1, y1);
        rig.overlay.MouseMove(x2, y2);
    }
    Color At(const std::vector<std::uint32_t>& pixels, std::int32_t x, std::int32_t y) const
    {
        return pixels[static_cast<std::size_t>(y) * rig.overlay.Width() + x];
    }

    OverlayRig rig;
};

TEST_F(OverlayPaint, FrameIsSeeThroughWithDotsAndHidesTheCrosshairInside)
{
    Frame(150, 100, 260, 210); // (150, 100, 110, 110) over the crosshair's crossing
    const auto pixels = PaintAll(rig.overlay);
    EXPECT_EQ(At(pixels, 10, 10), kColorWhite);
    EXPECT_EQ(At(pixels, 130, 150), kColorBlack); // crosshair outside the frame
    EXPECT_EQ(At(pixels, 200, 80), kColorBlack);
    EXPECT_EQ(At(pixels, 279, 150), kColorBlack);
    EXPECT_EQ(At(pixels, 280, 150), kColorWhite);
    for (const auto& [x, y] : {std::pair{200, 150}, std::pair{170, 150}, std::pair{200, 120}, std::pair{151, 101}})
        EXPECT_EQ(At(pixels, x, y), kColorKey) << x << "," << y;
    // The outline: dots where x + y is even, see-through gaps between them,
    // on all four edges, the crosshair's ends included.
    for (std::int32_t x = 150; x < 260; ++x)
        for (const std::int32_t y : {100, 209}) {
            EXPECT_EQ(At(pixels, x, y), (x + y) % 2 == 0 ? kColorBlack : kColorKey) << x << "," << y;
        }
    for (std::int32_t y = 100; y < 210; ++y)
        for (const std::int32_t x : {150, 259}) {
            EXPECT_EQ(At(pixels, x, y), (x + y) % 2 == 0 ? kColorBlack : kColorKey) << x << "," << y;
        }
    EXPECT_EQ(At(pixels, 149, 150), kColorBlack);
    EXPECT_EQ(At(pixels, 260, 150), kColorBlack);
}

TEST_F(OverlayPaint, NegativeFrameShowsBetweenItsCorners)
{
    Frame(150, 100, 260, 210);
    const auto downRight = PaintAll(rig.overlay);
    for (const auto& [x1, y1, x2, y2] : {std::tuple{260, 210, 150, 100}, std::tuple{260, 100, 150, 210},
                                        std::tuple{150, 210, 260, 100}}) {
        Frame(x1, y1, x2, y2);
        EXPECT_EQ(PaintAll(rig.overlay), downRight) << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST_F(OverlayPaint, FramesWithoutExtentPaintNothingAndThinOnesAreAllOutline)
{
    const auto plain = [&] {
        OverlayRig fresh;
        fresh.overlay.MouseDown(MouseButton::Right, 0, 0); // a frame of no extent at (0, 0)
        return PaintAll(fresh.overlay);
    }();
    Frame(50, 50, 50, 50);
    EXPECT_EQ(PaintAll(rig.overlay), plain);
    Frame(50, 50, 90, 50);
    EXPECT_EQ(PaintAll(rig.overlay), plain);
    Frame(50, 50, 52, 60); // two columns: outline only, dotted
    const auto pixels = PaintAll(rig.overlay);
    for (std::int32_t y = 50; y < 60; ++y)
        for (const std::int32_t x : {50, 51})
            EXPECT_EQ(At(pixels, x, y), (x + y) % 2 == 0 ? kColorBlack : kColorKey);
}

TEST_F(OverlayPaint, AtTheGrabTheWholeFrameIsSeeThroughAndNothingElse)
{
    std::vector<std::uint32_t> pixels;
    rig.screen.onCopy = [&](const Rect&) { pixels = PaintAll(rig.overlay); };
    rig.overlay.SetVisible(true);
    Frame(150, 100, 260, 210);
    rig.overlay.MouseUp(MouseButton::Right, 260, 210);
    ASSERT_FALSE(pixels.empty()) << "no grab";
    for (std::int32_t y = 90; y < 220; ++y)
        for (std::int32_t x = 140; x < 270; ++x) {
            const bool inside = x >= 150 && x < 260 && y >= 100 && y < 210;
            if (inside)
                EXPECT_EQ(At(pixels, x, y), kColorKey);
            else
                EXPECT_NE(At(pixels, x, y), kColorKey);
        }
}

// After every change, painting only what was invalidated gives the same
// screen as painting everything, however the frame moves.
TEST_F(OverlayPaint, InvalidatedAreasCoverEveryChangedPixel)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> coordinate(-60, 460);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 300; ++step) {
        const std::int32_t x = coordinate(random), y = coordinate(random);
        switch (action(random)) {
        case 0: rig.overlay.MouseDown(MouseButton::Right, x, y); break;
        case 1: rig.overlay.MouseDown(MouseButton::Left, x, y); break;
        case 2: rig.overlay.MouseUp(MouseButton::Left, x, y); break;
        case 3: rig.overlay.ResetFrame(); break;
        case 4: rig.overlay.MouseUp(MouseButton::Right, x, y); break;
        default: rig.overlay.MouseMove(x, y); break;
        }
        rig.window.Flush();
        const auto expected = PaintAll(rig.overlay);
        if (rig.window.ShownPixels() != expected) {
            const auto mismatch = std::mismatch(expected.begin(), expected.end(), rig.window.ShownPixels().begin());
            const auto at = mismatch.first - expected.begin();
            FAIL() << "step " << step << ": stale pixel at " << at % rig.overlay.Width() << ","
                   << at / rig.overlay.Width();
        }
    }
}

TEST_F(OverlayPaint, ADragRepaintsOnlyTheBandsThatMove)
{
    OverlayRig big(1920, 1080);
    big.overlay.MouseDown(MouseButton::Left, 10, 10);
    big.overlay.MouseMove(1800, 1000);
    big.window.Flush();
    big.overlay.MouseMove(1803, 1002);
    // The old and new edges' bands: a few thin strips, not the frame's area.
    EXPECT_LT(big.window.Flush(), 20000u);
    big.overlay.MouseMove(1803, 1002);
    EXPECT_TRUE(big.window.Pending().empty());
}

TEST(Layering, KeyColourIsTransparentAndTheRestAt150)
{
    EXPECT_EQ(LayeredPixel(kColorKey), 0u);
    EXPECT_EQ(LayeredPixel(kColorWhite), 0x96969696u);
    EXPECT_EQ(LayeredPixel(kColorBlack), 0x96000000u);
    EXPECT_EQ(LayeredPixel(0x008081), 0x9600'4B4Cu);
}

TEST(Layering, RecompositedPredictsTheScreenOnceAPixelChanges)
{
    // A dot of the outline over a grey screen: 0x40 * 105 / 255 = 0x1A.
    EXPECT_EQ(Recomposited(0x1A1A1A, LayeredPixel(kColorBlack), LayeredPixel(kColorKey)), 0x3F3F3Fu);
    // Key colour over red turning white: white at 150 over red.
    EXPECT_EQ(Recomposited(0xFF0000, LayeredPixel(kColorKey), LayeredPixel(kColorWhite)), 0xFF9696u);
    EXPECT_EQ(Recomposited(0x123456, 0xFF000000u, 0u), std::nullopt);
}

TEST(Layering, ShownOverIsWhatACompositorShowsOverAFrozenScreen)
{
    // White tint over red: 0x96 + 0xFF * 105 / 255 = 0xFF for red, 0x96 else.
    EXPECT_EQ(ShownOver(kColorWhite, 0xFF0000), 0xFF9696u);
    EXPECT_EQ(ShownOver(kColorBlack, 0x404040), 0x1A1A1Au);
    // The key colour shows the screen itself, whatever it is.
    for (const std::uint32_t screen : {0x000000u, 0x123456u, 0xFFFFFFu, 0x008080u})
        EXPECT_EQ(ShownOver(kColorKey, screen), screen);
    // As Recomposited predicts the live screen.
    EXPECT_EQ(ShownOver(kColorWhite, 0x123456),
        Recomposited(0x123456, LayeredPixel(kColorKey), LayeredPixel(kColorWhite)));
}

TEST(Layering, CouldShowTellsAStaleScreenFromACurrentOne)
{
    // A dot at 150 shows at most 105 over any screen; white tint at least 150.
    EXPECT_TRUE(CouldShow(0x424200, LayeredPixel(kColorBlack), 2));
    EXPECT_FALSE(CouldShow(0xD8D896, LayeredPixel(kColorBlack), 2));
    EXPECT_TRUE(CouldShow(0xD8D896, LayeredPixel(kColorWhite), 2));
    EXPECT_FALSE(CouldShow(0x424200, LayeredPixel(kColorWhite), 2));
    EXPECT_TRUE(CouldShow(0x123456, LayeredPixel(kColorKey), 0));
}

// A shape kept up to date with the changes alone leaves out exactly the
// key-colour pixels, frame after frame, and an unchanged paint changes nothing.
TEST_F(OverlayPaint, ShapeChangesLeaveOutExactlyTheKeyColourPixels)
{
    const std::int32_t width = rig.overlay.Width(), height = rig.overlay.Height();
    std::vector<std::uint8_t> tracked(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::uint8_t> shape(tracked.size(), 0); // 1: left out
    std::vector<std::uint32_t> pixels(tracked.size());
    const auto paint = [&](const Rect& area) {
        const Canvas canvas{area, &pixels[static_cast<std::size_t>(area.Top) * width + area.Left], width};
        rig.overlay.Paint(canvas);
        const ShapeChanges changes = ChangeSeeThrough(canvas, tracked.data(), width);
        for (const auto& [rects, value] : {std::pair{&changes.Opaque, 0}, std::pair{&changes.SeeThrough, 1}})
            for (const Rect& r : *rects)
                for (std::int32_t y = r.Top; y < r.Top + r.Height; ++y)
                    for (std::int32_t x = r.Left; x < r.Left + r.Width; ++x) {
                        const std::size_t i = static_cast<std::size_t>(y) * width + x;
                        EXPECT_NE(shape[i], value) << "a pixel that did not change at " << x << "," << y;
                        shape[i] = static_cast<std::uint8_t>(value);
                    }
        return changes.Opaque.size() + changes.SeeThrough.size();
    };
    const auto check = [&](const char* when) {
        for (std::size_t i = 0; i < shape.size(); ++i)
            ASSERT_EQ(shape[i], pixels[i] == kColorKey ? 1 : 0)
                << when << " at " << i % width << "," << i / width;
    };

    paint(Rect{0, 0, width, height});
    check("at first");
    // A left drag, whose moves all reach the overlay.
    rig.overlay.MouseDown(MouseButton::Left, 150, 100);
    rig.overlay.MouseMove(260, 210);
    paint(Rect{0, 0, width, height});
    check("with a frame");
    rig.overlay.MouseMove(230, 190); // shrinks: the old edges become tint again
    paint(Rect{140, 90, 130, 130});
    check("after a move");
    EXPECT_EQ(paint(Rect{0, 0, width, height}), 0u);
    // What the window shows at a release's grab: a last move, not painted
    // yet, shrank the frame by one pixel, and the outline is off. On the
    // frame's top and bottom rows the old right edge turns opaque right
    // beside a dot that turns see-through: two changes, never one.
    bool grabbed = false;
    rig.screen.onCopy = [&](const Rect&) {
        grabbed = true;
        paint(Rect{0, 0, width, height});
        check("at the grab, the outline cleared");
    };
    rig.overlay.MouseMove(229, 189);
    rig.overlay.MouseUp(MouseButton::Left, 229, 189);
    EXPECT_TRUE(grabbed);
}

} // namespace
} // namespace zorvend::test
