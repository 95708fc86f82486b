// The Wayland grab's pixel walk against hand-drawn buffers of every output transform, either way up.
#include "platform/wayland/screencopy_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvend {
namespace {

// The screen as the user sees it, a letter a pixel.
const std::vector<std::string> kShown{"abcd", "efgh", "ijkl"};

// What the compositor's buffer holds for that screen: the screen mirrored
// left to right when flipped, then turned counter-clockwise.
struct TransformCase {
    OutputTransform transform;
    std::vector<std::string> buffer;
};
const TransformCase kTransforms[]{
    {OutputTransform::Normal, {"abcd", "efgh", "ijkl"}},
    {OutputTransform::Turned90, {"dhl", "cgk", "bfj", "aei"}},
    {OutputTransform::Turned180, {"lkji", "hgfe", "dcba"}},
    {OutputTransform::Turned270, {"iea", "jfb", "kgc", "lhd"}},
    {OutputTransform::Flipped, {"dcba", "hgfe", "lkji"}},
    {OutputTransform::Flipped90, {"aei", "bfj", "cgk", "dhl"}},
    {OutputTransform::Flipped180, {"ijkl", "efgh", "abcd"}},
    {OutputTransform::Flipped270, {"lhd", "kgc", "jfb", "iea"}},
};

// The buffer's bytes: each pixel its letter and three other bytes, so that
// a walk off a pixel's start reads no letter; each row padded beyond its
// pixels; the rows stored bottom-up when `yInverted`.
std::vector<std::uint8_t> Bytes(const std::vector<std::string>& rows, std::int32_t stride, bool yInverted)
{
    std::vector<std::uint8_t> bytes(rows.size() * static_cast<std::size_t>(stride), '#');
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::size_t stored = yInverted ? rows.size() - 1 - y : y;
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            std::uint8_t* pixel = &bytes[stored * stride + x * 4];
            pixel[0] = static_cast<std::uint8_t>(rows[y][x]);
            pixel[1] = 1, pixel[2] = 2, pixel[3] = 3;
        }
    }
    return bytes;
}

// The letters of `area`, row by row: walked through the buffer, or read off
// the screen.
std::string Walked(const std::vector<std::uint8_t>& bytes, const ScreencopyBuffer& buffer, const Rect& area)
{
    const PixelWalk walk = WalkShownArea(buffer, area);
    std::string letters;
    for (std::int32_t y = 0; y < area.Height; ++y)
        for (std::int32_t x = 0; x < area.Width; ++x) {
            const std::ptrdiff_t at = walk.First + x * walk.Across + y * walk.Down;
            letters += at >= 0 && at < static_cast<std::ptrdiff_t>(bytes.size()) ? static_cast<char>(bytes[at]) : '?';
        }
    return letters;
}
std::string Shown(const Rect& area)
{
    std::string letters;
    for (std::int32_t y = area.Top; y < area.Top + area.Height; ++y)
        letters += kShown[y].substr(area.Left, area.Width);
    return letters;
}

TEST(ScreencopyPixels, EveryAreaOfTheScreenIsFoundInEveryTransformEitherWayUp)
{
    const auto shownWidth = static_cast<std::int32_t>(kShown[0].size());
    const auto shownHeight = static_cast<std::int32_t>(kShown.size());
    for (const TransformCase& test : kTransforms)
        for (const bool yInverted : {false, true}) {
            SCOPED_TRACE(testing::Message()
                << "transform " << static_cast<int>(test.transform) << ", y " << (yInverted ? "inverted" : "upright"));
            const auto width = static_cast<std::int32_t>(test.buffer[0].size());
            const ScreencopyBuffer buffer{
                width, static_cast<std::int32_t>(test.buffer.size()), width * 4 + 12, test.transform, yInverted};
            ASSERT_EQ(buffer.ShownWidth(), shownWidth);
            ASSERT_EQ(buffer.ShownHeight(), shownHeight);
            const std::vector<std::uint8_t> bytes = Bytes(test.buffer, buffer.Stride, yInverted);
            // Every rectangle of the screen, single pixels and the whole included.
            for (std::int32_t top = 0; top < shownHeight; ++top)
                for (std::int32_t left = 0; left < shownWidth; ++left)
                    for (std::int32_t height = 1; top + height <= shownHeight; ++height)
                        for (std::int32_t width = 1; left + width <= shownWidth; ++width) {
                            const Rect area{left, top, width, height};
                            EXPECT_EQ(Walked(bytes, buffer, area), Shown(area))
                                << left << "," << top << " " << width << "x" << height;
                        }
        }
}

} // namespace
} // namespace zorvend
