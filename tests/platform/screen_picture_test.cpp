// The primary screen's part of the portal's picture of the whole desktop.
#include "platform/portal/screen_picture.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

// A desktop picture whose every pixel says where it is.
QImage Desktop(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x >> 8) << 4 | (y >> 8)));
    return picture;
}

TEST(ScreenPicture, OneScreenIsTheWholePictureAtAnyScale)
{
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        for (const int scale : {1, 2}) {
            const QImage desktop = Desktop(320 * scale, 200 * scale).convertToFormat(format);
            const QImage screen =
                ScreenPicture(desktop, QRect(0, 0, 320, 200), QRect(0, 0, 320, 200), QSize(320 * scale, 200 * scale));
            EXPECT_EQ(screen.format(), QImage::Format_RGB32);
            EXPECT_EQ(screen, desktop.convertToFormat(QImage::Format_RGB32)) << format << " " << scale;
        }
    }
}

TEST(ScreenPicture, OfSeveralScreensThePrimaryOnesPartWhiteWhereThePictureFallsShort)
{
    // Two screens side by side at scale 2; the primary one on the right, a
    // picture one row short.
    const QImage desktop = Desktop(1280, 399);
    const QImage screen = ScreenPicture(desktop, QRect(-320, 0, 640, 200), QRect(0, 0, 320, 200), QSize(640, 400));
    ASSERT_EQ(screen.size(), QSize(640, 400));
    EXPECT_EQ(screen.pixel(0, 0), desktop.pixel(640, 0));
    EXPECT_EQ(screen.pixel(639, 398), desktop.pixel(1279, 398));
    EXPECT_EQ(screen.pixel(17, 399), qRgb(255, 255, 255));
}

// At a fractional scale the primary screen's part starts at the pixel its
// rounded origin names. At 1.5 a monitor of 2048 pixels left of the primary
// one is 1365 wide logically, so the primary one starts at 1365 x 1.5 =
// 2047.5, rounded 2048: its own first column, not the other monitor's last.
TEST(ScreenPicture, AtAFractionalScaleTheOriginIsRoundedToTheScreensOwnFirstPixel)
{
    // The left monitor 2048 x 1536 pixels (1365 x 1024), the primary one
    // 1920 x 1080 (1280 x 720).
    const QImage desktop = Desktop(2048 + 1920, 1536);
    const QImage screen =
        ScreenPicture(desktop, QRect(-1365, 0, 1365 + 1280, 1024), QRect(0, 0, 1280, 720), QSize(1920, 1080));
    EXPECT_EQ(screen, desktop.copy(2048, 0, 1920, 1080).convertToFormat(QImage::Format_RGB32))
        << "the part does not start at column 2048";
}

} // namespace
} // namespace zorvend
