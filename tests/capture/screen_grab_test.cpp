// Tests of the grab and crop against a fake screen: the selected rectangle, white off the display.

#include "capture/screen_grab.h"

#include "support/shot_pixels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvend {
namespace {

using test::PixelAt;

// The fake display's size; grabs larger than this show that a grab holds at most one display.
constexpr std::int32_t kDisplayWidth = 40;
constexpr std::int32_t kDisplayHeight = 30;

// A distinct, never-white colour for every display pixel.
std::uint32_t ScreenColour(std::int32_t x, std::int32_t y)
{
    // y * 64 + x + 1 is distinct for every pixel because 64 exceeds the width. The largest value,
    // 1896 at (39, 29), times 0x0103 stays below 0xFFFFFF, so no screen pixel equals white.
    return static_cast<std::uint32_t>(y * 64 + x + 1) * 0x0103;
}

// A display of 40 x 30 pixels showing ScreenColour; white off the display,
// as the platform reports it.
class FakeScreen : public ScreenSource {
public:
    DisplayInfo PrimaryDisplay() override { return {kDisplayWidth, kDisplayHeight, PixelFormat::Bgrx8888}; }

    // The area is recorded before the failure check, so a failing copy is still counted. Pixels go
    // into the target from its top-left corner, and points off the display get white.
    void CopyRect(const DisplayInfo&, const Rect& area, Bitmap& target) override
    {
        copies.push_back(area);
        if (failCopy)
            throw std::runtime_error("copy failed");
        for (std::int32_t y = 0; y < area.Height; ++y) {
            for (std::int32_t x = 0; x < area.Width; ++x) {
                const std::int32_t sx = area.Left + x, sy = area.Top + y;
                const bool on = sx >= 0 && sy >= 0 && sx < kDisplayWidth && sy < kDisplayHeight;
                const std::uint32_t c = on ? ScreenColour(sx, sy) : 0xFFFFFF;
                std::uint8_t* p = target.Row(y) + x * 4;
                // Bgrx8888 byte order with the padding byte zeroed, matching the format
                // PrimaryDisplay reports.
                p[0] = c & 0xFF, p[1] = c >> 8 & 0xFF, p[2] = c >> 16 & 0xFF, p[3] = 0;
            }
        }
    }

    bool failCopy = false;
    std::vector<Rect> copies;
};

// The capture's grab and crop, as the overlay runs them on a release.
void GrabAndCrop(HeldPicture& picture, ScreenSource& screen, const SelectionState& selection)
{
    // The grab holds at most one display. SetHeight and SetWidth then crop or extend it to the
    // selection's size, adding white where the grab fell short.
    const GrabRect grab = MakeGrabRect(selection);
    GrabScreenRegion(picture, grab, screen, screen.PrimaryDisplay());
    picture.SetHeight(grab.Height);
    picture.SetWidth(grab.Width);
}

struct GrabCase {
    std::string name;
    SelectionState selection;

    friend void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }
};

class GrabAndCropCases : public testing::TestWithParam<GrabCase> {};

// The cropped picture is the selection's size; its pixel (x, y) is the screen
// pixel (left + x, top + y) as far as the display-sized grab reaches, white
// beyond that.
TEST_P(GrabAndCropCases, GiveTheScreenRectangleWhiteBeyondTheDisplay)
{
    const SelectionState& selection = GetParam().selection;
    // The expected size comes from the same MakeGrabRect, so this test checks pixels, not how a
    // selection becomes a rectangle.
    const Rect grab = MakeGrabRect(selection);
    FakeScreen screen;
    HeldPicture picture;
    GrabAndCrop(picture, screen, selection);

    const ShotImage image = picture.Image();
    ASSERT_EQ(image.Width, grab.Width);
    ASSERT_EQ(image.Height, grab.Height);
    for (std::int32_t y = 0; y < grab.Height; ++y) {
        for (std::int32_t x = 0; x < grab.Width; ++x) {
            const std::int32_t sx = grab.Left + x, sy = grab.Top + y;
            // Only the first 40 columns and 30 rows of the picture come from the screen. Columns
            // from 40 on are white even where left + x still lies on the display.
            const bool copied = x < kDisplayWidth && y < kDisplayHeight;
            const bool onScreen = sx >= 0 && sy >= 0 && sx < kDisplayWidth && sy < kDisplayHeight;
            EXPECT_EQ(PixelAt(image, x, y), copied && onScreen ? ScreenColour(sx, sy) : 0xFFFFFFu)
                << "at " << x << "," << y;
        }
    }
}

// DraggedUpAndLeft gives the corners in reverse order. The last two cases put the rectangle's
// origin at negative coordinates, where the fake reports white.
INSTANTIATE_TEST_SUITE_P(
    ScreenGrab, GrabAndCropCases,
    testing::Values(GrabCase{"Inside", {3, 4, 20, 14, false}},
                    GrabCase{"DraggedUpAndLeft", {20, 14, 3, 4, false}},
                    GrabCase{"WholeDisplay", {0, 0, 40, 30, false}},
                    GrabCase{"PastRightAndBottom", {30, 25, 52, 33, false}},
                    GrabCase{"LargerThanTheDisplay", {-5, -3, 50, 45, false}},
                    GrabCase{"StartsLeftOfAndAboveTheDisplay", {-8, -6, 10, 12, false}}),
    [](const testing::TestParamInfo<GrabCase>& info) { return info.param.name; });

TEST(ScreenGrab, ZeroExtentLeavesAnEmptyPictureAndCopiesNothing)
{
    // Equal coordinates on one axis give a zero width in the first selection and a zero height in
    // the second.
    for (const SelectionState& selection : {SelectionState{5, 5, 5, 20, false}, SelectionState{5, 5, 20, 5, false}}) {
        FakeScreen screen;
        HeldPicture picture;
        GrabAndCrop(picture, screen, selection);
        EXPECT_FALSE(picture.HasPixels());
        EXPECT_EQ(picture.Image().Pixels, nullptr);
        // No CopyRect call at all: a zero extent never reaches the platform copy.
        EXPECT_TRUE(screen.copies.empty());
    }
}

TEST(ScreenGrab, GrabBeforeTheCropIsDisplaySizedAndCopiesOnlyWhatTheCropKeeps)
{
    FakeScreen screen;
    HeldPicture picture;
    GrabScreenRegion(picture, GrabRect{30, 25, 60, 55}, screen, screen.PrimaryDisplay());
    EXPECT_EQ(picture.Width(), kDisplayWidth);
    EXPECT_EQ(picture.Height(), kDisplayHeight);
    ASSERT_EQ(screen.copies.size(), 1u);
    // The requested 60 x 55 is copied as 40 x 30 from the same origin, which is all that a
    // display-sized grab can keep.
    EXPECT_EQ(screen.copies[0], (Rect{30, 25, kDisplayWidth, kDisplayHeight}));
}

TEST(ScreenGrab, SecondGrabReplacesTheFirstInTheSameStorage)
{
    FakeScreen screen;
    HeldPicture picture;
    GrabScreenRegion(picture, GrabRect{0, 0, 10, 10}, screen, screen.PrimaryDisplay());
    const std::uint8_t* first = picture.Image().Pixels;
    GrabScreenRegion(picture, GrabRect{7, 9, 10, 10}, screen, screen.PrimaryDisplay());
    // The same pointer shows that the second grab of the same size wrote into the first grab's
    // pixels instead of allocating new ones.
    EXPECT_EQ(picture.Image().Pixels, first);
    EXPECT_EQ(PixelAt(picture.Image(), 0, 0), ScreenColour(7, 9));
}

TEST(ScreenGrab, FailureThrowsAndLeavesNoOldScreenshotBehind)
{
    FakeScreen screen;
    HeldPicture picture;
    const DisplayInfo display = screen.PrimaryDisplay();
    GrabScreenRegion(picture, GrabRect{0, 0, 10, 10}, screen, display);
    ASSERT_TRUE(picture.HasPixels());

    screen.failCopy = true;
    EXPECT_THROW(GrabScreenRegion(picture, GrabRect{0, 0, 10, 10}, screen, display), std::runtime_error);
    // After a failed copy the picture holds no pixels, so the earlier screenshot is not left
    // behind to pass for the new one.
    EXPECT_FALSE(picture.HasPixels());
}

} // namespace
} // namespace zorvend
